/*
 * Edits a reference value as a pair: FValue holds the key and the mask model holds the text shown
 * for it. Typed text waits as modified until Exit or Commit turns it into a value; a choice in the
 * reference window arrives through DeliverChildResult, TakeChildResult and Pick. Both ways end in
 * ChangeValue, which the data-aware editor overrides to write its field before showing anything.
 * ShowValue is the quiet way in: it replaces value and text without running OnChange or writing a
 * field.
 */
#include "Veskar/ReferenceEdit.h"

#include "Brondal/Fields.h"
#include "Veskar/ClientObject.h"
#include "Veskar/MaskEdit.h"
#include "Veskar/StdForms.h"
#include "Veskar/StdFrame.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "services/Guard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

// ---- TCustomReferenceEdit ----------------------------------------------------------

TCustomReferenceEdit::TCustomReferenceEdit(QWidget* parent) : QWidget(parent), TComponent(nullptr) { Build(); }

TCustomReferenceEdit::TCustomReferenceEdit(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(owner)
{
    Build();
}

TCustomReferenceEdit::~TCustomReferenceEdit() = default;

void TCustomReferenceEdit::Build()
{
    // The line edit works on this editor's own FMaskModel, so code that changes the model directly
    // has to call Refresh for the change to be seen.
    FEdit = new TMaskEdit(this, &FMaskModel);
    FButton = new QToolButton(this);
    FButton->setText(QStringLiteral("…"));
    // A click on the button leaves the focus in the line edit, so the click by itself does not end
    // the editing.
    FButton->setFocusPolicy(Qt::NoFocus);
    // Narrow, so a code editor sized for its code shows the whole code.
    FButton->setFixedWidth(18);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FButton);
    setFocusProxy(FEdit);
    FEdit->installEventFilter(this);

    FEdit->OnChange = [this](TMaskEdit*) { UserEdited(); };
    // Qt emits editingFinished on Enter as well as on loss of focus, so Exit may run more than
    // once for one visit; after the first commit Modified() is false and later runs just raise
    // OnExit. The handlers are wrapped because Qt does not support exceptions leaving a slot.
    connect(FEdit, &QLineEdit::editingFinished, this, [this] { runGuarded([this] { Exit(); }); });
    connect(FButton, &QToolButton::clicked, this, [this] { runGuarded([this] { Click(); }); });
}

void TCustomReferenceEdit::SetName(const QString& name)
{
    TComponent::SetName(name);
    setObjectName(name);
}

void TCustomReferenceEdit::Clear()
{
    ShowValue(Variant::Null(), QString());
    SetHint(QString());
}

void TCustomReferenceEdit::SetText(const QString& Value)
{
    FMaskModel.SetText(Value);
    // Read back from the model, so it is the text as the mask left it. Commit returns to it when
    // typed text is refused.
    FLastShownText = FMaskModel.Text();
    FMaskModel.SetCursorPos(0);
    Refresh();
}

void TCustomReferenceEdit::SetEditMask(const QString& Value)
{
    FMaskModel.SetEditMask(Value);
    Refresh();
}

void TCustomReferenceEdit::Refresh() { FEdit->Refresh(); }

void TCustomReferenceEdit::UserEdited()
{
    FMaskModel.SetModified(true);
    FEditState = resTyped;
}

void TCustomReferenceEdit::SetHint(const QString& Value)
{
    FHint = Value;
    // Lets Pick tell whether the hook chose a hint of its own or the picked text should serve as
    // one.
    if (FInHook)
        FHintSetByHook = true;
    setToolTip(FShowHint ? FHint : QString());
}

void TCustomReferenceEdit::SetShowHint(bool Value)
{
    FShowHint = Value;
    setToolTip(FShowHint ? FHint : QString());
}

void TCustomReferenceEdit::SetReadOnly(bool Value)
{
    FReadOnly = Value;
    FMaskModel.SetReadOnly(Value);
    FButton->setEnabled(!Value);
    Refresh();
}

void TCustomReferenceEdit::SetTabStop(bool Value)
{
    FTabStop = Value;
    // ClickFocus takes the editor out of the Tab order but still lets the mouse focus it.
    FEdit->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

IClientObject* TCustomReferenceEdit::ClientObject() const
{
    if (FClientObject)
        return FClientObject;
    // Without an assigned object the nearest owner that has one wins. A frame whose GetObj() is
    // null is passed over, so an editor inside it uses the object of the form further up.
    for (TComponent* owner = Owner(); owner; owner = owner->Owner()) {
        if (auto* frame = dynamic_cast<TStdFrame*>(owner); frame && frame->GetObj())
            return frame->GetObj();
        if (auto* form = dynamic_cast<TStdCustomForm*>(owner); form && form->GetObj())
            return form->GetObj();
    }
    return nullptr;
}

QString TCustomReferenceEdit::ReferenceChildName() const
{
    // The owner's name keeps equally named editors of two frames apart under one client object:
    // "fr_Head" and "ed_Bank" give "fr_Head.ed_Bank".
    const QString owner = Owner() ? Owner()->Name() : QString();
    return owner.isEmpty() ? Name() : owner + QLatin1Char('.') + Name();
}

IReference* TCustomReferenceEdit::Reference() const
{
    if (!FReferenceObj || !FReferenceParent)
        return nullptr;
    // The host may have removed the window since.
    if (FReferenceParent->FindChild(ReferenceChildName()) != FReferenceObj)
        return nullptr;
    return FReferenceObj->QueryReference();
}

Variant TCustomReferenceEdit::ChosenFieldValue(const QString& FieldName) const
{
    IReference* reference = Reference();
    return reference ? reference->GetFieldValue(FieldName) : Variant::Null();
}

void TCustomReferenceEdit::DoRefToEdit(Variant& LookupResult, bool ToReference)
{
    if (!FOnRefToEdit)
        return;
    // Marks the time the hook runs, for SetHint. It has to be reset on an exception too, or later
    // hints set by other code would count as the hook's.
    FInHook = true;
    try {
        FOnRefToEdit(this, LookupResult, ToReference);
    } catch (...) {
        FInHook = false;
        throw;
    }
    FInHook = false;
}

void TCustomReferenceEdit::TypeText(const QString& Text)
{
    if (FReadOnly)
        return;
    // Selecting everything first makes the text replace the old content; with a mask it then goes
    // in through the model's typing, so the mask applies. The model is changed directly, hence the
    // explicit Refresh and UserEdited. Nothing is committed yet.
    FMaskModel.SetSelection(0, int(FMaskModel.EditText().size()));
    if (FMaskModel.IsMasked())
        FMaskModel.TypeText(Text);
    else
        FMaskModel.SetEditText(Text);
    Refresh();
    UserEdited();
}

void TCustomReferenceEdit::Exit()
{
    if (Modified())
        Commit();
    if (OnExit)
        OnExit(this);
}

// Turns typed text into a value. Text of blanks gives Null and skips the hook. Otherwise the hook,
// if set, converts the text; without one the trimmed text itself becomes the value, so " 12 " is
// stored as "12". That is refused when FReferenceOnly is set and the key field differs from the
// shown field, because the text is then no key.
void TCustomReferenceEdit::Commit()
{
    if (!Modified())
        return;
    const QString typed = Text().trimmed();
    QString shown = typed;
    Variant value = typed.isEmpty() ? Variant::Null() : Variant(typed);
    try {
        if (!typed.isEmpty()) {
            if (FOnRefToEdit) {
                DoRefToEdit(value, true);
                // The hook may have put the typed text into its normal form.
                shown = Text().trimmed();
            } else if (FReferenceOnly && FKeyField.compare(FResultField, Qt::CaseInsensitive) != 0)
                throw Exception(QStringLiteral("Значение \"%1\" нужно выбрать из справочника").arg(typed));
        }
    } catch (...) {
        // The typed text goes, the value stays.
        SetModified(false);
        FEditState = resNone;
        ShowValue(FValue, FLastShownText);
        throw;
    }
    // Cleared before ChangeValue, so an Exit raised from its handlers finds nothing left to
    // commit.
    SetModified(false);
    ChangeValue(value, shown);
}

void TCustomReferenceEdit::Click()
{
    // OnClick runs even in a read-only editor when code calls Click; just the window is held back.
    if (OnClick)
        OnClick(this);
    if (!FReadOnly)
        OpenReference();
}

QString TCustomReferenceEdit::OpenParams() const
{
    if (!FSingleChoice)
        return FRefParams;
    TStringList params;
    params.SetCommaText(FRefParams);
    // Overrides a value given in FRefParams: "MULTISELECT=1,KIND=2" is passed on with
    // MULTISELECT=0 and KIND=2 unchanged.
    params.SetValue(QStringLiteral("MULTISELECT"), QStringLiteral("0"));
    return params.CommaText();
}

bool TCustomReferenceEdit::OpenReference()
{
    IReference* reference = PrepareReference();
    if (!reference)
        return false;
    reference->Show();
    return true;
}

IReference* TCustomReferenceEdit::PrepareReference()
{
    IClientObject* obj = ClientObject();
    if (!obj || FRefName.isEmpty())
        return nullptr;
    const QString childName = ReferenceChildName();
    const QString params = OpenParams();
    IClientObject* child = obj->FindChild(childName);
    // A window opened with other parameters is opened again.
    if (child && (child != FReferenceObj || params != FReferenceParams)) {
        obj->RemoveChild(child->GetPath());
        child = nullptr;
    }
    if (!child)
        child = obj->CreateChild({FRefName, childName, obj, params, QString()});
    IReference* reference = child ? child->QueryReference() : nullptr;
    FReferenceObj = reference ? child : nullptr;
    FReferenceParent = reference ? obj : nullptr;
    FReferenceParams = params;
    if (!reference)
        return nullptr;
    // Binding and locating are repeated for a reused window, so it opens on the present value and
    // not on the row it was left at. A Null or empty value leaves its position alone.
    reference->BindTo(obj);
    if (!FValue.IsNull() && !VarToStr(FValue).isEmpty())
        reference->Locate(FKeyField, FValue);
    return reference;
}

void TCustomReferenceEdit::Pick(IReference* Reference)
{
    if (!Reference)
        return;
    // The key is taken before the hook runs; the hook lays out the shown text alone.
    const Variant key = Reference->GetFieldValue(FKeyField);
    Variant shown = Reference->GetFieldValue(FResultField);
    FHintSetByHook = false;
    DoRefToEdit(shown, false);
    const QString text = VarToStr(shown);
    if (!FHintSetByHook)
        SetHint(text);
    // Drops the modified mark of text typed before the pick, so the next Exit does not commit over
    // the chosen value.
    SetModified(false);
    FEditState = resPicked;
    ChangeValue(key.IsEmpty() ? Variant::Null() : key, text);
}

bool TCustomReferenceEdit::TakeChildResult(IClientObject* Sender)
{
    if (!Sender || Sender != FReferenceObj)
        return false;
    Pick(Sender->QueryReference());
    return true;
}

// Searches the tree of owned components depth first and stops at the first editor whose window is
// Sender. Root itself is not tested, and an editor without an owner is not reached.
bool TCustomReferenceEdit::DeliverChildResult(TComponent* Root, IClientObject* Sender)
{
    if (!Root || !Sender)
        return false;
    for (int i = 0; i < Root->ComponentCount(); ++i) {
        TComponent* component = Root->Components(i);
        if (auto* editor = dynamic_cast<TCustomReferenceEdit*>(component); editor && editor->TakeChildResult(Sender))
            return true;
        if (DeliverChildResult(component, Sender))
            return true;
    }
    return false;
}

void TCustomReferenceEdit::ChangeValue(const Variant& Value, const QString& Text)
{
    // Value and text are in place before OnChange, so its handler reads the new state.
    ShowValue(Value, Text);
    if (OnChange)
        OnChange(this);
}

void TCustomReferenceEdit::ShowValue(const Variant& Value, const QString& Text)
{
    FValue = Value;
    SetText(Text);
}

bool TCustomReferenceEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEdit && event->type() == QEvent::KeyPress && OnKeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const QString text = keyEvent->text();
        // Keys such as the arrows have no text and pass straight on. For the rest the handler sees
        // the character before the line edit does, and setting it to null swallows the key.
        if (text.size() == 1) {
            QChar key = text.front();
            bool drop = false;
            runGuarded([&] {
                OnKeyPress(this, key);
                drop = key.isNull();
            });
            if (drop)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- TDBReferenceEdit --------------------------------------------------------------

TDBReferenceEdit::TDBReferenceEdit(QWidget* parent) : TCustomReferenceEdit(parent) {}

TDBReferenceEdit::TDBReferenceEdit(TComponent* owner, QWidget* parent) : TCustomReferenceEdit(owner, parent) {}

TDBReferenceEdit::~TDBReferenceEdit()
{
    // Both ties are cut here, so neither the source nor the data set calls an editor that is gone.
    TDataSource::SwitchBound(FDataSource, nullptr, this);
    if (FDataSet)
        FDataSet->RemoveObserver(this);
}

void TDBReferenceEdit::SetDataSource(TDataSource* Source)
{
    TDataSource::SwitchBound(FDataSource, Source, this);
    Rebind();
}

void TDBReferenceEdit::SetDataField(const QString& Name)
{
    FDataField = Name;
    Rebind();
}

void TDBReferenceEdit::SetField(TField* Value)
{
    // A field set directly takes precedence over source and name. Setting nullptr keeps the last
    // name, so the editor falls back to the source's field of that name.
    FField = Value;
    if (Value)
        FDataField = Value->FieldName();
    Rebind();
}

void TDBReferenceEdit::SetDisplayField(const QString& Name)
{
    FDisplayField = Name;
    LoadFromField();
}

TNDataSet* TDBReferenceEdit::BoundDataSet() const
{
    if (FField)
        return FField->DataSet();
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

TField* TDBReferenceEdit::Field() const
{
    if (FField)
        return FField;
    // Looked up by name on each call instead of being kept, so no pointer outlives the data set's
    // field list.
    return FDataSet && !FDataField.isEmpty() ? FDataSet->FindField(FDataField) : nullptr;
}

void TDBReferenceEdit::Rebind()
{
    // The data set is switched first because Field(), used by the load, searches FDataSet.
    TNDataSet::SwitchObserved(FDataSet, BoundDataSet(), this);
    LoadFromField();
}

void TDBReferenceEdit::LoadFromField()
{
    // A reload during ChangeValue's own write is skipped; the new value and text are shown once
    // the write is done.
    if (FWriting)
        return;
    const TField* field = Field();
    const Variant value = field ? field->Value() : Variant::Null();   // Null when closed or no row
    QString text;
    if (!value.IsNull()) {
        const TField* display = FDisplayField.isEmpty() || !FDataSet ? nullptr : FDataSet->FindField(FDisplayField);
        text = display ? display->DisplayText() : field->DisplayText();
    }
    // A reload discards text that was typed but not yet committed.
    SetModified(false);
    ShowValue(value, text);
    // A code editor shows the field's code laid out for its mask, as a pick would.
    if (!value.IsNull() && !EditMask().isEmpty() && OnRefToEdit()) {
        Variant shown = text;
        DoRefToEdit(shown, false);
        ShowValue(value, VarToStr(shown));
    }
}

// Writes the field first and shows the value afterwards. If Edit or the write throws, the editor
// goes back to the field's value, the error goes on and OnChange does not run. Without a field it
// acts as the plain editor.
void TDBReferenceEdit::ChangeValue(const Variant& Value, const QString& Text)
{
    if (TField* field = Field()) {
        try {
            FWriting = true;
            if (FDataSet && FDataSet->State() == dsBrowse)
                FDataSet->Edit();   // false on an empty data set: the write below raises
            field->SetValue(Value);
        } catch (...) {
            // Must be cleared before LoadFromField, which would otherwise return at once and leave
            // the refused text on show.
            FWriting = false;
            LoadFromField();
            throw;
        }
        FWriting = false;
    }
    TCustomReferenceEdit::ChangeValue(Value, Text);
}

void TDBReferenceEdit::DataSetDestroyed(TNDataSet*)
{
    // The pointers are simply forgotten, the field's included. FDataField keeps its name, so a
    // later Rebind can find the field in another data set.
    FDataSet = nullptr;
    FField = nullptr;
    ShowValue(Variant::Null(), QString());
}

void TDBReferenceEdit::DataSourceDestroyed(TDataSource*)
{
    FDataSource = nullptr;
    // With a directly set field the data set comes from that field and not from the source, so it
    // stays observed.
    if (!FField)
        TNDataSet::SwitchObserved(FDataSet, nullptr, this);
    ShowValue(Variant::Null(), QString());
}
