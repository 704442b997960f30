#pragma once
// The masked editor widget: a line edit that shows a TMaskEditModel and sends
// every key to it, so a literal position can never be typed over and only the
// characters the mask takes get in. The Delphi mask stays the model's format;
// this adapter is the only place that turns it into widget behaviour (Qt's own
// input masks read the mask characters the other way round and are not used).

#include "rtl/MaskEdit.h"

#include <QLineEdit>
#include <functional>

class TMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    // Without a model the editor keeps one of its own.
    explicit TMaskEdit(QWidget* parent = nullptr, TMaskEditModel* model = nullptr);

    TMaskEditModel& Model() { return *FModel; }
    const TMaskEditModel& Model() const { return *FModel; }
    // Shows another model (nullptr: the editor's own).
    void SetModel(TMaskEditModel* model);

    QString EditMask() const { return FModel->EditMask(); }
    void SetEditMask(const QString& mask);
    QString Text() const { return FModel->Text(); }
    void SetText(const QString& value);
    QString EditText() const { return FModel->EditText(); }
    bool ReadOnly() const { return FModel->ReadOnly(); }
    void SetReadOnly(bool value);

    // Shows the model again after code changed it directly.
    void Refresh();

    // Runs after each change the user makes.
    std::function<void(TMaskEdit* Sender)> OnChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Hands the widget's cursor and selection to the model.
    void SyncCursor();
    // Shows the model and runs OnChange when the shown text differs from before.
    void Edited(const QString& before);

    TMaskEditModel FOwnModel;
    TMaskEditModel* FModel;
};
