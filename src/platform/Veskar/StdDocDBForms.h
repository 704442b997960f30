#pragma once
// Document forms over a data set: the window's XML element lives in the one
// row of a local store while the user edits it.
//
//   TStdDocDBForm        a document window over the same row (below).
//   TStdSimpleDocDBForm  a line editor that the host (or a module window) opens
//                        as a child object with one element: XMLToForm moves the
//                        element's attributes into the row's fields of the same
//                        name, FormToXML moves every field back. OK validates,
//                        writes the element, saves and hands the element to the
//                        client object's document, where the opener reads it.
//
// The form's state: new (no ID above 0, or DocAction "Insert"/"InsertCopy"),
// left after a successful Apply so a second FormToXML keeps the first ID; the
// current mode (0 edit, 2 view) that the host sets; the edited object's ID; the
// paste flag, raised while Paste hands a copied element to XMLToForm; Modified
// and the Changed notification.

#include "Veskar/StdForms.h"

#include <functional>

class TNDataStore;
class TNDataSet;
class TDataSource;
class TField;

constexpr int dmEdit = 0;
constexpr int dmView = 2;

class TStdSimpleDocDBForm : public TStdDocumentForm {
    Q_OBJECT
public:
    explicit TStdSimpleDocDBForm(TComponent* owner, QWidget* parent = nullptr);
    ~TStdSimpleDocDBForm() override;
    QString ClassName() const override { return QStringLiteral("TStdSimpleDocDBForm"); }

    TNDataStore* const str_Doc;
    TNDataSet* const cds_Doc_;
    TDataSource* const ds_Doc;
    // Pastes a copied line (XML text on the clipboard) into the form; enabled
    // exactly when the line may be edited.
    TAction* const PasteAction;

    // The element's attributes into the row (a bad value raises and leaves the
    // row as it was); also the object ID and the new state.
    void XMLToForm(const IXMLDOMElement& Element) override;
    // Every field of the row onto the element ("" for an empty field).
    void FormToXML(IXMLDOMElement& Element) override;
    // Posts the row; a required field left empty raises with its label.
    void Validate() override;
    void ApplyActionExecute(TComponent* Sender) override;
    void OkActionExecute(TComponent* Sender) override;

    // The element as a copied line: XMLToForm with the paste flag raised. Only
    // the element's attributes change the row; the rest of it stays.
    virtual void Paste(const IXMLDOMElement& Element);
    void PasteActionExecute(TComponent* Sender);
    bool IsPasting() const { return FPasting > 0; }

    bool IsNew() const { return FIsNew; }
    void SetIsNew(bool Value) { FIsNew = Value; }
    int CurMode() const { return FCurMode; }
    virtual void SetCurMode(int Mode) { FCurMode = Mode; }
    // The ID the element came with (0 when it had none).
    qint64 ObjectID() const { return FObjectID; }

    bool Modified() const { return FModified; }
    // The user changed the line.
    void Changed();
    THostEvent<TNotifyEvent> OnChanged{this};

private:
    void DataChanged(TField* Field);
    void PasteIntoRow(const IXMLDOMElement& Element);

    bool FIsNew = true;
    int FCurMode = dmEdit;
    qint64 FObjectID = 0;
    bool FModified = false;
    int FPasting = 0;
    int FLoading = 0;
};

// A document window (a notice, an order): the header in str_Doc's row as the
// simple form keeps it, plus the document class (ClassNum), its ID and
// version, the element name of its requests, the current mode with the
// enabling hook, the limited-edit state in which only some controls may
// change, number generation and the memorandum-order action.
//
// The element switcher (SwitchElements) enables or disables every data
// control and reference editor the form owns, at any depth; the form's
// enabling event (OnEnableElement) is asked for each one and may change what
// it gets. The current mode runs it: view mode disables them all.
class TStdDocDBForm : public TStdSimpleDocDBForm
{
    Q_OBJECT
public:
    explicit TStdDocDBForm(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TStdDocDBForm"); }

    using TStdSimpleDocDBForm::Init;
    virtual void Init(const QString& Name, IClientObject* Obj, int ClassNum, const QString& Params);
    int ClassNum() const { return FClassNum; }
    const QString& Params() const { return FParams; }
    // The document element's name of the window's requests ("EXDOC").
    QString DocElementName() const { return DocName(); }
    qint64 DocumentID() const { return ObjectID(); }
    qint64 DocumentVersion() const { return FVersion; }

    // Also reads the document's version.
    void XMLToForm(const IXMLDOMElement& Element) override;
    // Also hands the applied element to the client object's document, where the
    // host stores it (a spawn runs it so the server works on the stored document).
    void ApplyActionExecute(TComponent* Sender) override;
    // Mode 2 (view) disables the elements and editing (AfterEnabledChange(false)).
    void SetCurMode(int Mode) override;
    using TEnableElementEvent = std::function<void(TComponent* Sender, QWidget* Element, bool& Enabled)>;
    TEnableElementEvent OnEnableElement;
    void SwitchElements(bool Enabled);
    virtual void AfterEnabledChange(bool Value);
    bool LimitedEdit() const { return FLimitedEdit; }
    // Under limited edit the number cannot be generated again.
    void SetLimitedEdit(bool Value);

    // The number beside the number editor: the host's generator gives the next
    // number of the class, written into DOC_NUMBER.
    TAction* const GenNumberAction;
    TAction* const MemOrderAction;
    THostEvent<QString(int ClassNum)> OnGenerateNumber{this};
    // The framework's description control, which a window assigns.
    QWidget* m_Description = nullptr;

private:
    void GenNumberActionExecute();

    int FClassNum = 0;
    QString FParams;
    qint64 FVersion = 0;
    bool FLimitedEdit = false;
};
