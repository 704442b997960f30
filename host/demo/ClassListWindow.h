#pragma once
// The demo's main window: the classes the module exports. Choosing one
// (double click or Enter) asks the host to open that class's demo window;
// closing it ends the demo.

#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;

class TClassListWindow final : public QWidget
{
public:
    // Opens the class's demo windows; the empty text, or why none opened.
    using TOpenClass = std::function<QString(const QString& className)>;

    TClassListWindow(const QStringList& classNames, TOpenClass openClass, std::function<void()> onClose);

    QListWidget* List() const { return FList; }
    // The line under the list: what to do, or why a class did not open.
    QString Status() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Open(QListWidgetItem* item);

    QListWidget* FList;
    QLabel* FStatus;
    TOpenClass FOpenClass;
    std::function<void()> FOnClose;
};
