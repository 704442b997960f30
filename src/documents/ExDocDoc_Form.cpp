/*
 * Edits one document made of a header and a list of exchange lines: XMLToForm loads both and
 * FormToXML writes them back. The header is in cds_Doc_, the lines in ExchangeStore, and
 * CalcAmount derives the header's AMOUNT from the lines. Changing the estimate while there are
 * lines makes the user choose between fitting them to the new blank, clearing them and undoing the
 * change. FChangingEstimate silences that question while code sets the field, and FOldEstimateID
 * keeps the value to return to. FLockControls, read from the loaded XML, holds the window in view
 * mode. The spawn actions apply the document first, then send a request.
 */
#include "documents/ExDocDoc_Form.h"

#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Budgtreeutils.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Quarn2Veskar/Expressions.h"
#include "Quarn2Veskar/LineKeyIndex.h"
#include "Quarn2Veskar/Quarn2client_params.h"
#include "Veskar/Client_utils.h"
#include "Veskar/List_Frame.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/SysDM.h"
#include "Veskar/Docprocessing.h"
#include "controls/Menus.h"
#include "documents/ExDocSpawn.h"
#include "reference/PlanDoc_Utils.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "services/MessageBox.h"
#include "tovel_lib_rt/QvDBEdit.h"

#include <QScopeGuard>
#include <QToolButton>
#include <charconv>

namespace {

// The order counts: 0 to 3 are the quarters and 4 is the year. The constructor derives the column
// captions from the position, and XMLToForm zeroes only the first four for an insert.
const char* const kAmounts[] = {"Q1_AMT", "Q2_AMT", "Q3_AMT", "Q4_AMT", "YEAR_AMT"};
const QString kProfile = QStringLiteral("EXPENSE_KBK");

// A parameter that is not set reads as "0" and counts as off; only the exact text "1" switches it
// on.
bool SpawnParam(const char* Name)
{
    return SysDM->GetSysParamValue(QString::fromLatin1(Name), true, QStringLiteral("0")) ==
           QLatin1String("1");
}

// When the tag is absent the result tests false, which XMLToForm uses to tell a document without
// lines.
IXMLDOMElement FirstDescendant(const IXMLDOMElement& Element, const QString& Tag)
{
    return IXMLDOMElement(Element.getElementsByTagName(Tag).item(0));
}

} // namespace

TExDocDocForm::TExDocDocForm(TComponent* owner, QWidget* parent)
    : TStdDocDBForm(owner, parent), fr_Exchange(new Tfr_List(this)),
      ExchangeStore(new TNDataStore(this)), cdsExchange(new TNDataSet(this)),
      dsExchange(fr_Exchange->DataSource), LineInfoAction(new TAction(this)),
      actSpawnLimDoc(new TAction(this)), actSpawnUpperDoc(new TAction(this)),
      pmSpawnDocs(new TPopupMenu(this))
{
    setupUi(this);
    for (TComponent* component :
         std::initializer_list<TComponent*>{dbe_DocNumber, dbe_DocDate, cmb_OperType, cmb_Estimate,
                                            ed_Sum, Ui::TExDocDocForm::m_Description, m_Remark})
        component->SetOwner(this);
    // The base class and the generated Ui class each have an m_Description. The base's pointer is
    // set to the generated widget so that base code works on the control shown here.
    TStdDocDBForm::m_Description = Ui::TExDocDocForm::m_Description;
    fr_Exchange->SetName(QStringLiteral("fr_Exchange"));
    ItemsLayout->addWidget(fr_Exchange);
    new TButtonActionLink(GenNumberAction, btnGenNumber);

    cmb_OperType->SetName(QStringLiteral("cmb_OperType"));
    cmb_OperType->SetRefName(QStringLiteral("CLASSOPER"));
    cmb_OperType->SetResultField(QStringLiteral("CLASS_CAPTION"));
    cmb_Estimate->SetName(QStringLiteral("cmb_Estimate"));
    cmb_Estimate->SetRefName(QStringLiteral("ESTIMATE"));
    cmb_Estimate->SetRefParams(QStringLiteral("ESTIMATES"));
    cmb_Estimate->OnChange = [this](TComponent*) { cmb_EstimateChange(); };
    const std::pair<QWidget*, const char*> bound[] = {
        {dbe_DocNumber, "DOC_NUMBER"},
        {dbe_DocDate, "DOC_DATE"},
        {cmb_OperType, "OPERTYPE_ID"},
        {cmb_Estimate, "ESTIMATE_ID"},
        {ed_Sum, "AMOUNT"},
        {Ui::TExDocDocForm::m_Description, "DESCRIPTION"},
        {m_Remark, "REMARK"}};
    // The cast picks the binding by the widget's real type. A widget of a fourth kind added to the
    // table would match no branch and stay unbound, so it needs a branch of its own.
    for (const auto& [widget, field] : bound) {
        if (auto* edit = qobject_cast<TQvDBEdit*>(widget)) {
            edit->SetDataSource(ds_Doc);
            edit->SetDataField(QString::fromLatin1(field));
        } else if (auto* reference = qobject_cast<TDBReferenceEdit*>(widget)) {
            reference->SetDataSource(ds_Doc);
            reference->SetDataField(QString::fromLatin1(field));
        } else if (auto* date = qobject_cast<TNDBDateEdit*>(widget)) {
            date->SetDataSource(ds_Doc);
            date->SetDataField(QString::fromLatin1(field));
        }
    }

    str_Doc->SetIndexFields(QStringLiteral("ID"));
    for (const char* name : {"ID", "VERSION", "OPERTYPE_ID"})
        str_Doc->FieldData().Add(QString::fromLatin1(name), dtLong);
    // Text sizes are given twice, here for the store and below for the dataset field: 20 for
    // DOC_NUMBER, 255 for DESCRIPTION and REMARK. Change them together.
    str_Doc->FieldData().Add(QStringLiteral("DOC_NUMBER"), dtString, 20);
    str_Doc->FieldData().Add(QStringLiteral("DOC_DATE"), dtDateTime);
    str_Doc->FieldData().Add(QStringLiteral("ESTIMATE_ID"), dtLong);
    str_Doc->FieldData().Add(QStringLiteral("AMOUNT"), dtCurrency);
    str_Doc->FieldData().Add(QStringLiteral("DESCRIPTION"), dtString, 255);
    str_Doc->FieldData().Add(QStringLiteral("REMARK"), dtString, 255);
    str_Doc->FieldData().Add(QStringLiteral("CARRY_STATUS"), dtLong);
    // Returns the field so that further settings can be chained to the call. The text is UTF-8,
    // hence fromUtf8 and not fromLatin1 as for the field names.
    const auto label = [](TField* field, const char* text, bool required = false) {
        field->SetDisplayLabel(QString::fromUtf8(text));
        field->SetRequired(required);
        return field;
    };
    label(cds_Doc_->AddField<TStringField>(QStringLiteral("DESCRIPTION")), "Основание")
        ->SetSize(255);
    label(cds_Doc_->AddField<TLargeintField>(QStringLiteral("OPERTYPE_ID")), "Тип операции");
    label(cds_Doc_->AddField<TLargeintField>(QStringLiteral("ESTIMATE_ID")), "Бланк расходов", true)
        ->OnChange = [this](TField*) { cds_Doc_ESTIMATE_IDChange(); };
    cds_Doc_->AddField<TLargeintField>(QStringLiteral("ID"));
    cds_Doc_->AddField<TLargeintField>(QStringLiteral("VERSION"));
    label(cds_Doc_->AddField<TStringField>(QStringLiteral("DOC_NUMBER")), "Номер", true)
        ->SetSize(20);
    label(cds_Doc_->AddField<TDateTimeField>(QStringLiteral("DOC_DATE")), "Дата", true);
    // Read-only for the user; CalcAmount lifts the flag for the moment of its own write.
    label(cds_Doc_->AddField<TCurrencyField>(QStringLiteral("AMOUNT")), "Сумма")->SetReadOnly(true);
    label(cds_Doc_->AddField<TStringField>(QStringLiteral("REMARK")), "Комментарий")->SetSize(255);

    ExchangeStore->SetName(QStringLiteral("ExchangeStore"));
    // A line is identified by document and line number, which is why LoadXml gives each inserted
    // or copied line a new LINE_NUMBER. AddIndexDefs adds a second key over the recipient and the
    // codes.
    ExchangeStore->SetIndexFields(QStringLiteral("EXDOC_ID;LINE_NUMBER"));
    for (const char* name : {"EXDOC_ID", "LINE_NUMBER", "BUDGET_ID", "RECIPIENT_ID"})
        ExchangeStore->FieldData().Add(QString::fromLatin1(name), dtLong);
    for (const char* name : kAmounts)
        ExchangeStore->FieldData().Add(QString::fromLatin1(name), dtCurrency);
    ExchangeStore->FieldData().Add(QStringLiteral("ESTIMATE_ID"), dtLong);
    cdsExchange->SetName(QStringLiteral("cdsExchange"));
    for (const char* name : {"EXDOC_ID", "LINE_NUMBER", "BUDGET_ID", "RECIPIENT_ID"})
        cdsExchange->AddField<TLargeintField>(QString::fromLatin1(name));
    // Indexes 0 to 3 are captioned as quarters 1 to 4, index 4 as the year's sum.
    for (int q = 0; q < 5; ++q) {
        auto* field = cdsExchange->AddField<TCurrencyField>(QString::fromLatin1(kAmounts[q]));
        field->SetDisplayLabel(q < 4 ? QStringLiteral("%1 кв.").arg(q + 1)
                                     : QStringLiteral("Сумма год"));
        field->SetDisplayFormat(QStringLiteral(",0.00"));
    }
    cdsExchange->AddField<TLargeintField>(QStringLiteral("ESTIMATE_ID"));
    cdsExchange->SetDataStore(ExchangeStore);
    fr_Exchange->DataSource->SetDataSet(cdsExchange);

    LineInfoAction->SetName(QStringLiteral("LineInfoAction"));
    LineInfoAction->SetCaption(QStringLiteral("Информация о строке"));
    LineInfoAction->SetActionList(ActionList());
    LineInfoAction->OnExecute = [this](TComponent*) { LineInfoActionExecute(); };
    MemOrderAction->SetVisible(true);

    actSpawnLimDoc->SetName(QStringLiteral("actSpawnLimDoc"));
    actSpawnLimDoc->SetCaption(ExDocSpawn::LimDocCaption());
    actSpawnLimDoc->SetHint(actSpawnLimDoc->Caption());
    actSpawnLimDoc->SetImageIndex(13);
    actSpawnUpperDoc->SetName(QStringLiteral("actSpawnUpperDoc"));
    actSpawnUpperDoc->SetCaption(ExDocSpawn::UpperCaption());
    actSpawnUpperDoc->SetHint(actSpawnUpperDoc->Caption());
    actSpawnUpperDoc->SetImageIndex(8);
    actSpawnLimDoc->OnExecute = [this](TComponent*) { actSpawnLimDocExecute(); };
    actSpawnUpperDoc->OnExecute = [this](TComponent*) { actSpawnUpperDocExecute(); };
    for (TAction* action : {actSpawnLimDoc, actSpawnUpperDoc}) {
        action->SetActionList(ActionList());
        action->OnUpdate = [this](TComponent* sender) { actSpawnDocUpdate(sender); };
        // The buttons follow the actions; the class decides what shows.
        action->SetVisible(false);
    }
    pmSpawnDocs->SetName(QStringLiteral("pmSpawnDocs"));
    auto* spawnItem = new TMenuItem(pmSpawnDocs);
    spawnItem->SetAction(actSpawnLimDoc);
    spawnItem->SetDefault(true);
    pmSpawnDocs->Items()->Add(spawnItem);
    new TButtonActionLink(actSpawnLimDoc, fr_Exchange->btn_User1);
    fr_Exchange->btn_User1->setPopupMode(QToolButton::MenuButtonPopup);
    fr_Exchange->btn_User1->setMenu(pmSpawnDocs->CreateQMenu(fr_Exchange->btn_User1));
    new TButtonActionLink(actSpawnUpperDoc, fr_Exchange->btn_User2);

    // Each line action first needs the document's estimate.
    for (TAction* action :
         {fr_Exchange->NewAction, fr_Exchange->NewCopyAction, fr_Exchange->EditAction}) {
        // The frame's own handler is copied before it is replaced, and the lambda keeps the copy.
        // Reading action->OnExecute inside the lambda instead would make it call itself without
        // end.
        TNotifyEvent run = action->OnExecute;
        action->OnExecute = [this, run](TComponent* sender) {
            Client_utils::RequireField(cmb_Estimate, true);
            run(sender);
        };
    }
    fr_Exchange->PopupMenu->OnPopup = [this](TComponent*) { fr_ExchangePopupMenuPopup(); };
    OnShow = [this](TComponent*) { FormShow(); };
    // The total is the form's to write, whatever the mode.
    OnEnableElement = [this](TComponent*, QWidget* element, bool& enabled) {
        if (element == ed_Sum)
            enabled = false;
    };
}

void TExDocDocForm::FormCreate()
{
    TStdDocDBForm::FormCreate();
    auto* item = new TMenuItem(fr_Exchange->PopupMenu);
    item->SetAction(LineInfoAction);
    TMenuItem* items = fr_Exchange->PopupMenu->Items();
    // The fifth position, or the end of a shorter menu: with 8 items it goes in at 5, with 3 items
    // at 3.
    items->Insert(qMin(5, items->Count()), item);
    LineInfoAction->SetShortCut(Quarn2ShortCuts::GetDocShowBudgInfo());
    // The profile is applied to the store and the dataset while both are closed, and to the grid
    // once they are open.
    Budget_dm::ApplyProfileToDataStoreFields(kProfile, ExchangeStore);
    Budget_dm::ApplyProfileToDataSet(kProfile, cdsExchange);
    ExchangeStore->Open();
    cdsExchange->Open();
    Budget_dm::ApplyProfileToGrid(kProfile, fr_Exchange->Grid);
    AddIndexDefs();
}

// Makes the recipient together with the profile's codes unique among the lines; a row that repeats
// a combination is refused with a message. LineKeyStoreFields builds its names from the same
// expression, and the two must stay alike: merging by another key could leave lines that this
// index refuses.
void TExDocDocForm::AddIndexDefs()
{
    ExchangeStore->IndexDefs().Add(
        Budget_dm::GetProfileFields(QStringLiteral("RECIPIENT_ID#") + kProfile,
                                    QStringLiteral(";")),
        true);
    ExchangeStore->OnIndexViolation = [](TNIndexDef*, TNIndexViolationAction&) {
        throw ENError(QStringLiteral("Введенная комбинация кодов уже присутствует в списке"), -1);
    };
}

// The key in the form GetProfileKey takes, with the whole profile as one '#' entry.
// LineKeyStoreFields gives the same key as separate store field names.
QStringList TExDocDocForm::LineKeyFields() const
{
    return {QStringLiteral("RECIPIENT_ID"), QLatin1Char('#') + kProfile};
}

QStringList TExDocDocForm::LineKeyStoreFields() const
{
    return Budget_dm::GetProfileFields(QStringLiteral("RECIPIENT_ID#") + kProfile,
                                       QStringLiteral(";"))
        .split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void TExDocDocForm::Init(const QString& Name, IClientObject* Obj, int ClassNum,
                         const QString& Params, const QString& FrameParams)
{
    TStdDocDBForm::Init(Name, Obj, ClassNum, Params);
    fr_Exchange->Init(FrameParams, Obj, QStringLiteral("ID"), QStringLiteral("VERSION"));
    fr_Exchange->OnAfterAddRow = [this](Tfr_List*) { CalcAmount(); };
    fr_Exchange->OnAfterUpdateRow = [this](Tfr_List*) { CalcAmount(); };
    fr_Exchange->OnAfterDeleteRow = [this](Tfr_List*) { CalcAmount(); };
    // Only classes 105 and 107 change the list set in the constructor: with both spawn parameters
    // off UPPER70N is added, with either one on the list stays plain ESTIMATES.
    if (ClassNum == 105 || ClassNum == 107)
        cmb_Estimate->SetRefParams(SpawnParam("budgdistrib.spawn_upper_doc") ||
                                           SpawnParam("budgdistrib.spawn_down_doc")
                                       ? QStringLiteral("ESTIMATES")
                                       : QStringLiteral("ESTIMATES,UPPER70N"));
}

// Empty when the field is missing or the dataset is closed, so it can be called before a document
// is loaded. Callers take empty as no estimate chosen.
QString TExDocDocForm::EstimateText() const
{
    const TField* field = cds_Doc_->FindField(QStringLiteral("ESTIMATE_ID"));
    return field && cds_Doc_->Active() ? field->AsString() : QString();
}

void TExDocDocForm::XMLToForm(const IXMLDOMElement& Element)
{
    // While the counter is above zero cds_Doc_ESTIMATE_IDChange returns at once, so loading a
    // header does not ask what to do with the lines. It is a counter so that nested raises unwind
    // correctly, and the guard lowers it on an exception too.
    ++FChangingEstimate;
    const auto done = qScopeGuard([this] { --FChangingEstimate; });
    IXMLDOMElement element = Element;
    const bool insert =
        Utils::GetStrAttr(element, QStringLiteral("DocAction")) == QLatin1String("Insert");
    if (insert)
        for (int q = 0; q < 4; ++q)
            element.setAttribute(QString::fromLatin1(kAmounts[q]), QStringLiteral("0"));
    // For an insert the parent is taken as the list, which makes the given element itself one of
    // its rows; otherwise the lines are looked for under EXCHANGE.
    IXMLDOMElement lines = insert ? IXMLDOMElement(element.parentNode())
                                  : FirstDescendant(element, QStringLiteral("EXCHANGE"));
    // The lines first: rows the store refuses leave the document as it was.
    const bool hadLine = cdsExchange->Active() && cdsExchange->RecordCount() > 0;
    // The index values are kept, not the row number, since after the reload the same line may
    // stand at another position or be gone.
    const Variant current = hadLine ? cdsExchange->GetIndexValues() : Variant::Null();
    if (lines)
        ExchangeStore->PutXMLData(lines);
    TStdDocDBForm::XMLToForm(element);
    // A document without a line list must not keep the lines of the one shown before. They go only
    // after the header has been taken, so a failure there does not lose them.
    if (!lines)
        ExchangeStore->Clear();
    // Back to the line the user stood on, when the reload still has it.
    if (!hadLine || !cdsExchange->LocateIndexValues(current))
        cdsExchange->First();
    // The presence of the attribute decides; its value is not read, so READONLY="0" locks as well.
    FLockControls = element.hasAttribute(QStringLiteral("READONLY"));
    const int classNum = ClassNum();
    const bool spawnClass = classNum == 14 || classNum == 15 || classNum == 105 || classNum == 107;
    fr_Exchange->UserSeparator->setVisible(spawnClass);
    actSpawnLimDoc->SetVisible(spawnClass);
    // Classes 14 and 15 always show the upper spawn, 105 and 107 only when the parameter is on.
    // For other classes the action keeps the invisible state from the constructor.
    if (classNum == 14 || classNum == 15)
        actSpawnUpperDoc->SetVisible(true);
    else if (classNum == 105 || classNum == 107)
        actSpawnUpperDoc->SetVisible(SpawnParam("budgdistrib.spawn_upper_doc"));
    // Called directly so that both actions match the new number of lines at once, without waiting
    // for their next OnUpdate.
    actSpawnDocUpdate(actSpawnLimDoc);
    actSpawnDocUpdate(actSpawnUpperDoc);
    // From here on the loaded estimate is the one a cancelled change goes back to.
    FOldEstimateID = EstimateText();
}

void TExDocDocForm::FormToXML(IXMLDOMElement& Element)
{
    TStdDocDBForm::FormToXML(Element);
    // The window may get back the element it was given: one EXCHANGE child only.
    for (const IXMLDOMElement& child : Element.childElements())
        if (child.tagName() == QLatin1String("EXCHANGE"))
            Element.removeChild(child);
    IXMLDOMElement exchange =
        Element.appendChild(Element.ownerDocument().createElement(QStringLiteral("EXCHANGE")));
    ExchangeStore->GetXMLData(exchange, QStringLiteral("EXCHANGE"));
}

// Prepares the XML of a line before its editor opens; FormShow connects it to the frame's
// OnPrepareEditorXml. It hands down what the line itself does not know: the lock, the document
// class and the estimate.
void TExDocDocForm::LoadXml(IXMLDOMElement& Element)
{
    if (FLockControls)
        Element.setAttribute(QStringLiteral("READONLY"), QStringLiteral("1"));
    Element.setAttribute(QStringLiteral("ClassNum"), QString::number(ClassNum()));
    const QString estimate = EstimateText();
    // An estimate the line already has wins; the header's only fills a gap.
    if (Utils::GetStrAttr(Element, QStringLiteral("ESTIMATE_ID")).isEmpty())
        Element.setAttribute(QStringLiteral("ESTIMATE_ID"), estimate);
    const QString docAction = Utils::GetStrAttr(Element, QStringLiteral("DocAction"));
    // Defaults for a new line only. The estimate's organisation becomes both owner and recipient,
    // and a result of 0 or less writes neither. A copied line keeps the values it was copied with.
    if (docAction == QLatin1String("Insert") && !estimate.isEmpty()) {
        const qint64 id = StrToInt64Def(estimate, 0);
        const qint64 org = ExpenseDM->GetEstimateOrg(id);
        if (org > 0) {
            Element.setAttribute(QStringLiteral("ORG_ID"), QString::number(org));
            Element.setAttribute(QStringLiteral("RECIPIENT_ID"), QString::number(org));
        }
        Expense_dm::SetDefaultFinSource(Element, id);
    }
    // A copy keeps its codes but starts with zero amounts. Only attributes that are present are
    // reset; none are added.
    if (docAction == QLatin1String("InsertCopy"))
        for (const char* name : kAmounts)
            if (Element.hasAttribute(QString::fromLatin1(name)))
                Element.setAttribute(QString::fromLatin1(name), QStringLiteral("0"));
    // For a copy this replaces the number of the source line; with the old one both rows would
    // have the same EXDOC_ID and LINE_NUMBER.
    if (docAction == QLatin1String("Insert") || docAction == QLatin1String("InsertCopy"))
        Element.setAttribute(QStringLiteral("LINE_NUMBER"), QString::number(Utils::Gen_ID()));
}

void TExDocDocForm::CalcAmount()
{
    // One pass over the store: the total is the sum of the lines' yearly amounts.
    const int year = ExchangeStore->GetFieldIndex(QStringLiteral("YEAR_AMT"));
    Currency sum;
    for (int i = 0; i < ExchangeStore->GetRecordCount(); ++i)
        sum += ExchangeStore->GetAsCurrency(year, i);
    TField* amount = cds_Doc_->FieldByName(QStringLiteral("AMOUNT"));
    // An unchanged total is not written, so the dataset is not put into edit mode for nothing. A
    // null amount is always written, even for a sum of 0: a document without lines gets 0, not an
    // empty field.
    if (!amount->IsNull() && amount->AsCurrency() == sum)
        return;
    // The field is read-only for the user; the total is the form's to write.
    cds_Doc_->Edit();
    amount->SetReadOnly(false);
    // Restores the read-only state on every way out, also when the write throws.
    const auto relock = qScopeGuard([amount] { amount->SetReadOnly(true); });
    amount->SetAsCurrency(sum);
}

// Adds the row's amounts to the line with the same key, or takes the row in as a new line when
// there is none. A line with 100 in Q1_AMT that meets a row with 50 ends at 150, and the other
// four amounts are added in the same way.
void TExDocDocForm::SyncronizeLines(const IXMLDOMElement& Row)
{
    // Every amount is checked before anything is written.
    Currency amounts[5];
    for (int q = 0; q < 5; ++q) {
        const QString text = Utils::GetAttrValue(Row, QString::fromLatin1(kAmounts[q])).trimmed();
        // An empty or missing amount passes and counts as zero; text that is no number stops the
        // whole row.
        if (!text.isEmpty() && !TryStrToCurr(text, amounts[q]))
            throw ENError(QStringLiteral("Неверная сумма строки: \"%1\"").arg(text), -1);
    }
    TStringList pairs;
    // A code missing from the row enters the key as "0", so a row without a code matches a line
    // where that code is 0.
    Budget_dm::GetProfileKey(LineKeyFields(), Row, &pairs, QStringLiteral("0"));
    int record = -1;
    if (!Budget_dm::LocateByKey(ExchangeStore, pairs, record)) {
        ExchangeStore->AddXMLRow(Row, true);
        return;
    }
    for (int q = 0; q < 5; ++q) {
        const int field = ExchangeStore->GetFieldIndex(QString::fromLatin1(kAmounts[q]));
        ExchangeStore->SetValue(field, record,
                                Variant(ExchangeStore->GetAsCurrency(field, record) + amounts[q]));
    }
}

namespace {

// An empty store with the fields of Store, for working out rows apart from it.
void DefineLike(const TNDataStore& Store, TNDataStore& Scratch)
{
    // The definitions are read from Store at run time, so fields the profile brought are included.
    // Index definitions are not copied: rows in Scratch may share a line key until MergeEqualLines
    // joins them.
    for (int f = 0; f < Store.FieldCount(); ++f) {
        const TNFieldDataItem& item = Store.FieldData().Items(f);
        Scratch.FieldData().Add(item.Name(), item.DataType(), item.Size(), item.Scale(),
                                item.Precision());
    }
    Scratch.Open();
}

// The rows of a store for the blank's rules, one after another: the names are
// found once, and a write of the text a cell holds writes nothing.
class TLineCells : public TAbstractValueAccessor
{
public:
    // Only a reference is kept, so the store must outlive this object, and its fields must not
    // change once names have been looked up.
    explicit TLineCells(TNDataStore& Store) : FStore(Store) {}
    // Selects the row that the calls below read and write; it must come before work on each row.
    void MoveTo(int Record) { FRecord = Record; }
    Variant GetValue(const QString& FieldName) override
    {
        const int field = Field(FieldName);
        return field < 0 ? Variant::Null() : FStore.GetValue(field, FRecord);
    }
    QString GetAsString(const QString& FieldName) override
    {
        const int field = Field(FieldName);
        return field < 0 ? QString(QLatin1String("")) : FStore.GetAsString(field, FRecord);
    }
    // A field the store lacks is ignored.
    void SetAsString(const QString& FieldName, const QString& Value) override
    {
        const int field = Field(FieldName);
        // Besides saving work, skipping an equal write keeps the column shared with the store the
        // rows were copied from.
        if (field >= 0 && FStore.GetAsString(field, FRecord) != Value)
            FStore.SetAsString(field, FRecord, Value);
    }

private:
    int Field(const QString& Name)
    {
        // A plain search through the names asked for so far. A name the store lacks is remembered
        // too, with its negative index, so it is not looked up again for each row.
        for (const auto& [name, field] : FFields)
            if (name == Name)
                return field;
        FFields.emplace_back(Name, FStore.GetFieldIndex(Name));
        return FFields.back().second;
    }

    TNDataStore& FStore;
    int FRecord = 0;
    std::vector<std::pair<QString, int>> FFields;
};

// A line-key value as LineKey normalises it, appended to Out.
void AppendKeyValue(const TNDataStore& Lines, int Field, int Record, QString& Out)
{
    switch (Lines.FieldData().Items(Field).DataType()) {
    case dtString:
        LineKey::AppendNormalized(Lines.GetStoredText(Field, Record), Out);
        return;
    case dtLong: {
        qint64 number = 0;
        // A number that is not there goes into the key as 0, so a line without a code and a line
        // with code 0 are equal.
        if (!Lines.GetStoredNumber(Field, Record, number)) {
            Out += u'0';
            return;
        }
        // Enough for any qint64: the longest, -9223372036854775808, has 20 characters, so the
        // error result of to_chars needs no test.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        Out += QLatin1StringView(digits, end - digits);   // an integer's text is its normal form
        return;
    }
    default:
        LineKey::AppendNormalized(Lines.GetAsString(Field, Record), Out);
    }
}

} // namespace

// Joins lines that have the same key into the earliest of them and deletes the rest. It works on
// the store passed in; ControlLinesByBlank gives it the scratch copy, so the document's own lines
// are not touched here.
void TExDocDocForm::MergeEqualLines(TNDataStore& Lines) const
{
    std::vector<int> key;
    for (const QString& name : LineKeyStoreFields())
        key.push_back(Lines.GetFieldIndex(name));
    int amounts[5];
    for (int q = 0; q < 5; ++q)
        amounts[q] = Lines.GetFieldIndex(QString::fromLatin1(kAmounts[q]));
    // Two lines meet when their key values do by the line-key rule (LocateByKey's).
    // Every line's values, normalised and each led by its length, go into one
    // text; lines are sorted by the hash of theirs, so only lines of one hash
    // are compared.
    const int count = Lines.GetRecordCount();
    QString texts;
    // Line r takes the span from starts[r] to starts[r + 1], and the extra last entry closes the
    // last line. Texts of 5 and 7 characters give 0, 5, 12.
    std::vector<qsizetype> starts(size_t(count) + 1, 0);
    std::vector<std::pair<size_t, int>> hashes(static_cast<size_t>(count));
    QString part;
    for (int r = 0; r < count; ++r) {
        for (const int field : key) {
            // One buffer serves all values; it has to be emptied each time because AppendKeyValue
            // adds to what is there.
            part.resize(0);
            AppendKeyValue(Lines, field, r, part);
            // The length keeps neighbouring values apart: without it the pairs "1","23" and
            // "12","3" would both read 123 and two different lines would be merged.
            texts += QChar(char16_t(part.size()));
            texts += part;
        }
        starts[size_t(r) + 1] = texts.size();
    }
    // Gives a view into texts, not a copy. It is used only after the loop above has finished, as
    // further appending could move the buffer and leave the view dangling.
    const auto text = [&](int r) {
        return QStringView(texts).mid(starts[size_t(r)], starts[size_t(r) + 1] - starts[size_t(r)]);
    };
    for (int r = 0; r < count; ++r)
        hashes[size_t(r)] = {qHash(text(r)), r};
    // Pairs are ordered by hash, then by row number, so within one hash the earliest line comes
    // first and is the one that stays.
    std::sort(hashes.begin(), hashes.end());
    // The first line of each key takes the amounts of the later ones.
    std::vector<int> merged;
    std::vector<int> heads;
    // Each pass handles one run of equal hashes, from i up to end, and then jumps to the next run.
    for (size_t i = 0; i < hashes.size();) {
        size_t end = i + 1;
        while (end < hashes.size() && hashes[end].first == hashes[i].first)
            ++end;
        heads.clear();
        for (size_t k = i; k < end; ++k) {
            const int r = hashes[k].second;
            // Different keys can have the same hash, so the texts decide. If rows 2, 5 and 9 share
            // a hash but only 2 and 9 have the same text, 2 and 5 become heads and 9 is added to
            // 2.
            const auto head = std::find_if(heads.begin(), heads.end(),
                                           [&](int h) { return text(h) == text(r); });
            if (head == heads.end()) {
                heads.push_back(r);
                continue;
            }
            // Row r is only noted for deletion here. Removing it at once would shift the rows
            // behind it, and the row numbers in hashes and heads would no longer be right.
            for (const int amount : amounts)
                Lines.SetAsCurrency(amount, *head,
                                    Lines.GetAsCurrency(amount, *head) + Lines.GetAsCurrency(amount, r));
            merged.push_back(r);
        }
        i = end;
    }
    Lines.DeleteRows(std::move(merged));
}

// Fits all lines to the blank of the chosen estimate. The estimate is loaded and the rules applied
// before ExchangeStore is written, so an exception on the way leaves it unchanged;
// cds_Doc_ESTIMATE_IDChange counts on that when it restores the old estimate.
void TExDocDocForm::ControlLinesByBlank()
{
    const QString estimate = EstimateText();
    const IXMLDOMElement estimateElement =
        PlanDoc_Utils::LoadEstimate(StrToInt64Def(estimate, 0), Currency(-1));
    TBlank blank;
    blank.XmlToTree(FirstDescendant(estimateElement, QStringLiteral("ESTBLANK")));

    // The lines are worked out in a copy that shares the store's columns until
    // it writes them, so a failure leaves the document's lines as they were.
    TNDataStore lines;
    DefineLike(*ExchangeStore, lines);
    ExchangeStore->CopyInTo(&lines);
    const int estimateField = lines.GetFieldIndex(QStringLiteral("ESTIMATE_ID"));
    // In classes 14 and 105 each line carries the estimate itself and has to follow the header; in
    // other classes this field stays as it is.
    if ((ClassNum() == 14 || ClassNum() == 105) && estimateField >= 0)
        for (int r = 0; r < lines.GetRecordCount(); ++r)
            lines.SetAsString(estimateField, r, estimate);
    // A blank without rules forces and merges nothing, and there would be no first rule to fall
    // back on. The lines are still written back, with the new estimate where it was set.
    if (blank.Rules()->Count() > 0) {
        // Each line onto the rule that accepts it; the first top-level rule
        // only for a line no rule accepts.
        TAcceptingRuleIndex accepting(blank.Rules());
        TLineCells line(lines);
        for (int r = 0; r < lines.GetRecordCount(); ++r) {
            line.MoveTo(r);
            const TRule* rule = accepting.Find(&line);
            (rule ? rule : blank.Rules()->GetRule(0))->ForceRow(&line);
        }
        // Forcing may give two different lines the same codes. They must be merged before
        // PutRowsOf, where the unique key from AddIndexDefs would refuse the second one.
        MergeEqualLines(lines);
    }
    // One step, through the unique index once: the grid hears of it once.
    ExchangeStore->PutRowsOf(lines);
}

void TExDocDocForm::cds_Doc_ESTIMATE_IDChange()
{
    // The field is being set by XMLToForm or by the restore step below, not by the user.
    if (FChangingEstimate > 0)
        return;
    const QString estimate = EstimateText();
    // Without lines there is nothing to fit, and a return to the remembered estimate changes
    // nothing; in both cases the value is only noted.
    if (ExchangeStore->GetRecordCount() == 0 || estimate == FOldEstimateID) {
        FOldEstimateID = estimate;
        return;
    }
    // The number beside each caption is the result tested below: 6 fits the lines to the blank, 1
    // clears them, 2 cancels the change.
    const int result = TfrmMsgDlg::ShowDlg(
        QStringLiteral("Бланк расходов изменился. При контроле шаблона бланка расходов "
                       "строки с одинаковой классификацией будут объединены."),
        QStringLiteral("Изменение бланка расходов"), mtWarning,
        {{QStringLiteral("Контроль шаблона бланка расходов в строках"), 6},
         {QStringLiteral("Очистить строки"), 1},
         {QStringLiteral("Отмена"), 2}});
    // Writes the old estimate back with the counter raised; otherwise this write would call the
    // handler again and the user would be asked a second time.
    const auto restore = [this] {
        ++FChangingEstimate;
        const auto done = qScopeGuard([this] { --FChangingEstimate; });
        cds_Doc_->FieldByName(QStringLiteral("ESTIMATE_ID"))->SetAsString(FOldEstimateID);
    };
    if (result == 2) {
        restore();
        Abort();
    }
    if (result == 1) {
        ExchangeStore->Clear();
        CalcAmount();
    } else if (result == 6) {
        try {
            // If fitting fails, the header goes back to the old estimate, which the unchanged
            // lines still belong to, and the error is passed on to the user.
            ControlLinesByBlank();
        } catch (...) {
            restore();
            throw;
        }
        CalcAmount();
    }
    // Reached only when the new estimate stands; a cancel or a failure has left before this line.
    FOldEstimateID = estimate;
}

void TExDocDocForm::cmb_EstimateChange()
{
    const QString estimate = EstimateText();
    const Variant kind =
        estimate.isEmpty()
            ? Variant::Null()
            : ExpenseDM->cds_Estimate_()->Lookup(QStringLiteral("ID"),
                                                 Variant(StrToInt64Def(estimate, 0)),
                                                 QStringLiteral("lkEstKindCaption"));
    // Built each time from FOriginCaption, not from the current title, so that the suffixes of
    // earlier estimates do not pile up. Without an estimate or a kind caption the plain title
    // returns.
    setWindowTitle(VarIsNull(kind) || VarToStr(kind).isEmpty()
                       ? FOriginCaption
                       : FOriginCaption + QStringLiteral(" (тип бланков расходов - ") +
                             VarToStr(kind) + QLatin1Char(')'));
}

void TExDocDocForm::FormShow()
{
    // Has to be taken before cmb_EstimateChange below, which builds the title from it.
    FOriginCaption = windowTitle();
    if (FLockControls) {
        SetCurMode(dmView);
        fr_Exchange->NewAction->SetEnabled(false);
        fr_Exchange->NewCopyAction->SetEnabled(false);
    }
    fr_Exchange->OnPrepareEditorXml = [this](Tfr_List*, IXMLDOMElement& element) {
        LoadXml(element);
    };
    cmb_EstimateChange();
    // Asked for new documents only, so showing a stored one does not touch its estimate.
    if (IsNew())
        Expbudget_utils::AutoSetIfOne(cmb_Estimate, false);
}

void TExDocDocForm::SetCurMode(int Mode)
{
    // A read-only document stays in the view mode for the window's life.
    if (FLockControls)
        Mode = dmView;
    TStdDocDBForm::SetCurMode(Mode);
    // Limited edit applies to edit mode only, so the flag is cleared on each change of mode and
    // worked out again when needed.
    FLimitedEdit = false;
    if (Mode == dmEdit) {
        FLimitedEdit = LimitedEdit();
        SwitchElements(!FLimitedEdit);
        // Comes after SwitchElements, which has just switched the elements off; the remark is then
        // opened again as an exception. In the reverse order it would be locked with the rest.
        if (FLimitedEdit) {
            GenNumberAction->SetEnabled(false);
            m_Remark->setEnabled(true);
            m_Remark->SetReadOnly(false);
        }
    }
    // The lines follow the header: view mode and limited edit leave them as they are.
    AfterEnabledChange(!FLimitedEdit && Mode != dmView);
}

void TExDocDocForm::AfterEnabledChange(bool Value)
{
    TStdDocDBForm::AfterEnabledChange(Value);
    fr_Exchange->SetReadOnly(!Value);
    // Stays read-only even when Value is true, because the total comes from CalcAmount and not
    // from typing.
    ed_Sum->SetReadOnly(true);
}

void TExDocDocForm::NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data,
                                uint16_t& Processed)
{
    TStdDocDBForm::NotifyEvent(Sender, EventCode, Data, Processed);
    // The frame gets the event whatever the base has put into Processed, and both write to the
    // same variable.
    fr_Exchange->NotifyEvent(Sender, EventCode, Data, Processed);
}

void TExDocDocForm::fr_ExchangePopupMenuPopup()
{
    // The state of EditAction may be out of date when the menu opens, so it is refreshed before
    // being copied: line information is offered just when the line can be edited.
    fr_Exchange->EditAction->Update();
    LineInfoAction->SetEnabled(fr_Exchange->EditAction->Enabled());
}

void TExDocDocForm::GetCodeText(TField* Sender, QString& Text, bool DisplayText)
{
    Text = Budgetcodeutils::FormatCodeFieldEx(Sender, DisplayText, QLatin1Char('0'));
}

void TExDocDocForm::LineInfoActionExecute()
{
    // Values still in the controls are applied first, as the key below is read from the datasets.
    Client_utils::ApplyAllDBControls(this);
    TStringList key;
    // The key comes as comma text of NAME=value pairs, with "0" for a missing code. The estimate
    // and the recipient are added in the same form, and the whole list goes on as one comma text.
    key.SetCommaText(Budget_dm::GetProfileKey({QLatin1Char('#') + kProfile}, cdsExchange, nullptr,
                                              QStringLiteral("0")));
    key.Add(QStringLiteral("ESTIMATE_ID=") + EstimateText());
    key.Add(QStringLiteral("RECIPIENT_ID=") +
            cdsExchange->FieldByName(QStringLiteral("RECIPIENT_ID"))->AsString());
    Expbudget_utils::ShowExpBudgetLineInfo(key.CommaText());
}

// Follows the same rule as EstimateText for any header field: empty text when the field is missing
// or the dataset is closed.
QString TExDocDocForm::HeaderText(const char* Field) const
{
    const TField* field = cds_Doc_->FindField(QString::fromLatin1(Field));
    return field && cds_Doc_->Active() ? field->AsString() : QString();
}

void TExDocDocForm::ApplyBeforeSpawn()
{
    // The server spawns from the stored document: it is brought up to date first.
    ApplyAction()->Execute();
}

void TExDocDocForm::SpawnDocument(const QString& Action, int SpawnClass)
{
    // Has to come before the request is built: HeaderText then reads ID and VERSION as the save
    // left them, not as they were before it.
    ApplyBeforeSpawn();
    const IXMLDOMElement request = ExDocSpawn::DocumentRequest(
        DocElementName(), HeaderText("ID"), HeaderText("VERSION"), Action, ClassNum(), SpawnClass,
        ExDocSpawn::TAttrOrder::Editor);
    Docprocessing::ExecDocumentXML(this, request, GetObj(), 0);
}

void TExDocDocForm::actSpawnLimDocExecute() { SpawnDocument(QStringLiteral("spawn_limdoc"), 0); }

void TExDocDocForm::actSpawnUpperDocExecute()
{
    // The same order as in SpawnDocument, for the same reason. UpperRequest takes a list of ID and
    // VERSION pairs, and here the list holds just this document.
    ApplyBeforeSpawn();
    const IXMLDOMElement request =
        ExDocSpawn::UpperRequest(ClassNum(), {{HeaderText("ID"), HeaderText("VERSION")}});
    Docprocessing::ExecDocumentXML(this, request, GetObj(), 0);
}

// Both spawn actions need at least one line. Sender is the action to switch, so OnUpdate and the
// direct calls in XMLToForm share this method.
void TExDocDocForm::actSpawnDocUpdate(TComponent* Sender)
{
    EnableSender(Sender, ExchangeStore->GetRecordCount() > 0);
}
