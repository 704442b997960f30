/*
 * Edits one document as a single row: a store holds it, a data set views it and a data source
 * tells the form of field changes. XMLToForm replaces that row from an XML element and FormToXML
 * writes it back, while a paste runs through XMLToForm as well but merges into the row already
 * there. FLoading counts writes made by the form itself, so that only other field changes mark it
 * modified. The second class adds a version, number generation and the enabling of its editors by
 * mode, and hands its XML to the client object's document after an apply.
 */
#include "Veskar/StdDocDBForms.h"

#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "Brondal/DateEdit.h"
#include "Brondal/Utils.h"
#include "Veskar/ReferenceEdit.h"
#include "services/Clipboard.h"
#include "tovel_lib_rt/QvDBEdit.h"

#include <QScopeGuard>

namespace {

TAction* MakePasteAction(TComponent* owner, TActionList* list)
{
    auto* action = new TAction(owner);
    action->SetName(QStringLiteral("PasteAction"));
    action->SetCaption(QStringLiteral("Вставить"));
    action->SetHint(QStringLiteral("Вставить строку из буфера обмена"));
    action->SetShortCut(scCtrl | scShift | 'V');
    action->SetActionList(list);
    return action;
}

bool IsInsertAction(const QString& DocAction)
{
    return DocAction.compare(QLatin1String("Insert"), Qt::CaseInsensitive) == 0 ||
           DocAction.compare(QLatin1String("InsertCopy"), Qt::CaseInsensitive) == 0;
}

} // namespace

TStdSimpleDocDBForm::TStdSimpleDocDBForm(TComponent* owner, QWidget* parent)
    : TStdDocumentForm(owner, parent), str_Doc(new TNDataStore(this)),
      cds_Doc_(new TNDataSet(this)), ds_Doc(new TDataSource(this)),
      PasteAction(MakePasteAction(this, ActionList()))
{
    str_Doc->SetName(QStringLiteral("str_Doc"));
    cds_Doc_->SetName(QStringLiteral("cds_Doc_"));
    cds_Doc_->SetDataStore(str_Doc);
    ds_Doc->SetName(QStringLiteral("ds_Doc"));
    ds_Doc->SetDataSet(cds_Doc_);
    // Attached after the data set is linked, so the linking itself can't reach DataChanged.
    ds_Doc->OnDataChange = [this](TDataSource*, TField* field) { DataChanged(field); };
    PasteAction->OnExecute = [this](TComponent* sender) { PasteActionExecute(sender); };
}

TStdSimpleDocDBForm::~TStdSimpleDocDBForm()
{
    // The data source is not deleted here, so a notification sent later in the teardown would
    // otherwise call into a partly destroyed form.
    ds_Doc->OnDataChange = nullptr;
}

void TStdSimpleDocDBForm::DataChanged(TField* Field)
{
    // A notification that names no field is not an edit of a value and leaves the form unmodified.
    if (Field && FLoading == 0)
        Changed();
}

void TStdSimpleDocDBForm::Changed()
{
    FModified = true;
    if (OnChanged)
        OnChanged(this);
}

void TStdSimpleDocDBForm::XMLToForm(const IXMLDOMElement& Element)
{
    TStdDocumentForm::XMLToForm(Element);
    // A count with a guard, so nested loads work and a throw can't leave change tracking switched
    // off.
    ++FLoading;
    const auto done = qScopeGuard([this] { --FLoading; });
    // A paste stops here, so FObjectID and FIsNew keep describing the document that is open.
    if (IsPasting()) {
        PasteIntoRow(Element);
        return;
    }
    // Read into a scratch store first, so a value the fields refuse leaves the
    // row the form had.
    TNDataStore scratch;
    // The scratch store gets the same field definitions, so AddXMLRow converts the attributes
    // under the same types and sizes as the real row.
    for (int i = 0; i < str_Doc->FieldCount(); ++i) {
        const TNFieldDataItem& item = str_Doc->FieldData().Items(i);
        scratch.FieldData().Add(item.Name(), item.DataType(), item.Size(), item.Scale());
    }
    scratch.Open();
    scratch.AddXMLRow(Element, false);

    // The view is closed while the store's only row is swapped, then reopened on the new one.
    cds_Doc_->Close();
    str_Doc->Open();
    str_Doc->Clear();
    str_Doc->AddRow(scratch.GetRow(0));
    cds_Doc_->Open();
    cds_Doc_->First();

    FObjectID = Utils::GetIntAttr(Element, QStringLiteral("ID"));
    // An element with ID="15" and DocAction="insertcopy" is new despite its positive ID, as the
    // action is compared without regard to case; with another action it counts as existing.
    FIsNew =
        FObjectID <= 0 || IsInsertAction(Utils::GetStrAttr(Element, QStringLiteral("DocAction")));
    FModified = false;
}

void TStdSimpleDocDBForm::PasteIntoRow(const IXMLDOMElement& Element)
{
    if (!cds_Doc_->Active() || cds_Doc_->RecordCount() == 0)
        return;
    // Every value is checked before the row changes.
    std::vector<std::pair<TField*, Variant>> values;
    for (int i = 0; i < cds_Doc_->FieldCount(); ++i) {
        TField* field = cds_Doc_->Fields(i);
        // Only data fields named by an attribute are taken; the others keep their present value.
        if (field->FieldKind() != fkData || !Element.hasAttribute(field->FieldName()))
            continue;
        const QString text = Utils::GetAttrValue(Element, field->FieldName());
        // Empty text becomes Null for a number or date, but goes through Coerce as text for a
        // string field. A value that Coerce refuses throws before Edit is called.
        values.emplace_back(field, text.isEmpty() && !dynamic_cast<TStringField*>(field)
                                       ? Variant::Null()
                                       : field->Coerce(Variant(text)));
    }
    // The row is not posted here; FormToXML and Validate call CheckBrowseMode before they read it.
    cds_Doc_->Edit();
    for (auto& [field, value] : values)
        field->SetValue(value);
    // Called directly because XMLToForm holds FLoading above zero, which mutes the notifications
    // of the writes above. The whole paste thus reports one change.
    Changed();
}

void TStdSimpleDocDBForm::FormToXML(IXMLDOMElement& Element)
{
    TStdDocumentForm::FormToXML(Element);
    cds_Doc_->CheckBrowseMode();
    // A negative record index falls back to row 0; an empty store adds nothing to what the base
    // wrote.
    if (str_Doc->GetRecordCount() > 0)
        str_Doc->GetXMLRow(cds_Doc_->RecordIndex() >= 0 ? cds_Doc_->RecordIndex() : 0, Element);
}

void TStdSimpleDocDBForm::Validate()
{
    TStdDocumentForm::Validate();
    cds_Doc_->CheckBrowseMode();
    if (!cds_Doc_->Active())
        return;
    // Stops at the first required field that is Null, in field order, so the user sees one message
    // at a time.
    for (int i = 0; i < cds_Doc_->FieldCount(); ++i) {
        const TField* field = cds_Doc_->Fields(i);
        if (field->Required() && field->IsNull())
            throw ENError(
                QStringLiteral("Поле \"%1\" должно быть заполнено").arg(field->DisplayLabel()), -1);
    }
}

void TStdSimpleDocDBForm::ApplyActionExecute(TComponent* Sender)
{
    // If the base apply throws, FIsNew and FModified stay as they were and the form still counts
    // as unsaved.
    TStdDocumentForm::ApplyActionExecute(Sender);
    // The line now exists as written: the ID FormToXML gave it stays its ID.
    if (FIsNew) {
        FIsNew = false;
        const QString id = Utils::GetStrAttr(Element(), QStringLiteral("ID"));
        if (TField* field = cds_Doc_->FindField(QStringLiteral("ID")); field && !id.isEmpty()) {
            // Writing the ID back is not an edit by the user, so it must not run Changed.
            ++FLoading;
            const auto done = qScopeGuard([this] { --FLoading; });
            cds_Doc_->Edit();
            field->SetAsString(id);
            cds_Doc_->Post();
        }
    }
    FModified = false;
}

void TStdSimpleDocDBForm::OkActionExecute(TComponent* Sender)
{
    TStdDocumentForm::OkActionExecute(Sender);
    // The opener reads the confirmed element from the child object's document.
    if (IClientObject* obj = GetObj())
        if (IDocument* document = obj->QueryDocument())
            document->SetXML(GetXMLData());
}

void TStdSimpleDocDBForm::Paste(const IXMLDOMElement& Element)
{
    ++FPasting;
    const auto done = qScopeGuard([this] { --FPasting; });
    XMLToForm(Element);
}

void TStdSimpleDocDBForm::PasteActionExecute(TComponent*)
{
    IClipboard* clipboard = Services::Clipboard();
    // A clipboard without text is ignored silently, while text that doesn't parse as XML raises an
    // error.
    if (!clipboard || !clipboard->hasText())
        return;
    IXMLDOMDocument doc = CoDOMDocument::Create();
    if (!doc.loadXML(clipboard->asText()) || !doc.documentElement())
        throw ENError(QStringLiteral("В буфере обмена нет строки для вставки"), -1);
    Paste(doc.documentElement());
}

// ---- TStdDocDBForm ----

TStdDocDBForm::TStdDocDBForm(TComponent* owner, QWidget* parent)
    : TStdSimpleDocDBForm(owner, parent)
    , GenNumberAction(new TAction(this))
    , MemOrderAction(new TAction(this))
{
    GenNumberAction->SetName(QStringLiteral("GenNumberAction"));
    GenNumberAction->SetCaption(QStringLiteral("Номер"));
    GenNumberAction->SetHint(QStringLiteral("Получить номер документа"));
    GenNumberAction->SetActionList(ActionList());
    GenNumberAction->OnExecute = [this](TComponent*) { GenNumberActionExecute(); };
    MemOrderAction->SetName(QStringLiteral("MemOrderAction"));
    MemOrderAction->SetCaption(QStringLiteral("Мемориальный ордер"));
    MemOrderAction->SetVisible(false);
    MemOrderAction->SetActionList(ActionList());
}

void TStdDocDBForm::Init(const QString& Name, IClientObject* Obj, int ClassNum, const QString& Params)
{
    // Stored before the base Init, so whatever that call sets off in the form already sees them.
    FClassNum = ClassNum;
    FParams = Params;
    TStdSimpleDocDBForm::Init(Name, Obj);
}

void TStdDocDBForm::XMLToForm(const IXMLDOMElement& Element)
{
    TStdSimpleDocDBForm::XMLToForm(Element);
    // A paste keeps the version of the open document, not that of the copied row.
    if (!IsPasting())
        FVersion = Utils::GetIntAttr(Element, QStringLiteral("VERSION"));
}

void TStdDocDBForm::ApplyActionExecute(TComponent* Sender)
{
    // The base step writes a new document's ID into the row first, so the XML handed on below is
    // taken after that.
    TStdSimpleDocDBForm::ApplyActionExecute(Sender);
    if (IClientObject* obj = GetObj())
        if (IDocument* document = obj->QueryDocument())
            document->SetXML(GetXMLData());
}

void TStdDocDBForm::SetCurMode(int Mode)
{
    TStdSimpleDocDBForm::SetCurMode(Mode);
    SwitchElements(Mode != dmView);
    AfterEnabledChange(Mode != dmView);
}

namespace {

// Picks out the editors that follow the form's mode; other components give nullptr and are left
// alone. Both plain and data-bound reference editors match through their common base.
QWidget* AsElement(TComponent* component)
{
    if (auto* edit = dynamic_cast<TQvDBEdit*>(component))
        return edit;
    if (auto* date = dynamic_cast<TNDBDateEdit*>(component))
        return date;
    if (auto* reference = dynamic_cast<TCustomReferenceEdit*>(component))
        return reference;
    return nullptr;
}

void SwitchOwned(TStdDocDBForm* form, TComponent* owner, bool enabled)
{
    // Walks the ownership tree, not the Qt parent tree, so an editor is reached only if its owner
    // chain leads to the form.
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* component = owner->Components(i);
        if (QWidget* element = AsElement(component)) {
            // A fresh copy for each element: if the hook turns one editor off, its siblings and
            // the components it owns still start from the form-wide setting.
            bool value = enabled;
            if (form->OnEnableElement)
                form->OnEnableElement(form, element, value);
            element->setEnabled(value);
        }
        SwitchOwned(form, component, enabled);
    }
}

} // namespace

void TStdDocDBForm::SwitchElements(bool Enabled)
{
    SwitchOwned(this, this, Enabled);
}

void TStdDocDBForm::AfterEnabledChange(bool Value)
{
    PasteAction->SetEnabled(Value);
    // Same condition as in SetLimitedEdit, so mode and limit may be set in either order. In an
    // editing mode with the limit on, pasting is enabled and numbering is not.
    GenNumberAction->SetEnabled(Value && !FLimitedEdit);
}

void TStdDocDBForm::SetLimitedEdit(bool Value)
{
    FLimitedEdit = Value;
    GenNumberAction->SetEnabled(CurMode() != dmView && !Value);
}

void TStdDocDBForm::GenNumberActionExecute()
{
    TField* number = cds_Doc_->FindField(QStringLiteral("DOC_NUMBER"));
    if (!number || !OnGenerateNumber)
        return;
    const QString next = OnGenerateNumber(FClassNum);
    // An empty answer means no number was given, and the present one stays.
    if (next.isEmpty())
        return;
    // FLoading is not raised here, so unlike the ID written after an apply, the new number counts
    // as a change.
    cds_Doc_->Edit();
    number->SetAsString(next);
}
