#pragma once
// Reference editors: a line edit with a button that opens one of the host's
// references (a dictionary such as "KFSR" or "ORG") through the client object
// of the window the editor sits in, and shows the user's pick.
//
//   Value      the key value of the pick (several keys arrive as one comma text)
//   Text       what the editor shows: the pick's result field, through the hook
//   Hint       the pick's text as a tooltip, unless the hook set a hint itself
//
// The hook OnRefToEdit(Sender, LookupResult, ToReference) converts between the
// two: ToReference false turns a value (the pick's result field) into the text
// to show; true turns typed text into the value it stands for. Setting Value or
// Text from code runs nothing.
//
// What the user does goes through public operations that tests call directly,
// and Qt's signals reach them only through the platform guard:
//   TypeText(text)  the user typed; the editor is modified (edit state 2)
//   Exit()          the user left the editor: a modified text is committed, then OnExit
//   Commit()        typed text to value: the hook (true), else the text itself when
//                   free text is allowed or the key is the shown field; else refused;
//                   the text the hook leaves in the editor is the one shown
//   Click()         the button: OnClick, then, unless read-only, OpenReference()
//   OpenReference() creates (or reuses) the reference child "<owner>.<name>" of the
//                   client object with the reference parameters, positions it on the
//                   current value and shows it; the pick comes back as event 0
//   Pick(ref)       the pick arrived: Value := key field, Text := result field through
//                   the hook (false), OnChange
//
// A window hands event 0 on with DeliverChildResult(this, Sender): the editor
// that opened Sender takes the pick. TStdFrame and TStdCustomForm do it in
// their NotifyEvent, so every window that calls the inherited handler first
// gets its editors' picks.
//
// TDBReferenceEdit shows a field of its data source's data set (or a field it
// was given) and writes picks and commits into it; a write that raises shows
// the field's value again and the error goes on.

#include "Brondal/NDataSet.h"
#include "rtl/Component.h"
#include "rtl/MaskEdit.h"
#include "rtl/Variant.h"

#include <QWidget>
#include <functional>
#include <type_traits>

class IClientObject;
class IReference;
class TMaskEdit;
class QToolButton;

// The editor's edit state: how its current text came about.
enum TReferenceEditState { resNone = 0, resPicked = 1, resTyped = 2 };

class TCustomReferenceEdit : public QWidget, public TComponent
{
    Q_OBJECT
    // Set by form definitions.
    Q_PROPERTY(QString refName READ RefName WRITE SetRefName)
    Q_PROPERTY(QString keyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(QString resultField READ ResultField WRITE SetResultField)
    Q_PROPERTY(QString refParams READ RefParams WRITE SetRefParams)
    Q_PROPERTY(bool tabStop READ TabStop WRITE SetTabStop)
public:
    // ToReference false: LookupResult holds the value and becomes the text to
    // show; true: it holds the typed text and becomes the value it stands for.
    using TRefToEditEvent = std::function<void(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference)>;
    using TKeyPressEvent = std::function<void(TCustomReferenceEdit* Sender, QChar& Key)>;

    // The form's .ui makes the widget without an owner (SetOwner gives one).
    explicit TCustomReferenceEdit(QWidget* parent = nullptr);
    explicit TCustomReferenceEdit(TComponent* owner, QWidget* parent = nullptr);
    // A window that is both: it owns the editor and is its Qt parent.
    template <class TWindow, std::enable_if_t<std::is_base_of_v<TComponent, TWindow> && std::is_base_of_v<QWidget, TWindow>, int> = 0>
    explicit TCustomReferenceEdit(TWindow* window)
        : TCustomReferenceEdit(static_cast<TComponent*>(window), static_cast<QWidget*>(window))
    {
    }
    ~TCustomReferenceEdit() override;
    QString ClassName() const override { return QStringLiteral("TCustomReferenceEdit"); }
    void SetName(const QString& name) override;

    // The reference (dictionary) the editor opens, such as "KFSR".
    const QString& RefName() const { return FRefName; }
    void SetRefName(const QString& Value) { FRefName = Value; }

    // Field names of the reference: the key (the value), the shown result, and
    // the field whose value a committed text stands for.
    const QString& KeyField() const { return FKeyField; }
    void SetKeyField(const QString& Value) { FKeyField = Value; }
    const QString& ResultField() const { return FResultField; }
    void SetResultField(const QString& Value) { FResultField = Value; }
    const QString& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const QString& Value) { FLookupResultField = Value; }

    // NAME=VALUE comma text handed to the reference window.
    const QString& RefParams() const { return FRefParams; }
    void SetRefParams(const QString& Value) { FRefParams = Value; }

    // The key value; Null when empty.
    virtual Variant Value() const { return FValue; }
    virtual void SetValue(const Variant& Value) { FValue = Value; }
    void Clear();
    // The text goes through the edit mask when one is set (rtl/MaskEdit.h):
    // Text has " " in empty positions, EditText the mask's blank character.
    QString Text() const { return FMaskModel.Text(); }
    void SetText(const QString& Value);
    QString EditText() const { return FMaskModel.EditText(); }

    QString Hint() const { return FHint; }
    void SetHint(const QString& Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);

    // Delphi mask syntax ("0\.00;1;_"): typing fills only its free positions.
    const QString& EditMask() const { return FMaskModel.EditMask(); }
    void SetEditMask(const QString& Value);
    // The editor's text and mask; the widget shows it and the user types into it.
    TMaskEditModel& MaskModel() { return FMaskModel; }
    bool ReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool Value);
    // False leaves the editor out of the Tab order; a click still focuses it.
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);

    // Behaviour switches.
    // Only one record may be chosen: the reference is opened with MULTISELECT=0.
    bool SingleChoice() const { return FSingleChoice; }
    void SetSingleChoice(bool Value) { FSingleChoice = Value; }
    // A saved filter restores this editor's value (list forms ask it).
    bool RestoreWithFilter() const { return FRestoreWithFilter; }
    void SetRestoreWithFilter(bool Value) { FRestoreWithFilter = Value; }
    // Only picks from the reference; false lets typed text stand as the value.
    bool ReferenceOnly() const { return FReferenceOnly; }
    void SetReferenceOnly(bool Value) { FReferenceOnly = Value; }
    // Whether a text set while a document is loaded is checked against the
    // reference; kept for the document editors, nothing here depends on it.
    bool TextLookup() const { return FTextLookup; }
    void SetTextLookup(bool Value) { FTextLookup = Value; }

    TReferenceEditState EditState() const { return FEditState; }
    // The text was typed and not committed yet.
    bool Modified() const { return FMaskModel.Modified(); }
    void SetModified(bool Value) { FMaskModel.SetModified(Value); }

    // The client object through which references open: the one set here, else
    // the nearest window up the owner chain that has one.
    IClientObject* ClientObject() const;
    void SetClientObject(IClientObject* Value) { FClientObject = Value; }
    // The child name of the reference window: "<owner name>.<name>".
    QString ReferenceChildName() const;
    // The reference window last opened, while it exists; nullptr otherwise.
    IReference* Reference() const;
    // A field of the chosen records (several as one comma text); Null when
    // nothing was chosen.
    Variant ChosenFieldValue(const QString& FieldName) const;

    // Runs the hook when one is set.
    void DoRefToEdit(Variant& LookupResult, bool ToReference);

    // User operations (see the header comment). TypeText replaces the whole
    // text with what the user types (through the mask).
    void TypeText(const QString& Text);
    void Exit();
    void Commit();
    void Click();
    // False when there is no client object or the host gave no reference.
    bool OpenReference();
    // The reference child as OpenReference readies it (created or reused, bound,
    // positioned on the value), not shown; nullptr when there is none.
    IReference* PrepareReference();
    virtual void Pick(IReference* Reference);
    // Event 0 from Sender: true when Sender is this editor's reference window
    // (the pick is then taken).
    bool TakeChildResult(IClientObject* Sender);
    // Finds the editor among Root's components (at any depth) that opened
    // Sender and hands it the pick; true when one did.
    static bool DeliverChildResult(TComponent* Root, IClientObject* Sender);

    const TRefToEditEvent& OnRefToEdit() const { return FOnRefToEdit; }
    void SetOnRefToEdit(TRefToEditEvent Handler) { FOnRefToEdit = std::move(Handler); }
    // The value changed through the user (a pick or a commit).
    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TNotifyEvent OnExit;
    // A typed character; setting Key to 0 drops it.
    TKeyPressEvent OnKeyPress;

    // For the widget layer and snapshots.
    TMaskEdit* LineEdit() const { return FEdit; }
    QToolButton* Button() const { return FButton; }

protected:
    // Takes a new value and text as the user's change: writes it (the DB editor
    // writes its field here), then OnChange.
    virtual void ChangeValue(const Variant& Value, const QString& Text);
    // Shows a value and text without any event.
    void ShowValue(const Variant& Value, const QString& Text);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    // The widget shows the model again.
    void Refresh();
    void UserEdited();
    QString OpenParams() const;

    QString FRefName;
    QString FKeyField = QStringLiteral("ID");
    QString FResultField = QStringLiteral("CAPTION");
    QString FLookupResultField = QStringLiteral("ID");
    QString FRefParams;
    Variant FValue = Variant::Null();
    QString FHint;
    QString FLastShownText;   // the text shown for FValue, put back when a commit fails
    bool FShowHint = true;
    bool FHintSetByHook = false;
    bool FInHook = false;
    TMaskEditModel FMaskModel;
    bool FReadOnly = false;
    bool FTabStop = true;
    bool FSingleChoice = false;
    bool FRestoreWithFilter = true;
    bool FReferenceOnly = true;
    bool FTextLookup = true;
    TReferenceEditState FEditState = resNone;
    IClientObject* FClientObject = nullptr;
    IClientObject* FReferenceObj = nullptr;   // the reference child last opened
    IClientObject* FReferenceParent = nullptr;
    QString FReferenceParams;
    TRefToEditEvent FOnRefToEdit;
    TMaskEdit* FEdit = nullptr;
    QToolButton* FButton = nullptr;
};

class TReferenceEdit : public TCustomReferenceEdit
{
    Q_OBJECT
public:
    using TCustomReferenceEdit::TCustomReferenceEdit;
    QString ClassName() const override { return QStringLiteral("TReferenceEdit"); }
};

// A reference editor bound to a data field.
class TDBReferenceEdit : public TCustomReferenceEdit, private IDataSetObserver, private IDataSourceClient
{
    Q_OBJECT
public:
    explicit TDBReferenceEdit(QWidget* parent = nullptr);
    explicit TDBReferenceEdit(TComponent* owner, QWidget* parent = nullptr);
    template <class TWindow, std::enable_if_t<std::is_base_of_v<TComponent, TWindow> && std::is_base_of_v<QWidget, TWindow>, int> = 0>
    explicit TDBReferenceEdit(TWindow* window) : TDBReferenceEdit(static_cast<TComponent*>(window), static_cast<QWidget*>(window))
    {
    }
    ~TDBReferenceEdit() override;
    QString ClassName() const override { return QStringLiteral("TDBReferenceEdit"); }

    // The editor follows the data set its data source has when either is set.
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Source);
    const QString& DataField() const { return FDataField; }
    void SetDataField(const QString& Name);
    // A field of a data set the editor shows without a data source.
    void SetField(TField* Value);
    // The bound field; nullptr when unbound or the data set has no such field.
    TField* Field() const;
    // A field of the same data set whose text is shown for the value (a lookup
    // caption such as "RECIPIENT_ID_LU"); empty: the bound field's own text.
    const QString& DisplayField() const { return FDisplayField; }
    void SetDisplayField(const QString& Name);

    // The shown value and text again from the field.
    void LoadFromField();

protected:
    void ChangeValue(const Variant& Value, const QString& Text) override;

private:
    void Rebind();
    TNDataSet* BoundDataSet() const;

    void DataSetReset(TNDataSet*) override { LoadFromField(); }
    void DataSetRowChanged(TNDataSet*, int) override { LoadFromField(); }
    void DataSetCurrentChanged(TNDataSet*, int, int) override { LoadFromField(); }
    void DataSetStateChanged(TNDataSet*) override { LoadFromField(); }
    void DataSetFieldChanged(TNDataSet*, TField*) override { LoadFromField(); }
    void DataSetFieldsChanged(TNDataSet*) override { LoadFromField(); }
    void DataSetDestroyed(TNDataSet*) override;
    void DataSourceDataSetChanged(TDataSource*) override { Rebind(); }
    void DataSourceDestroyed(TDataSource*) override;

    TDataSource* FDataSource = nullptr;
    QString FDataField;
    QString FDisplayField;
    TField* FField = nullptr;        // given directly
    TNDataSet* FDataSet = nullptr;   // the data set observed
    bool FWriting = false;
};
