/*
 * Implements the host services with Qt widgets and QSettings and installs them as one set. A
 * TQtServices object owns the implementations through TImpl; its constructor hands raw pointers to
 * the Services setters, and module code reaches them through the matching getters. The destructor
 * empties the install points before the objects go away. Button sets, fallback answers and wait
 * nesting are worked out in Services, so the classes here mostly translate constants and forward
 * calls.
 */
#include "services/QtServices.h"
#include "services/Services.h"

#include "services/Clipboard.h"
#include "services/Cursor.h"
#include "services/ErrorSink.h"
#include "services/Input.h"
#include "services/MessageBox.h"
#include "services/ModalRunner.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// QSettings separates groups with a slash, so the registry-style path A\B becomes the group A/B.
QString GroupOf(const QString& key)
{
    return QString(key).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

class TQtMessageBox final : public IMessageBox
{
public:
    int show(const QString& text, int flags) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setText(text);
        // The icon is a number in a masked field, not a set of bits: 0x30 is a warning, not error
        // plus question.
        switch (flags & MB_ICONMASK) {
        case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        const std::vector<int> ids = Services::MessageBoxButtons(flags);
        // The field counts in steps of 0x100: MB_DEFBUTTON2 gives 0x100 >> 8 = 1, the second entry
        // of ids. An index past the end sets no default.
        const int defaultIndex = (flags & MB_DEFMASK) >> 8;
        std::vector<QAbstractButton*> buttons;
        for (size_t i = 0; i < ids.size(); ++i) {
            QAbstractButton* b = box.addButton(StandardButton(ids[i]));
            buttons.push_back(b);
            if (int(i) == defaultIndex)
                box.setDefaultButton(qobject_cast<QPushButton*>(b));
        }
        box.exec();
        // buttons and ids run in parallel, so the position of the clicked button gives its result.
        for (size_t i = 0; i < buttons.size(); ++i)
            if (box.clickedButton() == buttons[i])
                return ids[i];
        return Services::SafeMessageBoxAnswer(flags);
    }

private:
    static QMessageBox::StandardButton StandardButton(int id)
    {
        switch (id) {
        case IDOK: return QMessageBox::Ok;
        case IDCANCEL: return QMessageBox::Cancel;
        case IDABORT: return QMessageBox::Abort;
        case IDRETRY: return QMessageBox::Retry;
        case IDIGNORE: return QMessageBox::Ignore;
        case IDYES: return QMessageBox::Yes;
        default: return QMessageBox::No;
        }
    }
};

class TQtMessageDialog final : public IMessageDialog
{
public:
    int showDlg(const QString& text, const QString& caption, int dlgType,
                const std::vector<TMsgDlgButton>& buttons) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(caption);
        box.setText(text);
        // Types without a case of their own, mtCustom among them, get the warning icon.
        box.setIcon(dlgType == mtError ? QMessageBox::Critical
                    : dlgType == mtInformation ? QMessageBox::Information
                    : dlgType == mtConfirmation ? QMessageBox::Question
                    : QMessageBox::Warning);
        std::vector<QPushButton*> pushed;
        // The buttons share one role, because the answer is found by position and not by role or
        // caption.
        for (const TMsgDlgButton& b : buttons)
            pushed.push_back(box.addButton(b.Caption, QMessageBox::AcceptRole));
        box.exec();
        for (size_t i = 0; i < pushed.size(); ++i)
            if (box.clickedButton() == pushed[i])
                return buttons[i].Result;
        // Also the result for an empty button list: Qt then adds its own OK button, which is not
        // in pushed.
        return IDCANCEL;
    }
};

class TQtModalRunner final : public IModalRunner
{
public:
    int runModal(QWidget* form) override
    {
        // A null form or a widget that is not a QDialog is not shown and counts as cancelled.
        if (auto* dialog = qobject_cast<QDialog*>(form))
            return dialog->exec();
        return mrCancel;
    }
};

class TQtClipboard final : public IClipboard
{
public:
    bool hasText() const override { return !QGuiApplication::clipboard()->text().isNull(); }
    QString asText() const override { return QGuiApplication::clipboard()->text(); }
    void setAsText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
};

class TQtErrorSink final : public IErrorSink
{
public:
    void report(const TErrorInfo& error) override
    {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), error.Message);
    }
};

class TQtScreenCursor final : public IScreenCursor
{
public:
    void apply(TCursor cursor) override
    {
        // Qt keeps override cursors on a stack. Popping the earlier one first means this object
        // has at most one entry there.
        if (FOverridden)
            QApplication::restoreOverrideCursor();
        // crHourGlass is the one value with an override; another value, such as crArrow, just
        // removes it.
        FOverridden = cursor == crHourGlass;
        if (FOverridden)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }

private:
    bool FOverridden = false;
};

class TQtWaitIndicator final : public IWaitIndicator
{
public:
    void setWaiting(bool waiting) override
    {
        // Each push needs its own pop. WaitOn and WaitOff keep to this by calling here only when
        // the depth leaves or reaches 0.
        if (waiting)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QApplication::restoreOverrideCursor();
    }
};

class TQtKeyboard final : public IKeyboard
{
public:
    // Asks the system for the present key state, not the state recorded with the last event Qt
    // delivered.
    bool isCtrlDown() const override { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }
    bool isShiftDown() const override { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }
};

class TQtMouse final : public IMouse
{
public:
    QPoint cursorPos() const override { return QCursor::pos(); }
};

} // namespace

TIniSettingsStore::TIniSettingsStore(const QString& fileName) : FSettings(fileName, QSettings::IniFormat) {}

bool TIniSettingsStore::keyExists(const QString& key) const
{
    // The root always exists. Created keys are held in lower case, to agree with the
    // case-insensitive search below.
    if (key.isEmpty() || FCreated.count(key.toLower()))
        return true;
    const QStringList parts = key.split(QLatin1Char('\\'));
    // Searches the parent's child groups for the last part: for A\B\C it opens A/B and looks for
    // C. endGroup must follow, or later calls would resolve their paths inside this group.
    FSettings.beginGroup(GroupOf(key.section(QLatin1Char('\\'), 0, -2)));
    const bool found = FSettings.childGroups().contains(parts.last(), Qt::CaseInsensitive);
    FSettings.endGroup();
    return found;
}

// Writes nothing to the file: QSettings knows a group only by its values, so an empty key lasts as
// long as this object.
void TIniSettingsStore::createKey(const QString& key) { FCreated.insert(key.toLower()); }

std::optional<QVariant> TIniSettingsStore::readValue(const QString& key, const QString& name) const
{
    // An empty key addresses a value at the root, so no leading separator is added.
    const QString full = GroupOf(key.isEmpty() ? name : key + QLatin1Char('\\') + name);
    if (!FSettings.contains(full))
        return std::nullopt;
    return FSettings.value(full);
}

void TIniSettingsStore::writeValue(const QString& key, const QString& name, const QVariant& value)
{
    FSettings.setValue(GroupOf(key.isEmpty() ? name : key + QLatin1Char('\\') + name), value);
}

bool TIniSettingsStore::deleteValue(const QString& key, const QString& name)
{
    const QString full = GroupOf(key.isEmpty() ? name : key + QLatin1Char('\\') + name);
    if (!FSettings.contains(full))
        return false;
    FSettings.remove(full);
    return true;
}

bool TIniSettingsStore::deleteKey(const QString& key)
{
    // The root is refused because QSettings::remove with an empty name would delete every setting.
    if (key.isEmpty() || !keyExists(key))
        return false;
    FCreated.erase(key.toLower());
    // Removes the group's values and its subgroups with it.
    FSettings.remove(GroupOf(key));
    return true;
}

QStringList TIniSettingsStore::valueNames(const QString& key) const
{
    FSettings.beginGroup(GroupOf(key));
    const QStringList names = FSettings.childKeys();
    FSettings.endGroup();
    return names;
}

struct TQtServices::TImpl
{
    explicit TImpl(const QString& iniFile) : Settings(iniFile) {}
    TQtMessageBox MessageBox;
    TQtMessageDialog MessageDialog;
    TQtModalRunner ModalRunner;
    TQtClipboard Clipboard;
    TIniSettingsStore Settings;
    TQtErrorSink ErrorSink;
    TQtScreenCursor ScreenCursor;
    TQtWaitIndicator WaitIndicator;
    TQtKeyboard Keyboard;
    TQtMouse Mouse;
};

// The installed pointers stay valid because TImpl lives on the heap and this class cannot be
// copied. Text metrics, environment, report runner and step sink are left as they were.
TQtServices::TQtServices(const QString& iniFile) : FImpl(std::make_unique<TImpl>(iniFile))
{
    Services::SetMessageBox(&FImpl->MessageBox);
    Services::SetMessageDialog(&FImpl->MessageDialog);
    Services::SetModalRunner(&FImpl->ModalRunner);
    Services::SetClipboard(&FImpl->Clipboard);
    Services::SetSettings(&FImpl->Settings);
    Services::SetErrorSink(&FImpl->ErrorSink);
    Services::SetScreenCursorDisplay(&FImpl->ScreenCursor);
    Services::SetWaitIndicator(&FImpl->WaitIndicator);
    Services::SetKeyboard(&FImpl->Keyboard);
    Services::SetMouse(&FImpl->Mouse);
}

// The body runs before FImpl is destroyed, so the getters no longer hand out these objects when
// they die. ResetAll also removes services that someone else installed.
TQtServices::~TQtServices() { Services::ResetAll(); }
