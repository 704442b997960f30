/*
 * Builds the budget-line grid with its stores, data sets, actions and menus, then fits them to one
 * edit mode. The constructor creates the parts in order of dependence, AfterConstruction adds the
 * working lists and connects the handlers, and Init, which needs both, adds the flag, provider and
 * term columns. The grid reads EditingStore through DS and cdsB, while OriginStore carries the
 * same fields and the provider name by which the columns are looked up. The edit mode picks the
 * document providers, the change columns and the visible editor actions. A filter change leads to
 * RefreshData unless the host handles it itself.
 */
#include "budget_lines/ExpBudgetLine_Frame.h"
#include "budget_lines/ExpBudgetSetup_Form.h"

#include "budget_lines/ExpFilter_Frame.h"

#include "Brondal/NColumn.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "Quarn2Veskar/Quarn2client_params.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"
#include "Veskar/SysDM.h"
#include "rtl/SysUtils.h"

#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QVBoxLayout>
#include <iterator>

// ---- the edit-mode table --------------------------------------------------------------

namespace {

// The emNone row must stay first, because ModeInfo falls back to entry 0 for a mode it does not
// find. The emLim row names a provider for limit documents and leaves the other provider blank;
// the remaining document modes do the reverse.
const TLineFrameModeInfo kModes[] = {
    {emNone, "", "", "", false, "", 0},
    {emDistrib, "DistribDoc", "EXPBUDGETLINESDOC", "", true, "105,107", 2},
    {emAss, "AssDoc", "EXPBUDGETLINESDOC", "", true, "14,15", 2},
    {emLim, "LimDoc", "", "EXPBUDGETLINESLIMDOC", false, "", 4},
    {emExpCash, "ExpCashDoc", "EXPBUDGETLINESCASHDOC", "", true, "", 8},
    {emExpAssignment, "ExpAssignmentDoc", "EXPASSIGNMENTLINESDOC", "", true, "127,128", 16},
};

// The params of the lines stores; OriginStore adds BUDGET_ID in front and drops BUDGET_ID_LIST.
struct TParamDef
{
    const char* Name;
    TNDataType Type;
    int Size;
};

// BUDGET_ID_LIST is looked up by its exact name when AddParams has to skip it, so renaming the
// entry here would bring it into OriginStore beside BUDGET_ID.
const TParamDef kLineParams[] = {
    {"LINEGROUP_CODE", dtLong, 0},         {"NOT_NULL", dtLong, 0},
    {"ESTYPE", dtLong, 0},                 {"TERRITORY_ID", dtLong, 0},
    {"TERRITORY_ID_LIST", dtString, 0},    {"ORG_ID", dtLong, 0},
    {"ORG_ID_LIST", dtString, 0},          {"BUDGET_ID_LIST", dtString, 0},
    {"TERRITORY_RECIPIENT_ID", dtLong, 0}, {"TERRITORY_RECIPIENT_ID_LIST", dtString, 0},
};

const TParamDef kDocParams[] = {
    {"BUDGET_ID", dtLong, 0}, {"LINEGROUP_CODE", dtLong, 0},          {"NOT_NULL", dtLong, 0},
    {"ESTYPE", dtLong, 0},    {"EXDOCCLASS_ID_LIST", dtString, 10},
};

// The field definitions of EditingStore and OriginStore (the same items, in order).
struct TLineFieldDef
{
    // The two Local flags are kept apart because a field may be client-only in one store and not
    // in the other. VERSION, for example, is local in OriginStore but not in EditingStore.
    // CreateStores copies the matching flag into LocalOnly of each store's item.
    const char* Name;
    TNDataType Type;
    bool LocalInEditing;
    bool LocalInOrigin;
    bool FetchRequired;
};

// The table is not the last word on OriginStore: DASSIGN_AMT is listed as not local there, yet
// Init marks it local because its name starts with one of kChangePrefixes. A new field whose name
// begins like that gets the same treatment.
const TLineFieldDef kLineFields[] = {
    {"ID", dtLong, false, false, true},
    {"LINEGROUP_CODE", dtLong, false, false, false},
    {"MEMGROUP_CODE", dtLong, false, false, false},
    {"LINESCOPE", dtLong, false, false, false},
    {"BLOCK_EXPENSE", dtLong, false, false, false},
    {"VERSION", dtLong, false, true, true},
    {"DISABLED_CHECKS", dtLong, false, false, false},
    {"CONGOODS", dtLong, false, false, false},
    {"CONGOODS_PRICE", dtLong, false, false, false},
    {"CONSTAGE", dtLong, false, false, false},
    {"YEAR_LIM_PERIOD", dtLong, false, false, false},
    {"TERRITORY_ID", dtLong, false, false, false},
    {"DIRECTION_CONTROL", dtLong, false, false, false},
    {"ORG_ID", dtLong, false, false, false},
    {"BUDGET_ID", dtLong, false, false, false},
    {"DASSIGN_AMT", dtCurrency, true, false, false},
    {"DDISTRIB_AMT", dtCurrency, true, true, false},
    {"BRING_LIM_ASS", dtLong, false, false, false},
    {"RECIPIENT_TERRITORY_ID", dtLong, false, false, false},
    {"DIRECTION_ID", dtLong, true, true, false},
    {"COMPLETE_BLOCK", dtLong, false, false, false},
    {"EDIT_FLAG", dtLong, true, true, false},
    {"BLOCK_ECONOMY", dtLong, false, false, false},
};

const QString kAmountFormat = QStringLiteral(",0.00;-,0.00;");

// Prefixes of the client-only change twins.
const QLatin1String kChangePrefixes[] = {QLatin1String("DPLAN_AMT"), QLatin1String("DASSIGN_AMT"),
                                         QLatin1String("DDISTRIB_AMT"), QLatin1String("DEXP_CASH_AMT")};

// Count lets a caller leave out prefixes from the end of the array. Init passes one less than the
// full number for OriginStoreLimDoc, so DEXP_CASH_AMT must remain the last prefix. The comparison
// is case-sensitive.
bool StartsWithAny(const QString& Name, const QLatin1String* Prefixes, int Count)
{
    for (int i = 0; i < Count; ++i)
        if (Name.startsWith(Prefixes[i]))
            return true;
    return false;
}

void AddHeaderItem(TNDataStore* Store)
{
    Store->HeadData().Add(QStringLiteral("RECORD_COUNT"), dtLong);
}

// The array length is deduced, so a table can grow without a count to keep in step. SkipBudgetList
// serves OriginStore, which gets a single BUDGET_ID instead of the list.
template <std::size_t N>
void AddParams(TNDataStore* Store, const TParamDef (&Params)[N], bool SkipBudgetList = false)
{
    for (const TParamDef& p : Params) {
        if (SkipBudgetList && qstrcmp(p.Name, "BUDGET_ID_LIST") == 0)
            continue;
        Store->Params().Add(QString::fromLatin1(p.Name), p.Type, p.Size);
    }
}

// A key list of N-1 entries "-1" and entry N "1": image 1 only for value N... as the
// image columns of the flags expect (image K shows for the field value in entry K).
QStringList FlagKeyList(int LastEntry)
{
    // LastEntry counts from zero: 12 gives twelve keys "-1" and then "1" at index 12, thirteen
    // keys in all, so the value 1 shows image 12. With 0 the list is just "1".
    QStringList keys;
    for (int i = 0; i < LastEntry; ++i)
        keys += QStringLiteral("-1");
    keys += QStringLiteral("1");
    return keys;
}

// The images of the bring-flags column: none, limits, assignments, both.
void FillBringImages(TImageList* Images)
{
    // A green flag for limits brought, a blue one for assignments, left and
    // right on their poles, so both read at a glance.
    for (int i = 0; i < 4; ++i) {
        QImage image(Images->Width(), Images->Height(), QImage::Format_ARGB32);
        // A QImage made from a size has undefined pixels, so the fill must come before any
        // painting. Image 0, where no flag is drawn, consists of this fill alone.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The coordinates are fixed although the image size comes from the list. The left cloth
        // spans 3 to 8.5, clear of the right pole at 9.5, whose cloth ends at 15.5, so the drawing
        // counts on images at least 16 pixels wide and about as high.
        auto flag = [&painter](qreal x, const QColor& color) {
            painter.setPen(QPen(QColor(60, 60, 60), 1));
            painter.drawLine(QPointF(x, 2), QPointF(x, 15));
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawPolygon(QPolygonF({{x + 0.5, 2}, {x + 6, 4.5}, {x + 0.5, 7}}));
        };
        // The image index is a bit mask: 1 stands for limits, 2 for assignments. Index 3 passes
        // both tests and shows both flags. The images must be added in the order 0 to 3, as the
        // position in the list is the index.
        if (i & 1)
            flag(2.5, QColor(0, 150, 0));
        if (i & 2)
            flag(9.5, QColor(20, 70, 200));
        // Painting ends before the image is handed on, so that no painter is still active on it
        // when the list receives it.
        painter.end();
        Images->Add(image);
    }
}

} // namespace

namespace ExpBudgetLine_Frame {
// Returns a reference into the static table, so the result stays valid for as long as the program
// runs. An unknown mode gets the emNone row instead of an error.
const TLineFrameModeInfo& ModeInfo(TEditMode Mode)
{
    for (const TLineFrameModeInfo& info : kModes)
        if (info.Mode == Mode)
            return info;
    return kModes[0];
}
}

// ---- construction ---------------------------------------------------------------------

TLineFrame::TLineFrame(TComponent* owner, QWidget* parent) : TStdFrame(owner, parent)
{
    // setupUi comes first, as the layouts, the filter panel and the QAction objects used below
    // come from the form. After that each step rests on earlier ones: cdsB needs EditingStore, the
    // grid needs DS, and the menus need the actions. The lookup fields also take data sets from
    // ExpenseDM and ClientDM, so those modules must exist before a frame is made.
    setupUi(this);
    SetName(QStringLiteral("LineFrame"));
    CreateStores();
    CreateDataSets();
    CreateGrid();
    CreateActions();
    CreateMenus();

    FilterFrame = new TExpFilterFrame(this, FilterPanel);
    FilterPanelLayout->addWidget(FilterFrame);
    FilterFrame->lblTerritory->setText(QStringLiteral("Территория владельца бланка расходов"));
    FilterFrame->KESR_CODE->SetRefParams(QStringLiteral("ANAL_KIND=2"));
    FilterFrame->chbBudget->setToolTip(QStringLiteral("Кроме выбранных значений"));
    FilterFrame->reTerritoryRecipient->SetRefParams(QStringLiteral("MULTISELECT=1"));
}

TLineFrame::~TLineFrame() { ReleaseOwnedLists(); }

void TLineFrame::ReleaseOwnedLists()
{
    // This may run twice, from BeforeDestruction and again from the destructor. ob_ClearOrigValues
    // dereferences FOrigValues, which is null the second time and also before AfterConstruction
    // has run, hence the test. Resetting an empty unique_ptr does nothing.
    if (FOrigValues)
        ob_ClearOrigValues();
    FOrigValues.reset();
    FDeletedRows.reset();
    FFieldIndexList.reset();
    FSavedColumns.reset();
}

void TLineFrame::CreateStores()
{
    // The frame owns the stores. EditingStore and InverseStore get an empty provider name;
    // OriginStore is the one tied to EXPBUDGETLINES, and Init uses that same name to ask for the
    // term and provider columns.
    auto makeStore = [this](const QString& name, const QString& provider) {
        auto* store = new TNDataStore(this);
        store->SetName(name);
        store->SetProviderName(provider);
        store->SetPacketSize(-1);
        store->SetHeadersUtilized(true);
        AddHeaderItem(store);
        return store;
    };

    EditingStore = makeStore(QStringLiteral("EditingStore"), QString());
    OriginStore = makeStore(QStringLiteral("OriginStore"), QStringLiteral("EXPBUDGETLINES"));
    for (TNDataStore* store : {EditingStore, OriginStore}) {
        store->SetIndexFields(QStringLiteral("ID"));
        store->SetAllowChangeData(true);
        // One loop over one table gives both stores the same fields in the same order. Add a field
        // to kLineFields rather than to one store, or the two lists part.
        for (const TLineFieldDef& def : kLineFields) {
            TNFieldDataItem& item = store->FieldData().Add(QString::fromLatin1(def.Name), def.Type);
            item.LocalOnly = store == EditingStore ? def.LocalInEditing : def.LocalInOrigin;
            item.FetchRequired = def.FetchRequired;
        }
    }
    AddParams(EditingStore, kLineParams);
    OriginStore->Params().Add(QStringLiteral("BUDGET_ID"), dtLong);
    AddParams(OriginStore, kLineParams, true);

    InverseStore = makeStore(QStringLiteral("InverseStore"), QString());
    InverseStore->Params().Add(QStringLiteral("INVERSE_MODE"), dtLong);

    // The provider names of the two document stores are starting values. Init replaces them from
    // the mode table: in emAss this store keeps EXPBUDGETLINESDOC and the limit store gets a blank
    // name, in emLim it is the other way round, and in emNone both are blank.
    OriginStoreDoc = makeStore(QStringLiteral("OriginStoreDoc"), QStringLiteral("EXPBUDGETLINESDOC"));
    AddParams(OriginStoreDoc, kDocParams);

    OriginStoreLimDoc = makeStore(QStringLiteral("OriginStoreLimDoc"), QStringLiteral("EXPBUDGETLINESLIMDOC"));
    for (const char* name : {"BUDGET_ID", "LINEGROUP_CODE", "NOT_NULL", "ESTYPE"})
        OriginStoreLimDoc->Params().Add(QString::fromLatin1(name), dtLong);
}

void TLineFrame::CreateDataSets()
{
    cdsB = new TNDataSet(this);
    cdsB->SetName(QStringLiteral("cdsB"));
    cdsB->SetDataStore(EditingStore);
    cdsB->SetReadOnly(false);
    cdsB->SetIndexFieldNames(QStringLiteral("ID"));
    cdsB->SetValidateRequiredFields(true);
    cdsB->SetFiltered(true);

    // T is deduced from the member pointer, so the class of the field follows the declaration of
    // the member. The field name, by which the grid columns find it, and the component name are
    // set separately. An empty label leaves the display label untouched.
    auto field = [this]<class T>(T*& member, const char* component, const char* name, TFieldKind kind,
                                 const QString& label) {
        member = cdsB->AddField<T>(QString::fromLatin1(name), kind, this);
        member->SetName(QString::fromLatin1(component));
        if (!label.isEmpty())
            member->SetDisplayLabel(label);
        return member;
    };
    // Ties a lookup field to a row of another data set: the value of key in the current line is
    // matched with lookupKey in source, and result supplies what is shown. For the line group,
    // LINEGROUP_CODE is matched with CODE and gives CAPTION.
    auto lookup = [](TField* f, TNDataSet* source, const char* key, const char* lookupKey, const char* result,
                     int size) {
        f->SetSize(size);
        f->SetLookupDataSet(source);
        f->SetKeyFields(QString::fromLatin1(key));
        f->SetLookupKeyFields(QString::fromLatin1(lookupKey));
        f->SetLookupResultField(QString::fromLatin1(result));
    };

    field(cdsBID, "cdsBID", "ID", fkData, {});
    field(cdsBVERSION, "cdsBVERSION", "VERSION", fkData, QStringLiteral("Версия"));
    field(LINEGROUP, "LINEGROUP", "LINEGROUP_CODE", fkData, QStringLiteral("Группа по бюджету"));
    LINEGROUP->SetAlignment(taCenter);
    LINEGROUP->SetReadOnly(true);
    field(cdsBMEMGROUP_CODE, "cdsBMEMGROUP_CODE", "MEMGROUP_CODE", fkData, QStringLiteral("Группа по бухгалтерии"));
    cdsBMEMGROUP_CODE->SetAlignment(taCenter);
    cdsBMEMGROUP_CODE->SetReadOnly(true);
    field(cdsBLINESCOPE, "cdsBLINESCOPE", "LINESCOPE", fkData, {});
    // The stored flag and its picture are separate fields. LINESCOPE holds the value that is sent
    // and written back, while the calculated LINESCOPE_IMAGEINDEX has no column in the store and
    // is the one AddFlagColumns puts in the grid. The other _IMAGEINDEX fields follow the same
    // pattern.
    field(cdsBLINESCOPE_IMAGEINDEX, "cdsBLINESCOPE_IMAGEINDEX", "LINESCOPE_IMAGEINDEX", fkCalculated,
          QStringLiteral("Контроль БО"));
    field(cdsBBLOCK_EXPENSE, "cdsBBLOCK_EXPENSE", "BLOCK_EXPENSE", fkData, {});
    field(cdsBBLOCK_EXPENSE_IMAGEINDEX, "cdsBBLOCK_EXPENSE_IMAGEINDEX", "BLOCK_EXPENSE_IMAGEINDEX", fkCalculated,
          QStringLiteral("Блокировка"));
    field(cdsBDISABLED_CHECKS, "cdsBDISABLED_CHECKS", "DISABLED_CHECKS", fkData, QStringLiteral("Бюджетные контроли"));
    cdsBDISABLED_CHECKS->SetAlignment(taCenter);
    field(cdsBCHECKS_IMAGEINDEX, "cdsBCHECKS_IMAGEINDEX", "CHECKS_IMAGEINDEX", fkCalculated,
          QStringLiteral("Бюджетные контроли"));
    cdsBCHECKS_IMAGEINDEX->SetAlignment(taCenter);
    field(cdsBLineGroupCode_Caption, "cdsBLineGroupCode_Caption", "LineGroupCode_Caption", fkLookup,
          QStringLiteral("Группа по бюджету"));
    lookup(cdsBLineGroupCode_Caption, ExpenseDM->LineGroup_cds(), "LINEGROUP_CODE", "CODE", "CAPTION", 100);
    field(cdsBMemGroupCode_Caption, "cdsBMemGroupCode_Caption", "MemGroupCode_Caption", fkLookup,
          QStringLiteral("Группа по бухгалтерии"));
    // The group captions for budget and for accounting come from the same data set and differ just
    // in the key field of the line.
    lookup(cdsBMemGroupCode_Caption, ExpenseDM->LineGroup_cds(), "MEMGROUP_CODE", "CODE", "CAPTION", 100);
    field(cdsBCONTRACT_CONTROLS, "cdsBCONTRACT_CONTROLS", "CONTRACT_CONTROLS", fkCalculated,
          QStringLiteral("Контроль договоров и ДО"));
    field(cdsBCONGOODS, "cdsBCONGOODS", "CONGOODS", fkData, QStringLiteral("Контроль номенклатуры"));
    field(cdsBCONGOODS_PRICE, "cdsBCONGOODS_PRICE", "CONGOODS_PRICE", fkData,
          QStringLiteral("Контроль нормативных цен"));
    field(cdsBCONSTAGE, "cdsBCONSTAGE", "CONSTAGE", fkData, QStringLiteral("Контроль графика оплаты"));
    field(cdsBYEAR_LIM_PERIOD, "cdsBYEAR_LIM_PERIOD", "YEAR_LIM_PERIOD", fkData, {});
    cdsBYEAR_LIM_PERIOD->SetAlignment(taLeftJustify);
    field(cdsBYEAR_LIM_PERIOD_CAPTION, "cdsBYEAR_LIM_PERIOD_CAPTION", "YEAR_LIM_PERIOD_CAPTION", fkCalculated,
          QStringLiteral("Период годового кассового плана"));
    cdsBYEAR_LIM_PERIOD_CAPTION->SetSize(10);
    field(cdsBTERRITORY_ID, "cdsBTERRITORY_ID", "TERRITORY_ID", fkData,
          QStringLiteral("Территория владельца бланка расходов"));
    field(cdsBDIRECTION_CONTROL, "cdsBDIRECTION_CONTROL", "DIRECTION_CONTROL", fkData, {});
    field(cdsBDIRECTION_CONTROL_IMAGEINDEX, "cdsBDIRECTION_CONTROL_IMAGEINDEX", "DIRECTION_CONTROL_IMAGEINDEX",
          fkCalculated, QStringLiteral("Контроль расходных обязательств"));
    field(cdsBORG_ID, "cdsBORG_ID", "ORG_ID", fkData, QStringLiteral("Организация-владелец бланка расходов"));
    field(cdsBBUDGET_ID, "cdsBBUDGET_ID", "BUDGET_ID", fkData, QStringLiteral("Бюджет"));
    field(cdsBBRING_LIM_ASS, "cdsBBRING_LIM_ASS", "BRING_LIM_ASS", fkData,
          QStringLiteral("Доведение бюджетных назначений"));
    field(cdsBBRING_LIM_ASS_IMAGEINDEX, "cdsBBRING_LIM_ASS_IMAGEINDEX", "BRING_LIM_ASS_IMAGEINDEX", fkCalculated,
          QStringLiteral("Доведение бюджетных назначений"));
    field(cdsBRECIPIENT_TERRITORY_ID, "cdsBRECIPIENT_TERRITORY_ID", "RECIPIENT_TERRITORY_ID", fkData,
          QStringLiteral("Территория бюджетополучателя"));
    // This field and cdsBDASSIGN_AMT may be gone after Init, which removes them and sets both
    // pointers to null unless the budget period is 3. Test the pointers before use.
    field(cdsBDDISTRIB_AMT, "cdsBDDISTRIB_AMT", "DDISTRIB_AMT", fkData, QStringLiteral("Ассигнования (изменения)"));
    cdsBDDISTRIB_AMT->SetDisplayFormat(kAmountFormat);
    field(cdsBDASSIGN_AMT, "cdsBDASSIGN_AMT", "DASSIGN_AMT", fkData, QStringLiteral("Лимиты (изменения)"));
    cdsBDASSIGN_AMT->SetDisplayFormat(kAmountFormat);
    field(cdsBrecipient_territory_caption, "cdsBrecipient_territory_caption", "recipient_territory_caption", fkLookup,
          QStringLiteral("Территория бюджетополучателя"));
    lookup(cdsBrecipient_territory_caption, ClientDM->cds_Territory_(), "RECIPIENT_TERRITORY_ID", "ID", "CAPTION",
           255);
    field(cdsBDIRECTION_ID, "cdsBDIRECTION_ID", "DIRECTION_ID", fkData, {});
    field(cdsBCOMPLETE_BLOCK, "cdsBCOMPLETE_BLOCK", "COMPLETE_BLOCK", fkData, {});
    field(cdsBEDIT_FLAG, "cdsBEDIT_FLAG", "EDIT_FLAG", fkData, {});
    field(cdsBBLOCK_ECONOMY, "cdsBBLOCK_ECONOMY", "BLOCK_ECONOMY", fkData, {});
    field(cdsBBLOCK_ECONOMY_IMAGEINDEX, "cdsBBLOCK_ECONOMY_IMAGEINDEX", "BLOCK_ECONOMY_IMAGEINDEX", fkCalculated,
          QStringLiteral("Экономия на закупках"));

    DS = new TDataSource(this);
    DS->SetName(QStringLiteral("DS"));
    DS->SetDataSet(cdsB);

    cdsI = new TNDataSet(this);
    cdsI->SetName(QStringLiteral("cdsI"));
    cdsI->SetDataStore(InverseStore);
    cdsI->SetReadOnly(false);
    cdsI->SetIndexFieldNames(QStringLiteral("ID"));
    cdsI->SetValidateRequiredFields(true);
    cdsI->SetFiltered(true);
    // A second helper is needed because the first one adds its fields to cdsB. The lookup helper
    // serves both data sets, as it works on whatever field it is given.
    auto inverseField = [this]<class T>(T*& member, const char* component, const char* name, TFieldKind kind) {
        member = cdsI->AddField<T>(QString::fromLatin1(name), kind, this);
        member->SetName(QString::fromLatin1(component));
    };
    inverseField(LargeintField1, "LargeintField1", "ID", fkData);
    inverseField(LargeintField12, "LargeintField12", "LINEGROUP_CODE", fkData);
    LargeintField12->SetDisplayLabel(QStringLiteral("Группа"));
    inverseField(StringField2, "StringField2", "LineGroupObo", fkLookup);
    StringField2->SetDisplayLabel(QStringLiteral("Группа"));
    lookup(StringField2, ExpenseDM->LineGroup_cds(), "LINEGROUP_CODE", "CODE", "CAPTION", 100);
    inverseField(cdsILINESCOPE, "cdsILINESCOPE", "LINESCOPE", fkData);
    inverseField(cdsIBLOCK_EXPENSE, "cdsIBLOCK_EXPENSE", "BLOCK_EXPENSE", fkData);
    inverseField(cdsIDIRECTION_CONTROL, "cdsIDIRECTION_CONTROL", "DIRECTION_CONTROL", fkData);
}

void TLineFrame::CreateGrid()
{
    LineGrid = new TNDBGrid(this, this);
    LineGrid->SetName(QStringLiteral("LineGrid"));
    // The filter panel starts at the bottom; Init moves it to the top.
    MainLayout->insertWidget(0, LineGrid, 1);
    LineGrid->SetDataSource(DS);
    // Lines can be changed and deleted in the grid but not inserted; AfterConstruction masks
    // insert and append off once more.
    LineGrid->SetAllowedOperations(TAllowedOperations(alopUpdateEh | alopDeleteEh));
    LineGrid->SetOptions(TGridOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                                      dgAlwaysShowSelection | dgConfirmDelete | dgCancelOnExit));
    LineGrid->SetOptionsEh(TGridOptionsEh(dghFixed3D | dghHighlightFocus | dghAutoSortMarking | dghMultiSortMarking |
                                          dghTraceColSizing | dghColumnResize | dghColumnMove));
    LineGrid->SetFooterRowCount(1);
    LineGrid->SetFooterColor(clAppWorkSpace);
    LineGrid->SetMainIndex(QStringLiteral("ID"));
    LineGrid->SetShowFindIfCharPressed(true);
    LineGrid->SetAlternateSelection(false);
    TFont font = LineGrid->Font();
    font.Name = QStringLiteral("MS Sans Serif");
    font.Height = -13;
    LineGrid->SetFont(font);
    // Field is passed on by reference, so the handler can replace the field by which the grid is
    // about to sort.
    LineGrid->OnGetSortField = [this](TNDBGrid* Sender, TField*& Field) { LineGridGetSortField(Sender, Field); };

    struct TDesignColumn
    {
        // The field names are plain ASCII and fit in char strings. The titles are Cyrillic and
        // therefore kept as UTF-16; a null title leaves the caption of the column unset here.
        const char* FieldName;
        int Width;   // 0 = the default width
        bool Visible;
        const char16_t* Title;
    };
    static const TDesignColumn kColumns[] = {
        {"BUDGET_ID", 100, true, nullptr},
        {"LineGroupCode_Caption", 30, false, nullptr},
        {"MemGroupCode_Caption", 192, true, nullptr},
        {"TERRITORY_ID", 169, true, nullptr},
        {"ORG_ID", 265, true, u"Организация-оператор бланка расходов"},
        {"DASSIGN_AMT", 0, true, nullptr},
        {"DDISTRIB_AMT", 0, true, nullptr},
        {"recipient_territory_caption", 250, true, nullptr},
    };
    TNColumns::TUpdate update(LineGrid->Columns());
    for (const TDesignColumn& c : kColumns) {
        TNColumn* column = LineGrid->Columns().Add();
        column->SetFieldName(QString::fromLatin1(c.FieldName));
        if (c.Width > 0)
            column->SetWidth(c.Width);
        if (c.Title)
            column->SetTitleCaption(QString::fromUtf16(c.Title));
        column->SetVisible(c.Visible);
    }

    // The image list must exist before Init runs, because AddFlagColumns hands it to the
    // BRING_LIM_ASS_IMAGEINDEX column.
    imlExpBudget = new TImageList(this);
    imlExpBudget->SetName(QStringLiteral("imlExpBudget"));
    FillBringImages(imlExpBudget);
}

void TLineFrame::CreateActions()
{
    LineFrameActions = new TActionList(this);
    LineFrameActions->SetName(QStringLiteral("LineFrameActions"));
    LineFrameActions->SetImages(ResModule::Images());

    // Pairs each TAction member with the QAction that the form made for it. The right-hand side
    // belongs to this very frame, so the table cannot be static. A new action needs a row here
    // before the menus or the Bind calls may use its member.
    const std::pair<TAction* TLineFrame::*, QAction*> kActions[] = {
        {&TLineFrame::ShowOneBLineDocAction, qaShowOneBLineDocAction},
        {&TLineFrame::ShowOneBLineMemAction, qaShowOneBLineMemAction},
        {&TLineFrame::ShowAllBLinesDocAction, qaShowAllBLinesDocAction},
        {&TLineFrame::ShowAllBLinesMemAction, qaShowAllBLinesMemAction},
        {&TLineFrame::ShowOneBLineBudgMemAction, qaShowOneBLineBudgMemAction},
        {&TLineFrame::ShowAllBLinesBudgMemAction, qaShowAllBLinesBudgMemAction},
        {&TLineFrame::SetupColumnsAction, qaSetupColumnsAction},
        {&TLineFrame::RestoreColumnsAction, qaRestoreColumnsAction},
        {&TLineFrame::CopyAction, qaCopyAction},
        {&TLineFrame::PasteAction, qaPasteAction},
        {&TLineFrame::InfoAction, qaInfoAction},
        {&TLineFrame::ClearFilterAction, qaClearFilterAction},
        {&TLineFrame::FilterAction, qaFilterAction},
        {&TLineFrame::PrintSetupAction, qaPrintSetupAction},
        {&TLineFrame::CopyTableAction, qaCopyTableAction},
        {&TLineFrame::actLineScope, qaactLineScope},
        {&TLineFrame::actAllLineScope, qaactAllLineScope},
        {&TLineFrame::actAllLineDescope, qaactAllLineDescope},
        {&TLineFrame::actBlockExpense, qaactBlockExpense},
        {&TLineFrame::actAllBlockExpense, qaactAllBlockExpense},
        {&TLineFrame::actAllUnBlockExpense, qaactAllUnBlockExpense},
        {&TLineFrame::actBlockComplete, qaactBlockComplete},
        {&TLineFrame::actBlockCompleteAll, qaactBlockCompleteAll},
        {&TLineFrame::actUnBlockCompleteAll, qaactUnBlockCompleteAll},
        {&TLineFrame::actBlockEconomy, qaactBlockEconomy},
        {&TLineFrame::actBlockEconomyAll, qaactBlockEconomyAll},
        {&TLineFrame::actUnBlockEconomyAll, qaactUnBlockEconomyAll},
        {&TLineFrame::actDisabledChecks, qaactDisabledChecks},
        {&TLineFrame::actAllDisabledChecks, qaactAllDisabledChecks},
        {&TLineFrame::actContractControls, qaactContractControls},
        {&TLineFrame::actYearLimPeriod, qaactYearLimPeriod},
        {&TLineFrame::actDirectionControl, qaactDirectionControl},
        {&TLineFrame::actDirectionControlAll, qaactDirectionControlAll},
        {&TLineFrame::actBring_Ass, qaactBring_Ass},
        {&TLineFrame::actAllBring_Ass, qaactAllBring_Ass},
        {&TLineFrame::actAllDisableBring_Ass, qaactAllDisableBring_Ass},
        {&TLineFrame::actBring_Lim, qaactBring_Lim},
        {&TLineFrame::actAllBring_Lim, qaactAllBring_Lim},
        {&TLineFrame::actAllDisableBring_Lim, qaactAllDisableBring_Lim},
        {&TLineFrame::actLineGroupChange, qaactLineGroupChange},
        {&TLineFrame::actAllLineGroupChange, qaactAllLineGroupChange},
        {&TLineFrame::actMemGroupChange, qaactMemGroupChange},
        {&TLineFrame::actAllMemGroupChange, qaactAllMemGroupChange},
        {&TLineFrame::actAllGroupChange, qaactAllGroupChange},
        {&TLineFrame::ShowDistribEditorAction, qaShowDistribEditorAction},
        {&TLineFrame::ShowAssEdtorAction, qaShowAssEdtorAction},
        {&TLineFrame::ShowLimEditorAction, qaShowLimEditorAction},
        {&TLineFrame::ShowExpCashEditorAction, qaShowExpCashEditorAction},
        {&TLineFrame::actCreateDoc, qaactCreateDoc},
        {&TLineFrame::actAmtCopy, qaactAmtCopy},
        {&TLineFrame::actAmtPaste, qaactAmtPaste},
        {&TLineFrame::actAmtStornoPaste, qaactAmtStornoPaste},
    };
    for (const auto& [member, qaction] : kActions)
        this->*member = LinkFormAction(this, LineFrameActions, qaction, this);
}

void TLineFrame::CreateMenus()
{
    GridMenu = new TPopupMenu(this);
    GridMenu->SetName(QStringLiteral("GridMenu"));
    // A null action makes a separator, which is an item with the caption "-". The new item is
    // returned so that the caller can keep it in a member.
    auto addItem = [this](TPopupMenu* menu, TAction* action, const QString& name = {}) {
        auto* item = new TMenuItem(this);
        if (!name.isEmpty())
            item->SetName(name);
        if (action)
            item->SetAction(action);
        else
            item->SetCaption(QStringLiteral("-"));
        menu->Items()->Add(item);
        return item;
    };
    // The first two entries must stay where they are: the code after the loop takes items 0 and 1
    // of the menu as the items for showing the documents of one line and of all lines. A null
    // entry becomes a separator.
    TAction* const kGridItems[] = {
        ShowOneBLineDocAction, ShowAllBLinesDocAction, nullptr, ShowOneBLineMemAction, ShowAllBLinesMemAction,
        nullptr, actLineScope, actAllLineScope, actAllLineDescope, actDisabledChecks, actAllDisabledChecks,
        actLineGroupChange, actAllLineGroupChange, actMemGroupChange, actAllMemGroupChange, actAllGroupChange,
        actContractControls, actBlockExpense, actAllBlockExpense, actAllUnBlockExpense, actBlockComplete,
        actBlockCompleteAll, actUnBlockCompleteAll, actYearLimPeriod, actDirectionControl, actDirectionControlAll,
        actBring_Ass, actAllBring_Ass, actAllDisableBring_Ass, actBring_Lim, actAllBring_Lim, actAllDisableBring_Lim,
        actBlockEconomy, actBlockEconomyAll, actUnBlockEconomyAll, nullptr, CopyAction, PasteAction, nullptr,
        InfoAction, ShowDistribEditorAction, ShowAssEdtorAction, ShowExpCashEditorAction, ShowLimEditorAction,
        nullptr};
    for (TAction* action : kGridItems)
        addItem(GridMenu, action);
    ShowOneBLineDocMenuItem = GridMenu->Items()->Items(0);
    ShowOneBLineDocMenuItem->SetName(QStringLiteral("ShowOneBLineDocMenuItem"));
    ShowOneBLineDocMenuItem->SetDefault(true);
    ShowAllBLinesDocMenuItem = GridMenu->Items()->Items(1);
    ShowAllBLinesDocMenuItem->SetName(QStringLiteral("ShowAllBLinesDocMenuItem"));
    // The clipboard items run the actions' handlers themselves.
    const struct { TAction* Action; const char* Name; void (TLineFrame::*Click)(TComponent*); } clipboardItems[] = {
        {CopyAction, "N2", &TLineFrame::N2Click}, {PasteAction, "N3", &TLineFrame::N3Click}};
    // The items are found by their action, not by position, so the copy and paste entries may be
    // moved within the table above.
    for (const auto& c : clipboardItems)
        for (int i = 0; i < GridMenu->Items()->Count(); ++i)
            if (TMenuItem* item = GridMenu->Items()->Items(i); item->Action() == c.Action) {
                item->SetName(QString::fromLatin1(c.Name));
                // Assigned after the item got its action, so the click runs N2Click or N3Click.
                // The member pointer is copied into the lambda, as the table it comes from ends
                // with this method.
                item->OnClick = [this, click = c.Click](TComponent* Sender) { (this->*click)(Sender); };
            }
    miCreate = new TMenuItem(this);
    miCreate->SetName(QStringLiteral("miCreate"));
    miCreate->SetCaption(QStringLiteral("Создать"));
    GridMenu->Items()->Add(miCreate);
    addItem(GridMenu, nullptr);
    addItem(GridMenu, SetupColumnsAction);

    pm_SetupFields = new TPopupMenu(this);
    pm_SetupFields->SetName(QStringLiteral("pm_SetupFields"));
    // SetupColumnsAction now stands in two menus. Both items refer to the same action object, so a
    // change to the action concerns both.
    mi_SetupColumns = addItem(pm_SetupFields, SetupColumnsAction, QStringLiteral("mi_SetupColumns"));
    mi_RestoreColumns = addItem(pm_SetupFields, RestoreColumnsAction, QStringLiteral("mi_RestoreColumns"));
}

void TLineFrame::AfterConstruction()
{
    TStdFrame::AfterConstruction();
    // The lists are made before any handler is connected, so a handler that fires early finds them
    // in place. They live until ReleaseOwnedLists, and code that runs later than that must not use
    // them.
    FSavedColumns = std::make_unique<QList<TNColumn*>>();
    FDeletedRows = std::make_unique<TStringList>();
    FDeletedRows->SetSorted(true);
    FFieldIndexList = std::make_unique<QHash<QString, int>>();
    FOrigValues = std::make_unique<TSavedCellValues>();
    TAllowedOperations allowed = LineGrid->AllowedOperations();
    // Clears the two bits and leaves the other permissions of the grid as they are, so update and
    // delete from CreateGrid stay allowed.
    allowed &= ~TAllowedOperations(alopInsertEh | alopAppendEh);
    LineGrid->SetAllowedOperations(allowed);
    InfoAction->SetShortCut(Quarn2ShortCuts::GetDocShowBudgInfo());
    // The Bind calls attach handlers to the actions, so they belong here, after the constructor
    // has made the actions and the menus. BindLineFlags, for one, dereferences its action pointers
    // without a test.
    BindControlRequests();
    BindLineFlags();
    BindBringing();
    BindLineGroups();
    BindViewSettings();
    BindGridMenu();
    BindClipboard();
    BindDocuments();
    BindEditingEvents();
    BindDisplayEvents();
}

void TLineFrame::BeforeDestruction()
{
    // The set-up form is freed here just when the frame owns it; with another owner, that owner
    // remains responsible. The pointer is cleared either way, so the later steps of destruction
    // see no form.
    if (FEditorSetup && FEditorSetup->Owner() == this)
        TComponent::Free(FEditorSetup.data());
    FEditorSetup = nullptr;
    // The host's callbacks are dropped before the lists go and before the base class tears down,
    // so these three cannot call back into the host while the frame is half destroyed.
    FOnShowDocuments = nullptr;
    FOnEditLine = nullptr;
    FOnSetGroupMode = nullptr;
    ReleaseOwnedLists();
    TStdFrame::BeforeDestruction();
}

// ---- Init -------------------------------------------------------------------------------

int TLineFrame::ReadSysYearLimPeriod()
{
    // Read from the system-parameter data set itself, not through GetSysParamValue.
    const Variant value = SysDM->cds_SysParam_()->Lookup(QStringLiteral("NAME"),
                                                         Variant(QStringLiteral("budget.year_lim_period")),
                                                         QStringLiteral("PARAM_VALUE"));
    // A missing parameter, an empty value and text that is not a number all end as 0, so callers
    // cannot tell these cases from a stored 0.
    return StrToIntDef(VarToStr(value), 0);
}

void TLineFrame::InsertChangeTwin(TProviderColumns& Columns, int Index)
{
    // The reference points into the list and may dangle after the insert, so the twin is finished
    // first and source is not touched afterwards. Setting ChangePair on both marks them as
    // belonging together. Example: ASSIGN_AMT%d at index 4 gets DASSIGN_AMT%d at index 5. The
    // quarterly loop in Init passes i++, so after index 4 it goes on at 6, behind the twin.
    TProviderColumn& source = Columns[Index];
    source.ChangePair = true;
    TProviderColumn twin = Expense_dm::CopyColumn(source);
    twin.FieldName = QStringLiteral("D") + source.FieldName;
    twin.Caption = source.Caption + QStringLiteral(" (Изменение)");
    twin.ChangePair = true;
    Columns.insert(Index + 1, twin);
}

void TLineFrame::AddFlagColumns()
{
    struct TFlagColumn
    {
        const char* FieldName;
        int Width;
        TImageList* Images;
        int KeyListLast;   // entry of the "1" key; -1 = no key list
        const char16_t* Hint;
        TField* Condition;   // the column is made only when this field is visible; null = always
    };
    TImageList* shared = ResModule::Images();
    // A row without images, such as DISABLED_CHECKS, shows its value as text. The key lists make
    // the value 1 pick one picture of the shared list: 13 for LINESCOPE, 15 for DIRECTION_CONTROL,
    // 12 for CONTRACT_CONTROLS. Columns with images but no key list get no such mapping here.
    const TFlagColumn columns[] = {
        {"LINESCOPE_IMAGEINDEX", 109, shared, 13,
         u"Использовать строку только в заявках на основе бюджетных обязательств", nullptr},
        {"BRING_LIM_ASS_IMAGEINDEX", 109, imlExpBudget, -1, u"Доведение бюджетных назначений", nullptr},
        {"BLOCK_EXPENSE_IMAGEINDEX", 109, shared, -1, u"Блокировать расход по строке", nullptr},
        {"BLOCK_ECONOMY_IMAGEINDEX", 109, shared, -1, u"Экономия на закупках", nullptr},
        {"DIRECTION_CONTROL_IMAGEINDEX", 109, shared, 15, u"Контроль расходных обязательств по строке", nullptr},
        {"DISABLED_CHECKS", 109, nullptr, -1, u"Отключение контролей для строки", cdsBDISABLED_CHECKS},
        {"CONTRACT_CONTROLS", 109, shared, 12, u"Настройка контролей по договорам", cdsBCONTRACT_CONTROLS},
        {"YEAR_LIM_PERIOD_CAPTION", 120, nullptr, -1, u"Настройка периода годового кассового плана",
         cdsBYEAR_LIM_PERIOD_CAPTION},
    };
    for (const TFlagColumn& c : columns) {
        // Visibility of the field is read once, at this moment. A field shown later does not get
        // its column from here, so field visibility has to be settled before Init.
        if (c.Condition && !c.Condition->Visible())
            continue;
        TNColumn* column = LineGrid->Columns().Add();
        column->SetFieldName(QString::fromLatin1(c.FieldName));
        if (c.Images)
            column->SetImageList(c.Images);
        if (c.KeyListLast >= 0)
            column->SetKeyList(FlagKeyList(c.KeyListLast));
        column->SetWidth(c.Width);
        column->Title().Hint = QString::fromUtf16(c.Hint);
        column->StickState();
        // qstrcmp returns 0 for equal strings. The savings column is created like the others but
        // starts hidden.
        if (qstrcmp(c.FieldName, "BLOCK_ECONOMY_IMAGEINDEX") == 0) {
            column->SetVisible(false);
            column->SetOwnShown(true);
        }
    }
}

void TLineFrame::Init(IClientObject* AObj, TEditMode aEditMode, TStrings* CBoxTermStrings, bool IsReference,
                      TSetGroupMode ASetGroupMode, TOnShowDocuments AShowDocuments, TOnEditLine ADoOnEdit,
                      TNotifyEvent ADoOnDataChange, bool UseEditorSetup, const QString& RegKey,
                      TOnGetEstimateId AGetEstimateId, TFooterValueType AFooterValueType, bool AUseInverseStore,
                      QStatusBar* AStatusBar, TNotifyEvent AOnAfterFilterChange,
                      TBeforeFilterChangeEvent AOnBeforeFilterChange)
{
    // 1. Rights and flags.
    FLimDocsEnabled = Quarn2SysDM->LimDocModuleEnabled();
    // These values are read first because later steps depend on them: FLimDocsEnabled decides on
    // the limit editor in step 4, and FExpCashPlanByQuarter chooses between the change columns of
    // step 14 and those of step 16.
    FExpCashPlanByQuarter = ExpenseDM->ExpCashPlanByQuarter();
    FCanChangeAssign = Quarn2SysDM->CanChangeAssign();
    FCanChangeLimit = Quarn2SysDM->CanChangeLimit();

    // 2. The change totals exist only in a three-year budget.
    if (BudgetDM->GetBudgetPeriod() != 3) {
        // The grid columns go before the fields they show, so no column is left pointing at a
        // removed field. A column that is not found is skipped. The field definitions in the
        // stores stay; just the data set and the grid lose the two totals.
        TNColumns& columns = LineGrid->Columns();
        for (const char* name : {"DASSIGN_AMT", "DDISTRIB_AMT"})
            if (TNColumn* column = columns.ColumnByName(QString::fromLatin1(name)))
                columns.Delete(columns.IndexOf(column));
        cdsB->RemoveField(cdsBDASSIGN_AMT);
        cdsB->RemoveField(cdsBDDISTRIB_AMT);
        cdsBDASSIGN_AMT = nullptr;
        cdsBDDISTRIB_AMT = nullptr;
    }

    // 3.
    FNegativeAmtColor = clWindowText;

    // 4. Editor actions (the mode is the argument: FEditMode is set in step 10).
    ShowAssEdtorAction->SetVisible(false);
    // Three conditions must hold together. In emDistrib with the limit module enabled the action
    // is shown; in emLim and emExpAssignment it is hidden whatever the module says.
    ShowLimEditorAction->SetVisible(aEditMode != emLim && aEditMode != emExpAssignment && FLimDocsEnabled);
    ShowExpCashEditorAction->SetVisible(aEditMode == emExpAssignment);
    ShowDistribEditorAction->SetVisible(false);

    // 5.
    FObj = AObj;

    // 6.
    AddFlagColumns();

    // 7.
    FBudgetVoted = Expbudget_utils::IsBudgetCommited(SysDM->BudgetID());

    // 8.
    TNotifyEvent onFilterChange = AOnAfterFilterChange
                                      ? std::move(AOnAfterFilterChange)
                                      : TNotifyEvent([this](TComponent* Sender) { OnAfterFilterChange(Sender); });
    // The change handler passed on is never empty: if the host gave none, it is the lambda that
    // calls OnAfterFilterChange and so reloads the data. The host's handler replaces that reload
    // and does not add to it.
    FilterFrame->Init(AObj, std::move(onFilterChange), std::move(AOnBeforeFilterChange));

    // 9.
    MainLayout->removeWidget(FilterPanel);
    // Taking a widget out of a Qt layout does not delete it, so the same panel goes back in at
    // position 0 and the grid moves down below it.
    MainLayout->insertWidget(0, FilterPanel);

    // 10.
    FOnShowDocuments = std::move(AShowDocuments);
    FOnEditLine = std::move(ADoOnEdit);
    FOnSetGroupMode = std::move(ASetGroupMode);
    FOnDataChange = std::move(ADoOnDataChange);
    FOnGetEstimateId = std::move(AGetEstimateId);
    FIsReference = IsReference;
    FUseIvserse = AUseInverseStore;
    FEditMode = aEditMode;
    FStatusBar = AStatusBar;
    FFooterValueType = AFooterValueType;

    // 11.
    const TLineFrameModeInfo& mode = ExpBudgetLine_Frame::ModeInfo(FEditMode);
    // The name joins the mode word and the name of the frame, so the same frame gets a different
    // name in each mode. With the name LineFrame, emAss gives AssDocLineFrame; emNone leaves it
    // empty.
    FEditorName = FEditMode == emNone ? QString() : QString::fromLatin1(mode.ModeWord) + Name();

    // 12.
    OriginStoreDoc->SetProviderName(QString::fromLatin1(mode.DocProvider));
    OriginStoreLimDoc->SetProviderName(QString::fromLatin1(mode.LimDocProvider));

    // 13.
    FTerms = ExpenseDM->GetTerms();
    // Both lists are fetched by the provider name of OriginStore, which differs from the document
    // providers set in step 12. They must be complete, twins included, before step 17 turns them
    // into grid columns.
    FTermColumns = ExpenseDM->GetTermColumns(OriginStore->ProviderName());
    FProviderColumns = ExpenseDM->GetProviderColumns(OriginStore->ProviderName());

    // 14.
    if (FEditMode == emExpCash && FExpCashPlanByQuarter)
        for (int i = 0; i < FProviderColumns.size(); ++i)
            if (FProviderColumns[i].FieldName.startsWith(QLatin1String("EXP_CASH_AMT_Q")))
                InsertChangeTwin(FProviderColumns, i++);

    // 15.
    FSysYearLimPeriod = ReadSysYearLimPeriod();

    // 16. Change twins of the mode's term templates.
    QStringList twinFormats;
    // The names are templates and %d is compared as plain text here, not filled in. One twin of a
    // template therefore stands for the change column of each term made from it.
    switch (FEditMode) {
    case emLim: twinFormats = {QStringLiteral("PLAN_AMT%d")}; break;
    case emAss: twinFormats = {QStringLiteral("ASSIGN_AMT%d")}; break;
    case emDistrib: twinFormats = {QStringLiteral("DISTRIB_AMT%d")}; break;
    case emExpAssignment: twinFormats = {QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("DISTRIB_AMT%d")}; break;
    case emExpCash:
        // With a quarterly cash plan the twins were already made in step 14, among the provider
        // columns, so no term template gets one here.
        if (!FExpCashPlanByQuarter)
            twinFormats = {QStringLiteral("EXP_CASH_AMT%d")};
        break;
    case emNone: break;
    }
    for (const QString& format : twinFormats)
        for (int i = 0; i < FTermColumns.size(); ++i)
            if (FTermColumns[i].FieldName == format) {
                // The insert changes the list being walked, so the loop stops at once. Each
                // template is expected once; if a template is absent, nothing is inserted and the
                // next one is tried. In emExpAssignment the search runs twice, for assignments and
                // for distribution.
                InsertChangeTwin(FTermColumns, i);
                break;
            }

    // 17.
    AddNonTermsColumns();
    AddTermsColumns();

    // 18.
    if (CBoxTermStrings)
        InitCBoxTermStrings(CBoxTermStrings, tkCurrentYear);

    // 19.
    if (UseEditorSetup)
        InitEditorSetup(RegKey);

    // 20. Client-only fields.
    const int prefixCount = int(std::size(kChangePrefixes));
    // The string begins with a comma and each name is followed by one, so a whole name can be
    // searched as ",NAME," without hitting part of a longer one. The fields of kLineFields alone
    // give ",VERSION,DASSIGN_AMT,DDISTRIB_AMT,DIRECTION_ID,EDIT_FLAG,".
    FLocalOnlyFields = QStringLiteral(",");
    for (int i = 0; i < OriginStore->FieldData().Count(); ++i) {
        TNFieldDataItem& item = OriginStore->FieldData().Items(i);
        // A field counts as client-only if its definition says so or if its name marks it as a
        // change twin. The flag and the list are set together and must agree.
        if (item.LocalOnly || StartsWithAny(item.Name(), kChangePrefixes, prefixCount)) {
            FLocalOnlyFields += item.Name() + u',';
            item.LocalOnly = true;
        }
    }
    // The document stores get the flag but add nothing to FLocalOnlyFields, which describes
    // OriginStore alone.
    for (int i = 0; i < OriginStoreDoc->FieldData().Count(); ++i) {
        TNFieldDataItem& item = OriginStoreDoc->FieldData().Items(i);
        if (StartsWithAny(item.Name(), kChangePrefixes, prefixCount))
            item.LocalOnly = true;
    }
    for (int i = 0; i < OriginStoreLimDoc->FieldData().Count(); ++i) {
        TNFieldDataItem& item = OriginStoreLimDoc->FieldData().Items(i);
        if (StartsWithAny(item.Name(), kChangePrefixes, prefixCount - 1))   // not DEXP_CASH_AMT
            item.LocalOnly = true;
    }

    // 21.
    SynchronizeStoresFields();
}

void TLineFrame::InitCBoxTermStrings(TStrings* List, int Kind)
{
    // Clearing first makes a repeated call replace the entries. The term code travels with the
    // caption as the attached object, so the chosen term can be read without parsing the text. If
    // no term has the wanted kind, the list ends up empty.
    List->Clear();
    for (const TTermRec& term : FTerms)
        if (term.Kind == Kind)
            List->AddObject(term.Caption, TStringsObject(term.Code));
}

// ---- what Init and loading need of the view set-up and change tracking --------------

void TLineFrame::ob_ClearOrigValues()
{
    // FOrigValues is dereferenced without a test, so call this only between AfterConstruction and
    // ReleaseOwnedLists.
    FOrigValues->Clear();
}

void TLineFrame::SetCurrentYearTerm(int Value)
{
    // The new term is stored before anything else, so that the colours and the field
    // synchronisation below work with the new value. The set-up form is optional, since Init makes
    // it only on request, hence the test.
    FCurrentYearTerm = Value;
    if (FEditorSetup)
        FEditorSetup->SetCurrentYearTerm(Value);
    // A reference frame and a frame in mode emNone have no edit mode to mark, so the colour step
    // is skipped. The fields are synchronised in either case.
    if (!FIsReference && FEditMode != emNone)
        SetEditColumnColor();
    SynchronizeStoresFields();
}

void TLineFrame::SetCurrentMonthTerm(int Value)
{
    // Same order as for the year: the value first, then the set-up form, the colours and the
    // fields. The year term is left as it is, so a caller that changes both has to call both
    // methods.
    FCurrentMonthTerm = Value;
    if (FEditorSetup)
        FEditorSetup->SetCurrentMonthTerm(Value);
    if (!FIsReference && FEditMode != emNone)
        SetEditColumnColor();
    SynchronizeStoresFields();
}

// Init installs this as the filter handler when the host passes none. The sender is not needed, as
// the current filter is read from FilterFrame at the time of the call.
void TLineFrame::OnAfterFilterChange(TComponent*)
{
    RefreshData(FilterFrame->GetFilterParams(nullptr), true, false);
}

