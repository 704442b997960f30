/*
 * Shows the class names in a list and forwards the user's choice through two callbacks given at
 * construction. Activating an item runs the first, and the text it returns decides what the line
 * under the list says; an accepted close runs the second. Either callback may be empty, and its
 * step is then skipped.
 */
#include "host/demo/ClassListWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

const char* const Prompt = "Двойной щелчок или Enter открывает пример класса";

} // namespace

TClassListWindow::TClassListWindow(const QStringList& classNames, TOpenClass openClass, std::function<void()> onClose)
    : FList(new QListWidget(this)), FStatus(new QLabel(QString::fromUtf8(Prompt), this)),
      FOpenClass(std::move(openClass)), FOnClose(std::move(onClose))
{
    setObjectName(QStringLiteral("ExportedClasses"));
    setWindowTitle(QStringLiteral("Экспортируемые классы"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Классы модуля: %1").arg(classNames.size()), this));
    FList->addItems(classNames);
    FList->setCurrentRow(0);
    layout->addWidget(FList);
    FStatus->setWordWrap(true);
    layout->addWidget(FStatus);
    // Enter and a double click both activate the item.
    connect(FList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { Open(item); });
    resize(360, 420);
}

QString TClassListWindow::Status() const
{
    return FStatus->text();
}

void TClassListWindow::Open(QListWidgetItem* item)
{
    if (!item || !FOpenClass)
        return;
    const QString problem = FOpenClass(item->text());
    // An empty answer means success and brings the prompt back, so an earlier error text does not
    // outlive the next class that opens.
    FStatus->setText(problem.isEmpty() ? QString::fromUtf8(Prompt) : problem);
}

void TClassListWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && FOnClose)
        FOnClose();
}
