/*
 * Builds and runs a list form over EXDOC records, which are keyed by document ID and line number.
 * The constructor prepares the store, the dataset fields, the grid columns and the spawn actions,
 * and FormCreate then fits the first three to the budget code profile. When the list is queried,
 * SetDataStoreParams hands this form's own filter values to the store; the records reach the grid
 * through cds, with cdsCalcFields filling the computed fields. The spawn actions work on the
 * selected rows, or on the current record when nothing is selected, and send either one request
 * for the whole set or one request per row.
 */
#include "documents/ExDocList_Form.h"

#include "Brondal/GridUtils.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Servintf.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Docutils.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Veskar/ClientParams.h"
#include "Veskar/Docprocessing.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/SysDM.h"
#include "controls/Menus.h"
#include "documents/ExDocSpawn.h"
#include "reference/PlanDoc_Utils.h"
#include "rtl/DateTime.h"
#include "rtl/SysUtils.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <set>

namespace {

// Dataset, store fields, grid columns and query parameters all get this same profile in
// FormCreate; giving one of them another profile would let the code fields drift apart.
const QString kProfile = QStringLiteral("EXPENSE_KBK");

// Describes both record fields and query parameters. Size is 0 wherever no length is given, which
// includes the string parameters.
struct TStoreField {
    const char* Name;
    TNDataType Type;
    int Size;
};

// The data fields added to cds in BuildFields go by these names, so a field renamed or added here
// needs the matching change there. LINE_NUMBER stands last but is half of the record key.
const TStoreField kStoreFields[] = {
    {"ID", dtLong, 0},           {"VERSION", dtLong, 0},          {"DOCUMENT_ID", dtLong, 0},
    {"DOCUMENTCLASS_ID", dtLong, 0}, {"DISPSTATUS_ID", dtLong, 0}, {"OPERTYPE_ID", dtLong, 0},
    {"BUDGET_ID", dtLong, 0},    {"DOC_NUMBER", dtString, 20},    {"DOC_DATE", dtDateTime, 0},
    {"ESTIMATE_ID", dtLong, 0},  {"AMOUNT", dtCurrency, 0},       {"DESCRIPTION", dtString, 255},
    {"KI_CODE", dtString, 100},  {"KDI_CODE", dtString, 15},      {"REMARK", dtString, 255},
    {"PARENT_ID", dtLong, 0},    {"COUNTERAGENT_ID", dtLong, 0},  {"DIRECTION_NUMBER", dtString, 15},
    {"DIRECTION_DATE", dtDateTime, 0}, {"DIRECTION_CAPTION", dtString, 4000}, {"LINE_COUNT", dtLong, 0},
    {"LINE_NUMBER", dtLong, 0},
};

// Types here follow the parameter and not the record field of the same name: ESTIMATE_ID is a
// string as a parameter but a dtLong in the records.
const TStoreField kParams[] = {
    {"BUDGET_ID", dtLong, 0},           {"DOCUMENTCLASS_ID", dtLong, 0},     {"ESTIMATE_ID", dtString, 0},
    {"OPERTYPE_ID", dtLong, 0},         {"DATE_FROM", dtDateTime, 0},        {"DATE_TO", dtDateTime, 0},
    {"DISPSTATUS_ID", dtString, 0},     {"DOCUMENTCLASS_ID_LIST", dtString, 0}, {"ESTIMATE_ID_LIST", dtString, 0},
    {"SHOW_CHILD_ESTIMATE", dtLong, 0}, {"DIRECTIONTYPE_ID_LIST", dtString, 0}, {"DIRECTION_ID_LIST", dtString, 0},
    {"VIEW_ALL", dtLong, 0},            {"ESTKIND_ID", dtLong, 0},           {"DOC_NUMBER", dtString, 0},
    {"AMOUNT_MIN", dtCurrency, 0},      {"AMOUNT_MAX", dtCurrency, 0},       {"INCLUDEROLE_ID_LIST", dtString, 0},
    {"EXCLUDEROLE_ID_LIST", dtString, 0}, {"INCLUDEROLE_ANYONE", dtLong, 0}, {"EXCLUDEROLE_ANYONE", dtLong, 0},
    {"ROLE_TERM", dtLong, 0},           {"SIGN_CNT", dtLong, 0},             {"SIGN_ONLY_VALID", dtLong, 0},
    {"SIGN_SUBJECT_LIST", dtString, 0},
};

} // namespace

// The order of the Build calls matters. BuildFields attaches cds to the store that BuildStore
// creates, and BuildColumns looks up the fields that BuildFields adds.
TExDocListForm::TExDocListForm(TComponent* owner, QWidget* parent) : TExpDocListForm(owner, parent)
{
    SetName(QStringLiteral("ExDocListForm"));
    SetCaption(QStringLiteral("Уведомления о лимитах и ассигнованиях"));
    setMinimumHeight(500);
    BuildStore();
    BuildFields();
    BuildColumns();
    BuildSpawnActions();

    auto* row = AddFilterRow();
    lblDirection = new QLabel(QStringLiteral("Расходное обязательство:"), pnl_StdListFilter);
    lblDirection->setObjectName(QStringLiteral("lblDirection"));
    edtDirection = new TReferenceEdit(this, pnl_StdListFilter);
    edtDirection->SetName(QStringLiteral("edtDirection"));
    edtDirection->SetRefName(QStringLiteral("DIRECTIONSIMPLE"));
    edtDirection->SetResultField(QStringLiteral("DESCRIPTION"));
    edtDirection->SetRefParams(QStringLiteral("MULTISELECT=1"));
    edtDirection->SetRestoreWithFilter(false);
    // The conversion goes through a member function, so the lambda only forwards; Value is passed
    // by reference and can be changed by the handler.
    edtDirection->SetOnRefToEdit([this](TCustomReferenceEdit* sender, Variant& value, bool toReference) {
        edtDirectionRefToEdit(sender, value, toReference);
    });
    lblEstKind = new QLabel(QStringLiteral("Тип бланка расходов:"), pnl_StdListFilter);
    lblEstKind->setObjectName(QStringLiteral("lblEstKind"));
    cmb_EstKind = new TReferenceEdit(this, pnl_StdListFilter);
    cmb_EstKind->SetName(QStringLiteral("cmb_EstKind"));
    cmb_EstKind->SetRefName(QStringLiteral("ESTKIND"));
    cmb_EstKind->SetRestoreWithFilter(false);
    for (QWidget* w : std::initializer_list<QWidget*>{lblDirection, edtDirection, lblEstKind, cmb_EstKind})
        row->addWidget(w);
    row->addStretch(1);
    WatchFilterControl(edtDirection);
    WatchFilterControl(cmb_EstKind);

    grp_Signatures->setEnabled(true);
    grp_Signatures->setVisible(true);
    act_HeadersMode->SetEnabled(true);
    act_HeadersMode->SetVisible(true);
}

void TExDocListForm::BuildStore()
{
    ExDocStore = new TNDataStore(this);
    ExDocStore->SetName(QStringLiteral("ExDocStore"));
    ExDocStore->SetProviderName(QStringLiteral("EXDOC"));
    // The same order is set on cds in BuildFields and is marked on the date column in
    // BuildColumns; change the three together.
    ExDocStore->SetIndexFields(QStringLiteral("DOC_DATE;ID;LINE_NUMBER"));
    // The ID alone does not identify a record, because a document with several lines can appear
    // once per line: document 7 with two lines gives the keys 7;1 and 7;2.
    ExDocStore->SetKeyFields(QStringLiteral("ID;LINE_NUMBER"));
    ExDocStore->SetPacketSize(100);
    ExDocStore->SetHeadersUtilized(true);
    for (const TStoreField& f : kStoreFields)
        ExDocStore->FieldData().Add(QString::fromLatin1(f.Name), f.Type, f.Size);
    for (const TStoreField& p : kParams)
        ExDocStore->Params().Add(QString::fromLatin1(p.Name), p.Type, p.Size);
    ExDocStore->HeadData().Add(QStringLiteral("SUM_AMOUNT"), dtCurrency);
    ExDocStore->HeadData().Add(QStringLiteral("RECORD_COUNT"), dtLong);
    // ExDocStoreGetPrimaryIndex finds this definition by the same field string, so both texts have
    // to stay identical.
    ExDocStore->IndexDefs().Add(QStringLiteral("ID;LINE_NUMBER"), false);
    ExDocStore->OnGetPrimaryIndex = [this](TNDataStore* store) { return ExDocStoreGetPrimaryIndex(store); };
}

void TExDocListForm::BuildFields()
{
    // An empty label or a size of 0 leaves the field's own default untouched. The field is
    // returned with its concrete type so that a call such as SetDisplayFormat can be chained to
    // it.
    const auto add = [](auto* field, const QString& label = QString(), int size = 0) {
        if (!label.isEmpty())
            field->SetDisplayLabel(label);
        if (size > 0)
            field->SetSize(size);
        return field;
    };
    const auto fieldName = [](const char* name) { return QString::fromLatin1(name); };
    add(cds->AddField<TStringField>(fieldName("DOC_NUMBER"), fkData, this), QStringLiteral("Номер"), 20);
    add(cds->AddField<TDateTimeField>(fieldName("DOC_DATE"), fkData, this), QStringLiteral("Дата"));
    // The three parts of the format serve positive, negative and zero amounts; the last is a
    // single space, so a zero amount shows as blank instead of 0.00.
    add(cds->AddField<TCurrencyField>(fieldName("AMOUNT"), fkData, this), QStringLiteral("Сумма"))
        ->SetDisplayFormat(QStringLiteral(",0.00;-,0.00; "));
    add(cds->AddField<TStringField>(fieldName("DESCRIPTION"), fkData, this), QStringLiteral("Основание"), 255);
    add(cds->AddField<TLargeintField>(fieldName("ID"), fkData, this));
    add(cds->AddField<TLargeintField>(fieldName("VERSION"), fkData, this), QStringLiteral("Версия"));
    for (const char* name : {"DOCUMENT_ID", "DOCUMENTCLASS_ID", "DISPSTATUS_ID", "OPERTYPE_ID", "BUDGET_ID",
                             "ESTIMATE_ID"})
        cds->AddField<TLargeintField>(fieldName(name), fkData, this);

    // A dataset of this form's own over the shared estimate store, holding just the two fields the
    // lookup needs. It stays closed here and is opened in SetDataStoreParams.
    cds_Estimate = new TNDataSet(this);
    cds_Estimate->SetName(QStringLiteral("cds_Estimate"));
    cds_Estimate->AddField<TLargeintField>(QStringLiteral("ID"));
    cds_Estimate->AddField<TStringField>(QStringLiteral("CAPTION"))->SetSize(512);
    cds_Estimate->SetDataStore(ExpenseDM->Estimate());
    // Adds a text field that shows the CAPTION of the source row whose sourceKey equals this
    // record's key. With ESTIMATE_ID 12, EstimateObo shows the caption of the estimate whose ID is
    // 12. The source dataset has to exist before the call.
    const auto lookup = [&](const char* name, const QString& label, TNDataSet* source, const char* key,
                            const char* sourceKey) {
        auto* field = add(cds->AddField<TStringField>(fieldName(name), fkLookup, this), label, 100);
        field->SetLookupDataSet(source);
        field->SetKeyFields(fieldName(key));
        field->SetLookupKeyFields(fieldName(sourceKey));
        field->SetLookupResultField(QStringLiteral("CAPTION"));
    };
    lookup("EstimateObo", QStringLiteral("Бланк расходов"), cds_Estimate, "ESTIMATE_ID", "ID");
    lookup("OperTypeObo", QStringLiteral("Тип операции"), SysDM->cds_OperType_(), "OPERTYPE_ID", "OPERTYPE_ID");
    add(cds->AddField<TStringField>(fieldName("REMARK"), fkData, this), QStringLiteral("Комментарий"), 255);
    add(cds->AddField<TLargeintField>(fieldName("PARENT_ID"), fkData, this));
    add(cds->AddField<TStringField>(fieldName("DIRECTION_NUMBER"), fkData, this), QString(), 15);
    add(cds->AddField<TDateTimeField>(fieldName("DIRECTION_DATE"), fkData, this));
    add(cds->AddField<TStringField>(fieldName("DIRECTION_CAPTION"), fkData, this), QString(), 4000);
    // Has no counterpart in the store: cdsCalcFields composes it from the three DIRECTION fields,
    // and GridGetSortField substitutes a stored field when it is sorted on.
    add(cds->AddField<TStringField>(fieldName("DirectionData"), fkCalculated, this),
        QStringLiteral("Расходное обязательство"), 300);
    add(cds->AddField<TLargeintField>(fieldName("LINE_COUNT"), fkData, this), QStringLiteral("Кол-во строк документа"));
    add(cds->AddField<TStringField>(fieldName("KI_CODE"), fkData, this), QString(), 100);
    add(cds->AddField<TStringField>(fieldName("KDI_CODE"), fkData, this), QString(), 15);
    add(cds->AddField<TLargeintField>(fieldName("COUNTERAGENT_ID"), fkData, this));
    add(cds->AddField<TLargeintField>(fieldName("LINE_NUMBER"), fkData, this));
    cds->FieldByName(QStringLiteral("DOC_DATE"))->SetAlignment(taCenter);
    // Attached only after the fields above have been added, so that the dataset already has its
    // full field set when it meets the store.
    cds->SetDataStore(ExDocStore);
    cds->SetIndexFieldNames(QStringLiteral("DOC_DATE;ID;LINE_NUMBER"));
}

void TExDocListForm::BuildColumns()
{
    Grid->SetMainIndex(QStringLiteral("ID;LINE_NUMBER"));
    Grid->SetFooterRowCount(1);
    // The order of names is the order of columns. DocStatus_Name is not added in BuildFields, so
    // it has to be present on cds before this loop runs.
    for (const char* name : {"ID", "VERSION", "DirectionData", "DocStatus_Name", "DOC_NUMBER", "AMOUNT", "DOC_DATE",
                             "EstimateObo", "DESCRIPTION", "OperTypeObo", "REMARK", "BUDGET_ID"}) {
        const QString field = QString::fromLatin1(name);
        // AMOUNT alone gets a sum in the footer row; the other columns have no footer value.
        TNColumn* column =
            Dbutils::AddColumn(Grid, cds->FieldByName(field), field == QLatin1String("AMOUNT") ? fvtSum : fvtNon);
        // ID and VERSION are created as columns but start hidden.
        column->SetVisible(field != QLatin1String("ID") && field != QLatin1String("VERSION"));
    }
    TNColumns& columns = Grid->Columns();
    columns.ColumnByName(QStringLiteral("DOC_NUMBER"))->SetAlignment(taRightJustify);
    // Shows the user the initial order, in which DOC_DATE is the leading field of the index. The
    // marker itself sorts nothing here.
    TNColumn* date = columns.ColumnByName(QStringLiteral("DOC_DATE"));
    date->Title().SortMarker = smDownEh;
    date->Title().SortIndex = 1;
}

void TExDocListForm::BuildSpawnActions()
{
    // The caption doubles as the hint. Handlers are left to the caller, as they differ between the
    // upper action and the five others.
    const auto make = [this](const QString& name, const QString& caption) {
        auto* action = new TAction(this);
        action->SetName(name);
        action->SetCaption(caption);
        action->SetHint(caption);
        action->SetActionList(ListActions);
        return action;
    };
    actSpawnUpper = make(QStringLiteral("actSpawnUpper"), ExDocSpawn::UpperCaption());
    actSpawnUpper->SetImageIndex(8);
    actSpawnUpper->OnExecute = [this](TComponent*) { actSpawnUpperExecute(); };
    actSpawnUpper->OnUpdate = [this](TComponent* sender) { actSpawnUpperUpdate(sender); };
    // Filled by position from ListSpawns: its first entry becomes actSpawn_BudgDistrib, its last
    // actSpawnLimDoc. The index is not checked against the array, so the list has to hold exactly
    // five entries in this order.
    TAction** targets[] = {&actSpawn_BudgDistrib, &actSpawn_BudgDistribAdv, &actSpawn_Exdoc, &actSpawn_ExdocAdv,
                           &actSpawnLimDoc};
    int index = 0;
    for (const ExDocSpawn::TListSpawn& spawn : ExDocSpawn::ListSpawns()) {
        TAction* action = make(QString::fromLatin1(spawn.ActionName), QString::fromUtf8(spawn.Caption));
        // The entry is captured by value, giving each handler its own copy that outlives the
        // loop's reference.
        action->OnExecute = [this, spawn](TComponent*) {
            SpawnDocument(QString::fromLatin1(spawn.Tag), QString::fromLatin1(spawn.Action), spawn.SpawnClass);
        };
        *targets[index++] = action;
    }
    // One update handler enables all five.
    for (TAction* action : {actSpawn_BudgDistrib, actSpawn_BudgDistribAdv})
        action->OnUpdate = [this](TComponent* sender) { actSpawn_BudgDistribUpdate(sender); };

    UpperSpawnButton = new QToolButton(ToolBar);
    UpperSpawnButton->setObjectName(QStringLiteral("UpperSpawnButton"));
    new TButtonActionLink(actSpawnUpper, UpperSpawnButton);
    // Among the base buttons, after the open button.
    const QList<QAction*> tools = ToolBar->actions();
    // With five actions on the bar the button goes in front of the one at index 3 and becomes the
    // fourth; with three or fewer there is nothing to go in front of, and it is appended.
    QAction* before = tools.size() > 3 ? tools.at(3) : nullptr;
    before ? ToolBar->insertWidget(before, UpperSpawnButton) : ToolBar->addWidget(UpperSpawnButton);
}

void TExDocListForm::FormCreate()
{
    // The base part runs first, and the profile is then laid over the fields, parameters and
    // columns, which the constructor has already created.
    TExpDocListForm::FormCreate();
    Budget_dm::ApplyProfileToDataSet(kProfile, cds);
    Budget_dm::ApplyProfileToDataStoreFields(kProfile, ExDocStore);
    Budget_dm::ApplyProfileToGrid(Grid, kProfile, QString(), QString(), QString());
    Budget_dm::ApplyProfileToDataStoreParamsAsList(ExDocStore, kProfile, QString());
}

TNIndexDef* TExDocListForm::ExDocStoreGetPrimaryIndex(TNDataStore* Store)
{
    return Store->IndexDefs().FindKey(QStringLiteral("ID;LINE_NUMBER"));
}

// The base class sets its own parameters first; this adds the values of the two controls created
// in the constructor. Both are passed as text, whatever the declared type of the parameter.
void TExDocListForm::SetDataStoreParams(TNDataStore* Store)
{
    TExpDocListForm::SetDataStoreParams(Store);
    Store->Params().SetParamValue(QStringLiteral("DIRECTION_ID_LIST"), VarToStr(edtDirection->Value()));
    Store->Params().SetParamValue(QStringLiteral("ESTKIND_ID"), VarToStr(cmb_EstKind->Value()));
    // The lookup source is opened on the first query made with a connection. Without one it stays
    // closed and the next call tries again; once active it is not reopened.
    if (!cds_Estimate->Active() && Servintf::Connection())
        cds_Estimate->Open();
}

void TExDocListForm::cdsCalcFields(TNDataSet* DataSet)
{
    TExpDocListForm::cdsCalcFields(DataSet);
    // A null date is passed on as an empty string, since converting it would put a meaningless
    // date into the text.
    const TField* date = DataSet->FieldByName(QStringLiteral("DIRECTION_DATE"));
    DataSet->FieldByName(QStringLiteral("DirectionData"))
        ->SetAsString(Docutils::GetDirectionData(DataSet->FieldByName(QStringLiteral("DIRECTION_NUMBER"))->AsString(),
                                                 date->IsNull() ? QString() : DateToStr(date->AsDateTime()),
                                                 DataSet->FieldByName(QStringLiteral("DIRECTION_CAPTION"))->AsString()));
    const qint64 lines = DataSet->FieldByName(QStringLiteral("LINE_COUNT"))->AsLargeInt();
    // A document with at most one line gets -1. With LINE_COUNT 3 the marker is 0 while the
    // headers mode is checked and 1 while it is not.
    cdsLineMarker->SetAsInteger(lines <= 1 ? -1 : act_HeadersMode->Checked() ? 0 : 1);
}

void TExDocListForm::GridGetSortField(TNDBGrid* Sender, TField*& Field)
{
    TExpDocListForm::GridGetSortField(Sender, Field);
    // The calculated text cannot be sorted in the store, so its column sorts by the obligation
    // number. Field may still be null after the base handler, hence the check.
    if (Field && Field->FieldName() == QLatin1String("DirectionData"))
        Field = cds->FieldByName(QStringLiteral("DIRECTION_NUMBER"));
}

void TExDocListForm::edtDirectionRefToEdit(TCustomReferenceEdit* Sender, Variant& Value, bool ToReference)
{
    PlanDoc_Utils::DirectionEditRefToEdit(Sender, Value, ToReference);
}

// The base handler goes first, so the separator and the six spawn items come after its entries.
// PopupMenu owns the new items, and each takes its caption and enabled state from its action.
void TExDocListForm::mnu_popupPopup(TComponent* Sender)
{
    TExpDocListForm::mnu_popupPopup(Sender);
    TMenuItem* items = PopupMenu->Items();
    auto* separator = new TMenuItem(PopupMenu);
    separator->SetCaption(QStringLiteral("-"));
    items->Add(separator);
    for (TAction* action : {actSpawnUpper, actSpawn_BudgDistrib, actSpawn_BudgDistribAdv, actSpawn_Exdoc,
                            actSpawn_ExdocAdv, actSpawnLimDoc}) {
        auto* item = new TMenuItem(PopupMenu);
        item->SetAction(action);
        items->Add(item);
    }
}

// A closed dataset counts as empty; testing Active first keeps IsEmpty from being asked of one.
bool TExDocListForm::ListEmpty() const { return !cds->Active() || cds->IsEmpty(); }

void TExDocListForm::actSpawnUpperUpdate(TComponent* Sender) { EnableSender(Sender, !ListEmpty()); }

// The sender is ignored: an update of either action that carries this handler sets the state of
// all five, including the three that have no handler of their own.
void TExDocListForm::actSpawn_BudgDistribUpdate(TComponent*)
{
    for (TAction* action : {actSpawn_BudgDistrib, actSpawn_BudgDistribAdv, actSpawn_Exdoc, actSpawn_ExdocAdv,
                            actSpawnLimDoc})
        action->SetEnabled(!ListEmpty());
}

// Sends one request covering all chosen documents, unlike SpawnDocument, which sends them one by
// one.
void TExDocListForm::actSpawnUpperExecute()
{
    if (ListEmpty())
        return;
    std::vector<ExDocSpawn::TDocKey> documents;
    TBMListEh& selection = Grid->SelectedRows();
    if (!selection.HasSelection()) {
        documents.push_back({cds->FieldByName(QStringLiteral("ID"))->AsString(), QString()});
    } else {
        const int idField = ExDocStore->GetFieldIndex(QStringLiteral("ID"));
        // The selection is made of rows, while the request needs documents. Selected lines with
        // the IDs 7, 7 and 9 give the documents 7 and 9, in the order of first appearance.
        std::set<qint64> seen;
        for (TBookmark bookmark : selection.Bookmarks()) {
            int record = -1;
            // A bookmark whose row is no longer found in the store is passed over, and the rest
            // are still processed.
            if (!ExDocStore->GetByRowID(cds->BookmarkToRowID(bookmark), record))
                continue;
            const qint64 id = StrToInt64Def(ExDocStore->GetAsString(idField, record), 0);
            if (seen.insert(id).second)
                documents.push_back({QString::number(id), QString()});
        }
    }
    IXMLDOMElement request = ExDocSpawn::UpperRequest(GetClassNum(), documents);
    IXMLDOMDocument doc = request.ownerDocument();
    // TASK is created by the request's own document, so the request can be placed under it as a
    // child; it becomes the root before the request is appended.
    IXMLDOMElement task = doc.createElement(QStringLiteral("TASK"));
    doc.setDocumentElement(task);
    task.appendChild(request);
    Docprocessing::ExecXMLProcessDocResult(task, GetObj(), 0);
    // Comes after the processing call, so the rows remain selected if that call raises.
    selection.Clear();
}

// Serves the five list spawns, which differ only in the tag, action and class given here. Answers
// are gathered in one result and reported once at the end, not after each document.
void TExDocListForm::SpawnDocument(const QString& Tag, const QString& Action, int SpawnClass)
{
    if (ListEmpty())
        return;
    IXMLDOMDocument result = NewDocument();
    TBMListEh& selection = Grid->SelectedRows();
    if (!selection.HasSelection()) {
        SpawnOneDocument(result, Tag, cds->FieldByName(QStringLiteral("ID"))->AsString(),
                         cds->FieldByName(QStringLiteral("VERSION"))->AsString(), Action, SpawnClass);
    } else {
        const int idField = ExDocStore->GetFieldIndex(QStringLiteral("ID"));
        // Version is read from the same store record as the ID, not from the current dataset row,
        // so each request carries the version belonging to its own document.
        const int versionField = ExDocStore->GetFieldIndex(QStringLiteral("VERSION"));
        // A copy: the selection may change while the answers are shown.
        const std::vector<TBookmark> bookmarks = selection.Bookmarks();
        for (TBookmark bookmark : bookmarks) {
            int record = -1;
            if (ExDocStore->GetByRowID(cds->BookmarkToRowID(bookmark), record))
                SpawnOneDocument(result, Tag, ExDocStore->GetAsString(idField, record),
                                 ExDocStore->GetAsString(versionField, record), Action, SpawnClass);
        }
    }
    // Reached only when no answer has raised; after an error the selection is kept.
    selection.Clear();
    const IXMLDOMElement root = result.documentElement();
    // There is no root when no answer was merged, for instance when none of the bookmarks led to a
    // record, and then there is nothing to report.
    if (!root)
        return;
    // A client setting decides which of two handlers takes the merged answer; either way it is
    // handed over as a whole.
    if (ClientParams::GetDocumentTaskLog())
        docProc->parseLogInfo(root, GetObj(), 0, true);
    else
        docProc->parseChangedClasses(root);
}

// Carries one document through the full round: build the request, execute it, parse the answer and
// merge it into Result, which the caller passes to every call so that it accumulates.
void TExDocListForm::SpawnOneDocument(IXMLDOMDocument& Result, const QString& Tag, const QString& ID,
                                      const QString& Version, const QString& Action, int SpawnClass)
{
    // The class number of this list goes in as the source and SpawnClass as the target; the List
    // attribute order is the one asked for here.
    const IXMLDOMElement request = ExDocSpawn::DocumentRequest(Tag, ID, Version, Action, GetClassNum(), SpawnClass,
                                                               ExDocSpawn::TAttrOrder::List);
    const QString answer = Docprocessing::ExecDocumentXML(this, request, GetObj(), 2);
    // An error answer raises here and stops the loop.
    const IXMLDOMDocument parsed = Servintf::ParseResult(answer);
    ExDocSpawn::MergeAnswer(Result, parsed.documentElement());
}
