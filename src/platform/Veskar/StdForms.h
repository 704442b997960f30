#pragma once
// The framework's base forms. Every form is a dialog that is also a component
// and a receiver of the host's notifications; it is created with Create<T>(owner),
// whose AfterConstruction calls the virtual FormCreate on the complete object.
//
//   TStdCustomForm     Init(Obj, Params), GetObj, form parameters and their settings;
//                      OnShow, which the form definition binds, on the window's first show
//   TStdObjectForm     the window's XML element: SetXMLData -> XMLToForm; OK -> Validate,
//                      FormToXML, Save, ModalResult 1; the OK/Cancel/Apply actions and buttons
//   TStdDocumentForm   Init(Name, Obj)

#include "controls/Actions.h"
#include "Veskar/ClientObject.h"
#include "rtl/Component.h"
#include "rtl/StringList.h"
#include "xml/XmlDom.h"

#include <QDialog>
#include <exception>

class QFrame;
class QPushButton;

class TStdCustomForm : public QDialog, public TComponent, public INotifyHandler
{
    Q_OBJECT
public:
    explicit TStdCustomForm(TComponent* owner, QWidget* parent = nullptr);
    ~TStdCustomForm() override;
    QString ClassName() const override { return QStringLiteral("TStdCustomForm"); }
    void SetName(const QString& name) override;

    void AfterConstruction() override;

    // Keeps Obj without owning it and becomes the window the host notifies.
    virtual void Init(IClientObject* Obj, const QString& Params);
    IClientObject* GetObj() const { return FObj; }
    const QString& GetInitParams() const { return FInitParams; }

    void NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data, uint16_t& Processed) override;

    // NAME=VALUE lines that describe the window's settings; the base has none.
    virtual void GetFormParams(TStrings& Params);
    virtual void SetFormParams(const TStrings& Params);
    // The settings key below HKCU: Utils::RegFormsPath() + the class name.
    virtual QString GetFormRegistryKey() const;
    // Writes GetFormParams as string values under the key; LoadParams hands what
    // is stored there to SetFormParams (nothing when the key is missing).
    virtual void SaveParams();
    virtual void LoadParams();

    // A document action ran: E holds its failure, or is empty; a handler may clear it.
    virtual void AfterExecDocXML(const IXMLDOMElement& Element, std::exception_ptr& E);

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    int ModalResult() const { return FModalResult; }
    // A non-zero result ends a running modal loop with it.
    void SetModalResult(int result);
    // Through the host's modal runner; returns mrOk or mrCancel (or the runner's answer).
    int ShowModal();

    // Asked before the window closes; set CanClose false to keep it.
    THostEvent<void(TComponent* Sender, bool& CanClose)> OnCloseQuery{this};
    bool CloseQuery();
    // Runs once, when the window is first shown (in the platform guard).
    TNotifyEvent OnShow;

    void reject() override;

protected:
    // Runs once the whole object exists; overrides call the inherited first.
    virtual void FormCreate() {}
    void closeEvent(QCloseEvent* event) override;
    // A window opens no smaller than its contents need, whatever minimum its
    // definition gives, so no caption or editor is cut; the first show runs OnShow.
    void showEvent(QShowEvent* event) override;

private:
    IClientObject* FObj = nullptr;
    QString FInitParams;
    int FModalResult = 0;
    bool FShown = false;
};

class TStdObjectForm : public TStdCustomForm
{
    Q_OBJECT
public:
    explicit TStdObjectForm(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TStdObjectForm"); }
    void AfterConstruction() override;

    // Parses Text and hands its root to XMLToForm. Malformed text raises and
    // keeps the element the window had.
    void SetXMLData(const QString& Text);
    // The window's element with what FormToXML last wrote.
    QString GetXMLData() const;
    IXMLDOMElement Element() const { return FElement; }

    virtual void XMLToForm(const IXMLDOMElement& Element);
    virtual void FormToXML(IXMLDOMElement& Element);
    virtual void Save();
    // Raises to stop the OK; the base accepts.
    virtual void Validate();

    // Validate, FormToXML into the window's element, Save, ModalResult := mrOk.
    // An exception leaves the form open.
    virtual void OkActionExecute(TComponent* Sender);
    // As OK without closing.
    virtual void ApplyActionExecute(TComponent* Sender);
    virtual void CancelActionExecute(TComponent* Sender);

    TActionList* ActionList() const { return FActionList; }
    TAction* OkAction() const { return FOkAction; }
    TAction* CancelAction() const { return FCancelAction; }
    TAction* ApplyAction() const { return FApplyAction; }
    QPushButton* OkButton() const { return FOkButton; }
    QPushButton* CancelButton() const { return FCancelButton; }
    QPushButton* ApplyButton() const { return FApplyButton; }

protected:
    // The root element name for a window that got no XML; the base: "DATA".
    virtual QString ElementName() const { return QStringLiteral("DATA"); }

private:
    void EnsureElement();
    void PlaceButtons();

    IXMLDOMDocument FXMLDoc;
    IXMLDOMElement FElement;
    TActionList* FActionList;
    TAction* FOkAction;
    TAction* FCancelAction;
    TAction* FApplyAction;
    QWidget* FButtonPanel;
    QFrame* FBevel;
    QPushButton* FOkButton;
    QPushButton* FCancelButton;
    QPushButton* FApplyButton;
};

class TStdDocumentForm : public TStdObjectForm
{
    Q_OBJECT
public:
    explicit TStdDocumentForm(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TStdDocumentForm"); }

    using TStdCustomForm::Init;
    // Obj may be nullptr (a dialog the module runs on its own).
    virtual void Init(const QString& Name, IClientObject* Obj);
    const QString& DocName() const { return FDocName; }

protected:
    QString ElementName() const override;

private:
    QString FDocName;
};
