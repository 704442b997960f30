/*
 * Shows a list of budget lines in a grid, with a data store behind a dataset, and reloads it when
 * its parameters change. The constructor builds the data components, then the actions, then the
 * menu that binds them; Init must follow, since it adds the field definitions before SetParams
 * triggers the first load. Every reload passes through InternalRefresh, guarded by FNeedRefresh,
 * while FDelayedRefresh lets Refresh postpone it. Calculated fields are owned by the frame and
 * evaluated row by row over the store. The profile adds fields and a unique line key, whose
 * violation is reported as an error.
 */
#include "budget_lines/adjustment/ExpBudgetLines_Frame.h"

#include "Brondal/Dbutils.h"
#include "Brondal/GridUtils.h"
#include "Brondal/Nerror.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Quarn2Veskar/Quarn2client_params.h"
#include "controls/ImageList.h"
#include "Veskar/Listformutils.h"
#include "rtl/SysUtils.h"

namespace {

const QString kLineKeyProfile = QStringLiteral("#EXPENSE_LINE");

// Creates a field bound to stored data and puts it both into the given member and the result. The
// component name and the field name are separate: "cdsLinesID" is the component, "ID" the column
// it reads.
template <class T>
T* AddDataField(TComponent* owner, TNDataSet* dataSet, T*& member, const char* component, const char* name)
{
    member = dataSet->AddField<T>(QString::fromLatin1(name), fkData, owner);
    member->SetName(QString::fromLatin1(component));
    return member;
}

} // namespace

// ---- construction -------------------------------------------------------------------

TfrExpBudgetLines::TfrExpBudgetLines(TComponent* owner, QWidget* parent) : TStdFrame(owner, parent)
{
    Ui::TfrExpBudgetLines::setupUi(this);
    SetName(QStringLiteral("frExpBudgetLines"));
    CreateComponents();
    CreateActions();
    CreateMenus();
}

// BeforeDestruction also calls UnlinkAll, so that method has to tolerate a second call.
TfrExpBudgetLines::~TfrExpBudgetLines()
{
    // A frame deleted without Free still leaves no frame pointing at it.
    UnlinkAll();
}

// The parts are built in the order of their dependence: store, dataset, data source, grid. Each is
// handed the one before it.
void TfrExpBudgetLines::CreateComponents()
{
    LinesDataStore = NewLinesStore(QStringLiteral("LinesDataStore"), QStringLiteral("EXPBUDGLINES"), 100);

    cdsLines = new TNDataSet(this);
    cdsLines->SetName(QStringLiteral("cdsLines"));
    cdsLines->SetDataStore(LinesDataStore);
    cdsLines->SetIndexFieldNames(QStringLiteral("ID"));
    AddDataField(this, cdsLines, cdsLinesID, "cdsLinesID", "ID");
    AddDataField(this, cdsLines, cdsLinesLINEGROUP_CODE, "cdsLinesLINEGROUP_CODE", "LINEGROUP_CODE");
    AddDataField(this, cdsLines, cdsLinesMEMGROUP_CODE, "cdsLinesMEMGROUP_CODE", "MEMGROUP_CODE");
    // Both caption fields read the same group dataset and differ only in the key they start from.
    // A line with MEMGROUP_CODE 7 shows the CAPTION of the row whose CODE is 7.
    auto lookup = [this](TStringField*& member, const char* component, const char* name, const QString& label,
                         const char* key) {
        member = cdsLines->AddField<TStringField>(QString::fromLatin1(name), fkLookup, this);
        member->SetName(QString::fromLatin1(component));
        member->SetDisplayLabel(label);
        member->SetDisplayWidth(15);
        member->SetSize(100);
        // ExpenseDM is dereferenced during construction, so it has to exist before any such frame
        // is created.
        member->SetLookupDataSet(ExpenseDM->LineGroup_cds());
        member->SetKeyFields(QString::fromLatin1(key));
        member->SetLookupKeyFields(QStringLiteral("CODE"));
        member->SetLookupResultField(QStringLiteral("CAPTION"));
    };
    lookup(cdsLinesLineGroupCaption, "cdsLinesLineGroupCaption", "LineGroupCaption",
           QStringLiteral("Группа по бюджету"), "LINEGROUP_CODE");
    lookup(cdsLinesMemGroupCaption, "cdsLinesMemGroupCaption", "MemGroupCaption",
           QStringLiteral("Группа по бухгалтерии"), "MEMGROUP_CODE");

    DataSource = new TDataSource(this);
    DataSource->SetName(QStringLiteral("DataSource"));
    DataSource->SetDataSet(cdsLines);

    Grid = new TNDBGrid(this, this);
    Grid->SetName(QStringLiteral("Grid"));
    MainLayout->addWidget(Grid, 1);
    Grid->SetDataSource(DataSource);
    Grid->SetFooterRowCount(1);
    Grid->SetOptions(TGridOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                                  dgConfirmDelete | dgCancelOnExit));
    Grid->SetOptionsEh(TGridOptionsEh(dghFixed3D | dghHighlightFocus | dghAutoSortMarking | dghMultiSortMarking |
                                      dghColumnResize | dghColumnMove | dghIncSearch));
    Grid->SetShowFindIfCharPressed(true);
    Grid->SetMainIndex(QStringLiteral("ID"));
    // Leaving the grid posts a row still being edited; see GridExit.
    Grid->OnExit = [this](TComponent* Sender) { GridExit(Sender); };
}

// Builds a closed store owned by the frame; RefreshData opens the frame's own one later. Every
// store made here reports duplicate keys through the same handler.
TNDataStore* TfrExpBudgetLines::NewLinesStore(const QString& Name, const QString& Provider, int PacketSize)
{
    auto* store = new TNDataStore(this);
    store->SetName(Name);
    store->SetProviderName(Provider);
    store->SetIndexFields(QStringLiteral("ID"));
    store->SetPacketSize(PacketSize);
    store->SetHeadersUtilized(true);
    store->OnIndexViolation = [this](TNIndexDef* Index, TNIndexViolationAction& Action) {
        LinesDataStoreIndexViolation(Index, Action);
    };
    store->FieldData().Add(QStringLiteral("ID"), dtLong).FetchRequired = true;
    store->FieldData().Add(QStringLiteral("ESTKIND_ID"), dtLong).Used = false;
    store->FieldData().Add(QStringLiteral("LINEGROUP_CODE"), dtLong);
    store->FieldData().Add(QStringLiteral("MEMGROUP_CODE"), dtLong);
    // A declared param is one the frame's parameter text may set.
    store->Params().Add(QStringLiteral("ESTIMATE_ID"), dtLong).Utilized = true;
    store->HeadData().Add(QStringLiteral("RECORD_COUNT"), dtLong);
    return store;
}

TAction* TfrExpBudgetLines::LinkAction(QAction* QtAction)
{
    return LinkFormAction(this, FrameActionsList, QtAction, this);
}

// Each pair couples a pointer to a TAction member with its Qt action, so one loop can create and
// assign them all.
void TfrExpBudgetLines::LinkActions(std::initializer_list<std::pair<TAction* TfrExpBudgetLines::*, QAction*>> Actions)
{
    for (const auto& [member, qaction] : Actions)
        this->*member = LinkAction(qaction);
}

void TfrExpBudgetLines::CreateActions()
{
    FrameActionsList = new TActionList(this);
    FrameActionsList->SetName(QStringLiteral("FrameActionsList"));
    FrameActionsList->SetImages(ResModule::Images());
    LinkActions({{&TfrExpBudgetLines::RefreshAction, qaRefreshAction},
                 {&TfrExpBudgetLines::SetupGridAction, qaSetupGridAction},
                 {&TfrExpBudgetLines::actCopyGrid, qaactCopyGrid},
                 {&TfrExpBudgetLines::ShowAssEditor, qaShowAssEditor},
                 {&TfrExpBudgetLines::ShowLimEditor, qaShowLimEditor},
                 {&TfrExpBudgetLines::InfoAction, qaInfoAction},
                 {&TfrExpBudgetLines::ShowDistribEditor, qaShowDistribEditor}});
    // Of the three editor actions only ShowLimEditor starts out visible.
    ShowAssEditor->SetVisible(false);
    ShowDistribEditor->SetVisible(false);

    RefreshAction->OnExecute = [this](TComponent* Sender) { RefreshActionExecute(Sender); };
    SetupGridAction->OnExecute = [this](TComponent* Sender) { SetupGridActionExecute(Sender); };
    actCopyGrid->OnExecute = [this](TComponent* Sender) { actCopyGridExecute(Sender); };
    ShowAssEditor->OnExecute = [this](TComponent* Sender) { ShowAssEditorExecute(Sender); };
    ShowLimEditor->OnExecute = [this](TComponent* Sender) { ShowLimEditorExecute(Sender); };
    ShowDistribEditor->OnExecute = [this](TComponent* Sender) { ShowDistribEditorExecute(Sender); };
    // One update handler serves the three editor actions, as each of them needs a current line to
    // build its parameters from.
    for (TAction* editor : {ShowAssEditor, ShowLimEditor, ShowDistribEditor})
        editor->OnUpdate = [this](TComponent* Sender) { ShowEditorUpdate(Sender); };
    InfoAction->OnExecute = [this](TComponent* Sender) { InfoActionExecute(Sender); };
}

// Has to run after CreateComponents and CreateActions, because it uses the grid and copies action
// pointers that would still be unset.
void TfrExpBudgetLines::CreateMenus()
{
    GridPopupMenu = new TPopupMenu(this);
    GridPopupMenu->SetName(QStringLiteral("GridPopupMenu"));
    // An item without an action becomes a separator, which is what the caption "-" stands for.
    auto item = [this](TMenuItem*& member, const char* name, TAction* action) {
        member = new TMenuItem(this);
        member->SetName(QString::fromLatin1(name));
        if (action)
            member->SetAction(action);
        else
            member->SetCaption(QStringLiteral("-"));
        GridPopupMenu->Items()->Add(member);
    };
    item(DistribEditorMenuItem, "DistribEditorMenuItem", ShowDistribEditor);
    item(N2, "N2", ShowAssEditor);
    item(N3, "N3", ShowLimEditor);
    item(N1, "N1", nullptr);
    item(SetupMenuItem, "SetupMenuItem", SetupGridAction);
    Grid->SetPopupMenu(GridPopupMenu);
}

// The lists are emptied after construction, so calculated fields or links added in a constructor
// would be lost. Init, which calls AddFieldDefs, comes later.
void TfrExpBudgetLines::AfterConstruction()
{
    TStdFrame::AfterConstruction();
    FCalculatedFields.clear();
    FLinkedBookmarkList.clear();
    FFramesLinkedToMe.clear();
}

// Links are dropped first, while the frame is still whole, and the calculated fields are freed
// before the base class tears down.
void TfrExpBudgetLines::BeforeDestruction()
{
    UnlinkAll();
    FCalculatedFields.clear();
    TStdFrame::BeforeDestruction();
}

// ---- Init, parameters and refresh ------------------------------------------------------

void TfrExpBudgetLines::Init(TStdCustomForm* AForm, IClientObject* AObj, const QString& AParams)
{
    // The form and host object are stored first, so that AddFieldDefs and the load can already use
    // them.
    FForm = AForm;
    FObj = AObj;
    AddFieldDefs();
    // The dataset is still closed on the first call, so this requests a refresh even when the
    // parameter text is empty. The fields must be defined by then.
    SetParams(AParams);
    InfoAction->SetShortCut(Quarn2ShortCuts::GetDocShowBudgInfo());
}

// Takes comma-separated name=value pairs such as "ESTIMATE_ID=5". A reload is requested when the
// text or a parameter value differs, or when the dataset was never opened.
void TfrExpBudgetLines::SetParams(const QString& Params)
{
    bool changed = ParamsTextChanged(FParams, Params);
    FParams = Params;
    TStringList list;
    list.SetCommaText(Params);
    SetFrameParams(list, changed);
    if (changed || !cdsLines->Active())
        Refresh();
}

// Changed is only ever raised here, never cleared, so a difference the caller has already found
// survives. Names that the store does not declare, or does not mark as utilized, are ignored.
void TfrExpBudgetLines::SetFrameParams(TStrings& Params, bool& Changed)
{
    for (int i = 0; i < Params.Count(); ++i) {
        TNParam* param = LinesDataStore->Params().Find(Params.Names(i));
        if (!param || !param->Utilized)
            continue;
        const QString value = Params.ValueFromIndex(i);
        // The comparison has to come before the assignment. If the parameter holds 5 and the text
        // says 7, Changed becomes true and 7 is stored.
        if (!Changed && param->AsString() != value)
            Changed = true;
        param->SetAsString(value);
    }
}

// While refreshing is delayed this only leaves a mark, and the load happens when the delay is
// lifted.
void TfrExpBudgetLines::Refresh()
{
    FNeedRefresh = true;
    if (!FDelayedRefresh)
        InternalRefresh();
}

// Loads at once, even during a delay. The mark is set first because InternalRefresh does nothing
// without it.
void TfrExpBudgetLines::ForceRefresh()
{
    FNeedRefresh = true;
    InternalRefresh();
}

void TfrExpBudgetLines::RefreshDelayed() { InternalRefresh(); }

// Lifting the delay runs the postponed load. Three Refresh calls made meanwhile result in one
// load, and none at all if nothing was requested.
void TfrExpBudgetLines::SetDelayedRefresh(bool Value)
{
    if (Value == FDelayedRefresh)
        return;
    FDelayedRefresh = Value;
    if (!Value)
        RefreshDelayed();
}

void TfrExpBudgetLines::RefreshData()
{
    // The linked lists refer to rows of the current data, so they are cleared before the rows are
    // replaced.
    ClearAllLinkedLists();
    // Without a provider name the store is neither opened nor fetched again, but InternalRefresh
    // still brings the dataset up to date with it.
    if (LinesDataStore->ProviderName().isEmpty())
        return;
    if (!LinesDataStore->Active())
        LinesDataStore->Open();
    else
        LinesDataStore->Refetch();
}

// Reloads the store and dataset while keeping the user's line and filter. It returns at once when
// no refresh was requested.
void TfrExpBudgetLines::InternalRefresh()
{
    if (!FNeedRefresh)
        return;
    // The current line is remembered by ID, because its position may change with the reload. Zero
    // stands for no line, and only positive IDs are looked up again.
    const qint64 id = cdsLines->Active() && !cdsLines->IsEmpty() ? cdsLinesID->AsLargeInt() : 0;
    const bool filtered = cdsLines->Filtered();
    cdsLines->DisableControls();
    // Used on both the normal and the failing path, so the filter comes back and each
    // DisableControls is matched by one EnableControls.
    auto restore = [&] {
        cdsLines->SetFiltered(filtered);
        cdsLines->EnableControls();
    };
    try {
        // The filter is off while the data is loaded and the line located, and returns only in
        // restore.
        cdsLines->SetFiltered(false);
        RefreshData();
        if (!cdsLines->Active())
            cdsLines->Open();
        else
            cdsLines->SoftRefresh();
        if (id > 0)
            cdsLines->Locate(QStringLiteral("ID"), Variant(QString::number(id)));
    } catch (...) {
        // FNeedRefresh stays true after a failure, so the next call tries to load again.
        restore();
        throw;
    }
    restore();
    // Cleared only after a successful load and before OnDataRefresh, so a refresh requested inside
    // that handler is not wiped out.
    FNeedRefresh = false;
    Grid->SelectedRows().Refresh();
    if (OnDataRefresh)
        OnDataRefresh(this);
}

// ---- calculated fields --------------------------------------------------------------------

void TfrExpBudgetLines::DoCalcOneRow(TAbstractValueAccessor* Accessor, int RowID)
{
    // Fields are evaluated in the order they were added, so one that builds on another has to be
    // added after it.
    for (const auto& field : FCalculatedFields)
        field->Evaluate(Accessor, RowID);
}

// Evaluates all the calculated fields through one accessor and saves once at the end. If an
// evaluation throws, Save is not reached.
void TfrExpBudgetLines::CalcOneRow(int RecordIndex)
{
    TDataStoreRowAccessor accessor(LinesDataStore, RecordIndex);
    CalcOneRow(&accessor, int(LinesDataStore->GetRowID(RecordIndex)));
    accessor.Save();
}

void TfrExpBudgetLines::CalcAllFields()
{
    // The lock spans the whole loop and is released by its destructor, also when a row throws.
    TNDataStore::TUpdateLock lock(LinesDataStore);
    for (int r = 0; r < LinesDataStore->GetRecordCount(); ++r)
        CalcOneRow(r);
}

// Takes ownership of Field at once, so it is freed if a later step throws. The value gets a
// definition in the store and a field in the dataset. An empty caption means no grid column, which
// suits intermediate values.
TField* TfrExpBudgetLines::AddCalculatedField(TCalcField* Field, TFooterValueType FooterValueType)
{
    std::unique_ptr<TCalcField> owned(Field);
    Dbutils::AddCurrencyFieldDef(LinesDataStore, Field->Name(), true);
    TField* field = Dbutils::AddCurrencyField(cdsLines, Field->Name(), Field->Caption());
    if (!Field->Caption().isEmpty())
        Dbutils::AddColumn(Grid, field, FooterValueType);
    FCalculatedFields.push_back(std::move(owned));
    return field;
}

// Works like AddCalculatedField, including the ownership, but creates a text field in the dataset
// only and adds no definition to the store.
TField* TfrExpBudgetLines::AddLookupField(TCalcField* Field, const QString& FieldName, int FieldSize,
                                          TFooterValueType FooterValueType)
{
    std::unique_ptr<TCalcField> owned(Field);
    TStringField* field = cdsLines->AddField<TStringField>(FieldName);
    field->SetSize(FieldSize);
    field->SetDisplayLabel(Field->Caption());
    if (!Field->Caption().isEmpty())
        Dbutils::AddColumn(Grid, field, FooterValueType);
    FCalculatedFields.push_back(std::move(owned));
    return field;
}

void TfrExpBudgetLines::AddLineGroupColumns()
{
    TNColumns::TUpdate update(Grid->Columns());
    Dbutils::AddColumn(Grid, cdsLinesLineGroupCaption, fvtNon);
    Dbutils::AddColumn(Grid, cdsLinesMemGroupCaption, fvtNon);
}

// ---- profile, code fields and settings ---------------------------------------------------------

void TfrExpBudgetLines::ApplyProfile()
{
    // The profile is applied to the store before the dataset and the grid, which build on its
    // fields.
    Budget_dm::ApplyProfileToDataStoreFields(QStringLiteral("EXPENSE_LINE"), LinesDataStore);
    Budget_dm::ApplyProfileToDataSet(QStringLiteral("EXPENSE_LINE"), cdsLines);
    Budget_dm::ApplyProfileToGrid(QStringLiteral("EXPENSE_LINE"), Grid);
    // The line key: two rows of one line violate it.
    const QString keyFields = Budget_dm::GetProfileFields(kLineKeyProfile, QStringLiteral(";"));
    // The check for an existing unique index lets the method run again without adding the key
    // twice. No index is added when the profile names no fields.
    if (!keyFields.isEmpty() && !LinesDataStore->IndexDefs().FindKey(keyFields, true, false))
        LinesDataStore->IndexDefs().Add(keyFields, true);
    // ID is set as the key after the profile has been applied, and only if the store has that
    // field.
    if (LinesDataStore->GetFieldIndex(QStringLiteral("ID")) >= 0) {
        LinesDataStore->SetKeyFields(QStringLiteral("ID"));
        cdsLines->SetIndexFields(QStringLiteral("ID"));
        Grid->SetMainIndex(QStringLiteral("ID"));
    }
}

// Goes by the name: LINEGROUP_CODE contains "_CODE" and gets the code format, ID does not. Fields
// added after this call are not covered, so it belongs after the profile and the field
// definitions.
void TfrExpBudgetLines::InitCodeFieldNames()
{
    for (int i = 0; i < cdsLines->FieldCount(); ++i)
        if (cdsLines->Fields(i)->FieldName().contains(QLatin1String("_CODE")))
            Expbudget_utils::FormatCodeFieldView(cdsLines->Fields(i));
}

void TfrExpBudgetLines::FormatCodeFieldText(TField* Sender, QString& Text, bool DisplayText)
{
    Text = Budgetcodeutils::FormatCodeFieldEx(Sender, DisplayText);
}

void TfrExpBudgetLines::LoadParams() { Grid->GlLoad(QString()); }
void TfrExpBudgetLines::SaveParams() { Grid->GlSave(QString()); }
void TfrExpBudgetLines::RestoreParams() { Grid->GlRestore(); }

// ---- actions -------------------------------------------------------------------------------------

void TfrExpBudgetLines::RefreshActionExecute(TComponent*) { ForceRefresh(); }
void TfrExpBudgetLines::SetupGridActionExecute(TComponent*) { Grid->SetupColumns(); }
void TfrExpBudgetLines::actCopyGridExecute(TComponent*) { Listformutils::NDBGrid_DoCopyAction(Grid, true); }

QString TfrExpBudgetLines::CurrentLineEditorParams() const
{
    // For a line with ID 15 the text starts with "ID=15," and goes on with the profile's key
    // values, all read from the current row.
    return QStringLiteral("ID=") + cdsLinesID->AsString() + QLatin1Char(',')
           + Budget_dm::GetProfileKey({kLineKeyProfile}, cdsLines);
}

void TfrExpBudgetLines::ShowAssEditorExecute(TComponent*)
{
    Expbudget_utils::ShowExpBudgetAssEditor(CurrentLineEditorParams());
}

void TfrExpBudgetLines::ShowLimEditorExecute(TComponent*)
{
    Expbudget_utils::ShowExpBudgetLimEditor(CurrentLineEditorParams());
}

void TfrExpBudgetLines::ShowDistribEditorExecute(TComponent*)
{
    Expbudget_utils::ShowExpBudgetDistribEditor(CurrentLineEditorParams());
}

// The editors take their parameters from the current row, so the actions are disabled while the
// dataset is closed or empty.
void TfrExpBudgetLines::ShowEditorUpdate(TComponent* Sender)
{
    EnableSender(Sender, cdsLines->Active() && !cdsLines->IsEmpty());
}

void TfrExpBudgetLines::InfoActionExecute(TComponent*)
{
    // This action has no update handler of its own, so the missing line is caught here and the
    // command does nothing.
    if (!cdsLinesID->IsNull())
        Expbudget_utils::ShowExpBudgetLineInfo(cdsLinesID->AsLargeInt());
}

// Post is called only in the edit and insert states, since outside them there is no pending row to
// write.
void TfrExpBudgetLines::GridExit(TComponent*)
{
    if (TNDataSet* dataSet = Grid->DataSet(); dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert))
        dataSet->Post();
}

// Throwing ends the operation that met the duplicate and leaves the Action argument unused. During
// a refresh the exception passes through InternalRefresh, which restores the filter and controls
// first.
void TfrExpBudgetLines::LinesDataStoreIndexViolation(TNIndexDef*, TNIndexViolationAction&)
{
    throw ENError(QStringLiteral("Обнаружено дублирование записей в списке строк."), -1);
}

// ---- footers -----------------------------------------------------------------------------------------

QString CalcSumFooter(TNColumn* Column)
{
    // A column without a field, or a field without a dataset, gives an empty footer text instead
    // of a zero.
    TField* field = Column ? Column->Field() : nullptr;
    TNDataSet* dataSet = field ? field->DataSet() : nullptr;
    if (!dataSet)
        return QString();
    Currency sum;
    // A field that exists in the store is summed by the dataset. One that lives only in the
    // dataset, such as a lookup, has no stored values, so the text of its rows is added up. Text
    // that is not a number counts as zero: "10", "" and "5" give 15.
    if (dataSet->DataStore() && dataSet->DataStore()->GetFieldIndex(field->FieldName()) >= 0) {
        sum = dataSet->GetSumAmount(field->FieldName());
    } else {
        for (int row = 0; row < dataSet->RecordCount(); ++row)
            sum = sum + StrToCurrDef(dataSet->RowText(row, field), Currency());
    }
    // The total uses the field's own display format, so it looks like the cells above it.
    return FormatCurr(field->DisplayFormat(), sum);
}
