#pragma once
// The host's message box and message dialog. Flags and results are those of the
// Windows message box, which module code passes as they stand.

#include <QString>
#include <vector>

constexpr int MB_OK = 0x00;
constexpr int MB_OKCANCEL = 0x01;
constexpr int MB_ABORTRETRYIGNORE = 0x02;
constexpr int MB_YESNOCANCEL = 0x03;
constexpr int MB_YESNO = 0x04;
constexpr int MB_RETRYCANCEL = 0x05;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONSTOP = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int MB_ICONASTERISK = 0x40;
constexpr int MB_DEFBUTTON1 = 0x000;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;
constexpr int MB_BUTTONMASK = 0x0F;
constexpr int MB_ICONMASK = 0xF0;
constexpr int MB_DEFMASK = 0xF00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class IMessageBox
{
public:
    virtual ~IMessageBox() = default;
    // Shows Text with the buttons and icon of Flags; returns the button pressed.
    virtual int show(const QString& text, int flags) = 0;
};

// Dialog types of the framework's message dialog; 0 is a warning.
enum TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

struct TMsgDlgButton
{
    QString Caption;
    int Result = 0;   // what ShowDlg returns when the button is pressed
};

class IMessageDialog
{
public:
    virtual ~IMessageDialog() = default;
    virtual int showDlg(const QString& text, const QString& caption, int dlgType,
                        const std::vector<TMsgDlgButton>& buttons) = 0;
};

namespace Services {
// The buttons that Flags offer, in display order (IDOK, IDCANCEL, ...).
std::vector<int> MessageBoxButtons(int flags);
// The answer a headless run gives: Cancel when offered, else No, else the first button.
int SafeMessageBoxAnswer(int flags);

IMessageBox* MessageBox();
void SetMessageBox(IMessageBox* box);
IMessageDialog* MessageDialog();
void SetMessageDialog(IMessageDialog* dialog);
}

// The framework's message dialog: buttons return the caller's numbers.
class TfrmMsgDlg
{
public:
    static int ShowDlg(const QString& text, const QString& caption, int dlgType,
                       const std::vector<TMsgDlgButton>& buttons);
};
