#include "documents/LineDocumentStdList_Form.h"

#include "Brondal/GridUtils.h"
#include "Brondal/Jobresulthandler.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/DateEdit.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/Quarnconst.h"
#include "Veskar/ClientObject.h"
#include "Veskar/Docprocessing.h"
#include "Veskar/StdDocListForm.h"
#include "Veskar/SysDM.h"
#include "controls/Menus.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "services/Environment.h"
#include "tovel_lib_rt/QvExcelRep.h"
#include "xml/XmlDom.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QToolBar>

namespace {

// The three sections are for positive, negative and zero values. The comma turns on thousands
// grouping, and the zero section ends with a space that is part of the output.
const QString kMoneyFormat = QStringLiteral(",0.00;-,0.00;0.00 ");

// One row of the two tables below, which BuildStore turns into store fields and parameters. Size
// is given for strings with a length limit and is 0 elsewhere, including the string parameters
// that hold ID lists.
struct TStoreField
{
    const char* Name;
    TNDataType Type;
    int Size;
};

// These names must match the fkData fields that BuildFields adds to cds: a data field without a
// row here has no source in the store. Calculated and lookup fields do not belong in this table.
const TStoreField kStoreFields[] = {
    {"ID", dtLong, 0},           {"DOCUMENT_ID", dtLong, 0},     {"TITLE_ID", dtLong, 0},
    {"DOCUMENTCLASS_ID", dtLong, 0}, {"DISPSTATUS_ID", dtLong, 0}, {"DOC_NUMBER", dtString, 20},
    {"DOC_DATE", dtDateTime, 0}, {"CARRY_DATE", dtDateTime, 0},  {"AMOUNT", dtCurrency, 0},
    {"DEBIT_ID", dtLong, 0},     {"CREDIT_ID", dtLong, 0},       {"DESCRIPTION", dtString, 2000},
    {"PARENT_ID", dtLong, 0},    {"LINES_AMOUNT", dtCurrency, 0},
};

// The store's initial parameters only. InitParams clears them and adds the names it receives, so a
// row added here does not reach a request made after Init.
const TStoreField kDesignParams[] = {
    {"FIELDNAME", dtString, 30},        {"BUDGETLINE_ID", dtLong, 0},       {"ESTIMATE_ID", dtLong, 0},
    {"RECIPIENT_ID", dtLong, 0},        {"PARENT_DOC", dtLong, 0},          {"ESTIMATE_ID_LIST", dtString, 0},
    {"RECIPIENT_ID_LIST", dtString, 0}, {"ORIGIN_PROVIDER", dtString, 100}, {"EXDOCCLASS_ID_LIST", dtString, 0},
};

bool IsMoneyField(const TField* field)
{
    return dynamic_cast<const TCurrencyField*>(field) || dynamic_cast<const TFMTBCDField*>(field);
}

// The form owns the editor as a component, while the panel is its visual parent. The name is set
// twice because the component name and the Qt object name are separate properties. Ten characters
// hold a date such as 31.12.2024 but no time part.
TNDateEdit* MakeDateEdit(TfrmLineDocumentStdList* form, QWidget* panel, const QString& name)
{
    auto* edit = new TNDateEdit(form, panel);
    edit->SetName(name);
    edit->setObjectName(name);
    edit->SetMaxLength(10);
    return edit;
}

QLabel* MakeLabel(QWidget* panel, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, panel);
    label->setObjectName(name);
    return label;
}

} // namespace

TfrmLineDocumentStdList::TfrmLineDocumentStdList(TComponent* owner, QWidget* parent) : TStdListForm(owner, parent)
{
    SetName(QStringLiteral("frmLineDocumentStdList"));
    SetCaption(QStringLiteral("Список документов"));
    // The order matters: BuildFields attaches st_DocumentList to cds, and BuildColumns takes the
    // field pointers that BuildFields stores. The filter editors come last but must exist before
    // cds is opened, since cdsFilterRecord reads them for each row it tests.
    BuildStore();
    BuildFields();
    BuildColumns();
    BuildFilterPanel();

    RefreshAction->SetShortCut(116);
    // Disabled as well as hidden, because hiding alone would not stop an action from being run by
    // other means.
    for (TAction* action : {NewAction, DeleteAction}) {
        action->SetEnabled(false);
        action->SetVisible(false);
    }
    act_RestoreFilter->SetVisible(true);
    FilterPnlAction->SetVisible(true);
    // Replaces the handler of the inherited action, so the edit command opens the row's document
    // through EditActionExecute.
    EditAction->OnExecute = [this](TComponent* sender) { EditActionExecute(sender); };

    actUniReportList = new TAction(this);
    actUniReportList->SetName(QStringLiteral("actUniReportList"));
    actUniReportList->SetCaption(QStringLiteral("Печать универсального списка выделенных документов"));
    actUniReportList->SetHint(actUniReportList->Caption());
    actUniReportList->SetImageIndex(31);
    actUniReportList->SetActionList(ListActions);
    actUniReportList->OnExecute = [this](TComponent* sender) { actUniReportListExecute(sender); };
    actUniReportList->OnUpdate = [this](TComponent* sender) { actUniReportListUpdate(sender); };
    QAction* btn_ReportDocs = ToolBar->addAction(actUniReportList->Caption());
    btn_ReportDocs->setObjectName(QStringLiteral("btn_ReportDocs"));
    // The Qt button has no slot of its own here; this link is what ties it to the action, whose
    // handlers are set above.
    new TActionLink(actUniReportList, btn_ReportDocs, false);

    // Gets no toolbar button here; it is offered through the popup menu, where PopupMenuPopup
    // passes it to fillMenuActions.
    RecarryAction = new TAction(this);
    RecarryAction->SetName(QStringLiteral("RecarryAction"));
    RecarryAction->SetCaption(QStringLiteral("Перезакат проводок"));
    RecarryAction->SetActionList(ListActions);
    RecarryAction->OnExecute = [this](TComponent* sender) { RecarryActionExecute(sender); };

    // Only partly configured at this point: FormCreate adds the template folder, and PrintReport
    // sets the template name before each job.
    QvExcelRep = new TQvExcelRep(this);
    QvExcelRep->SetName(QStringLiteral("QvExcelRep"));
    QvExcelRep->SetXLAName(QStringLiteral("QUARN2.xla"));
    QvExcelRep->SetSection(QStringLiteral("Template"));

    PopupMenu->OnPopup = [this](TComponent* sender) { PopupMenuPopup(sender); };
    Grid->OnGetCellParams = [this](TComponent* Sender, TNColumn* Column, TFont& AFont, TColor& Background,
                                   TGridDrawState State) { GridGetCellParams(Sender, Column, AFont, Background, State); };
}

// Declares the store's layout without opening it. The provider name is a starting value that
// InitParams replaces with the required PROVIDER entry.
void TfrmLineDocumentStdList::BuildStore()
{
    st_DocumentList = new TNDataStore(this);
    st_DocumentList->SetName(QStringLiteral("st_DocumentList"));
    st_DocumentList->SetProviderName(QStringLiteral("EXPBLINESDOCS"));
    // The same four fields form the grid's main index in BuildColumns, so change both together.
    // Account IDs are part of the key because one document can appear in several postings.
    st_DocumentList->SetIndexFields(QStringLiteral("DOCUMENT_ID;ID;DEBIT_ID;CREDIT_ID"));
    st_DocumentList->SetPacketSize(-1);
    st_DocumentList->SetHeadersUtilized(true);
    for (const TStoreField& f : kStoreFields)
        st_DocumentList->FieldData().Add(QString::fromLatin1(f.Name), f.Type, f.Size);
    for (const TStoreField& p : kDesignParams)
        st_DocumentList->Params().Add(QString::fromLatin1(p.Name), p.Type, p.Size);
    st_DocumentList->HeadData().Add(QStringLiteral("RECORD_COUNT"), dtLong);
}

void TfrmLineDocumentStdList::BuildFields()
{
    auto field = [](auto* f, const char* name, const QString& label = QString()) {
        f->SetName(QString::fromLatin1(name));
        if (!label.isEmpty())
            f->SetDisplayLabel(label);
        return f;
    };
    cdsID = field(cds->AddField<TLargeintField>(QStringLiteral("ID"), fkData, this), "cdsID", QStringLiteral("Instance_Link"));
    cdsID->SetVisible(false);
    cdsDOCUMENT_ID = field(cds->AddField<TLargeintField>(QStringLiteral("DOCUMENT_ID"), fkData, this), "cdsDOCUMENT_ID");
    cdsDOCUMENTCLASS_ID = field(cds->AddField<TLargeintField>(QStringLiteral("DOCUMENTCLASS_ID"), fkData, this),
                                "cdsDOCUMENTCLASS_ID", QStringLiteral("DocumentClass_ID"));
    cdsDISPSTATUS_ID = field(cds->AddField<TLargeintField>(QStringLiteral("DISPSTATUS_ID"), fkData, this), "cdsDISPSTATUS_ID");
    cdsDOC_NUMBER = field(cds->AddField<TStringField>(QStringLiteral("DOC_NUMBER"), fkData, this), "cdsDOC_NUMBER",
                          QStringLiteral("Номер"));
    cdsDOC_NUMBER->OnGetText = [this](TField* f, QString& text, bool display) { cdsDOC_NUMBERGetText(f, text, display); };
    cdsDOC_DATE = field(cds->AddField<TDateTimeField>(QStringLiteral("DOC_DATE"), fkData, this), "cdsDOC_DATE",
                        QStringLiteral("Дата"));
    cdsCARRY_DATE = field(cds->AddField<TDateTimeField>(QStringLiteral("CARRY_DATE"), fkData, this), "cdsCARRY_DATE",
                          QStringLiteral("Дата исполнения"));
    auto* description = cds->AddField<TStringField>(QStringLiteral("DESCRIPTION"), fkData, this);
    description->SetSize(2000);
    cdsDESCRIPTION = field(description, "cdsDESCRIPTION", QStringLiteral("Примечание"));
    cdsAMOUNT = field(cds->AddField<TBCDField>(QStringLiteral("AMOUNT"), fkData, this), "cdsAMOUNT", QStringLiteral("Сумма"));
    cdsLINES_AMOUNT = field(cds->AddField<TBCDField>(QStringLiteral("LINES_AMOUNT"), fkData, this), "cdsLINES_AMOUNT",
                            QStringLiteral("Сумма по строкам"));
    cdsAMOUNT->SetDisplayFormat(kMoneyFormat);
    cdsLINES_AMOUNT->SetDisplayFormat(kMoneyFormat);

    auto* status = cds->AddField<TStringField>(QStringLiteral("DocStatus_Name"), fkCalculated, this);
    status->SetSize(100);
    cdsDocStatus_Name = field(status, "cdsDocStatus_Name", QStringLiteral("Статус"));
    auto* documentClass = cds->AddField<TStringField>(QStringLiteral("DocumentClass"), fkLookup, this);
    documentClass->SetSize(100);
    documentClass->SetKeyFields(QStringLiteral("DOCUMENTCLASS_ID"));
    documentClass->SetLookupDataSet(SysDM->cds_DocumentClass_());
    documentClass->SetLookupKeyFields(QStringLiteral("ID"));
    documentClass->SetLookupResultField(QStringLiteral("CAPTION"));
    cdsDocumentClassObo = field(documentClass, "cdsDocumentClassObo", QStringLiteral("Класс"));
    cdsDEBIT_ID = field(cds->AddField<TLargeintField>(QStringLiteral("DEBIT_ID"), fkData, this), "cdsDEBIT_ID");
    cdsCREDIT_ID = field(cds->AddField<TLargeintField>(QStringLiteral("CREDIT_ID"), fkData, this), "cdsCREDIT_ID");
    auto account = [this, &field](const char* name, const char* component, const char* key, const QString& label) {
        auto* f = cds->AddField<TStringField>(QString::fromLatin1(name), fkLookup, this);
        f->SetSize(35);
        f->SetKeyFields(QString::fromLatin1(key));
        f->SetLookupDataSet(ClientDM->cds_Account_());
        f->SetLookupKeyFields(QStringLiteral("ID"));
        f->SetLookupResultField(QStringLiteral("ACCOUNT_NUMBER"));
        return field(f, component, label);
    };
    cdsDebitAccount = account("DebitAccount", "cdsDebitAccount", "DEBIT_ID", QStringLiteral("Дебет"));
    cdsCreditAccount = account("CreditAccount", "cdsCreditAccount", "CREDIT_ID", QStringLiteral("Кредит"));
    cdsTITLE_ID = field(cds->AddField<TLargeintField>(QStringLiteral("TITLE_ID"), fkData, this), "cdsTITLE_ID",
                        QStringLiteral("Шапка"));
    cdsTitleImageIndex = field(cds->AddField<TIntegerField>(QStringLiteral("TitleImageIndex"), fkCalculated, this),
                               "cdsTitleImageIndex", QStringLiteral(" "));
    cdsPARENT_ID = field(cds->AddField<TLargeintField>(QStringLiteral("PARENT_ID"), fkData, this), "cdsPARENT_ID");

    cds->SetDataStore(st_DocumentList);
    cds->SetIndexFieldNames(QStringLiteral("DOC_DATE;LINES_AMOUNT;DOCUMENT_ID;ID;DEBIT_ID;CREDIT_ID"));
    cds->SetFiltered(true);
    cds->OnCalcFields = [this](TNDataSet* dataSet) { cdsCalcFields(dataSet); };
    cds->OnFilterRecord = [this](TNDataSet* dataSet, bool& accept) { cdsFilterRecord(dataSet, accept); };
}

// Adds the grid columns from a table whose order is the order of creation. Visibility given here
// is a default: InitParams later switches the account and execution date columns by mode.
void TfrmLineDocumentStdList::BuildColumns()
{
    struct TColumnDef { TField* Field; int Width; TFooterValueType Footer; bool Visible; };
    const TColumnDef columns[] = {
        {cdsID, 64, fvtNon, false},          {cdsDocStatus_Name, 130, fvtNon, true},
        {cdsDOC_NUMBER, 100, fvtCount, true}, {cdsLINES_AMOUNT, 100, fvtSum, true},
        {cdsAMOUNT, 100, fvtSum, false},     {cdsDOC_DATE, 80, fvtNon, true},
        {cdsCARRY_DATE, 131, fvtNon, true},  {cdsDocumentClassObo, 200, fvtNon, true},
        {cdsDebitAccount, 120, fvtNon, true}, {cdsCreditAccount, 120, fvtNon, true},
        {cdsDESCRIPTION, 300, fvtNon, true}, {cdsTITLE_ID, 64, fvtNon, false},
    };
    // The count and sum footers declared in the table need this row to appear in.
    Grid->SetFooterRowCount(1);
    Grid->SetAlternateSelection(true);
    Grid->SetMainIndex(QStringLiteral("DOCUMENT_ID;ID;DEBIT_ID;CREDIT_ID"));
    for (const TColumnDef& c : columns) {
        TNColumn* column = Dbutils::AddColumn(Grid, c.Field, c.Footer);
        column->SetWidth(c.Width);
        column->SetVisible(c.Visible);
    }
    // The lookups below use the result without a null check, so each name used here must keep its
    // row in the table above. InitParams does check, and tolerates a missing column.
    TNColumns& all = Grid->Columns();
    all.ColumnByName(QStringLiteral("ID"))->SetTitleCaption(QStringLiteral("ID"));
    all.ColumnByName(QStringLiteral("TITLE_ID"))->SetTitleCaption(QStringLiteral("ID шапки"));
    TNColumn* number = all.ColumnByName(QStringLiteral("DOC_NUMBER"));
    number->SetAlignment(taRightJustify);
    number->Footer().Value = QStringLiteral("Документов: ");
    all.ColumnByName(QStringLiteral("DOC_DATE"))->SetAlignment(taCenter);
    all.ColumnByName(QStringLiteral("CARRY_DATE"))->SetAlignment(taCenter);
    // The markers only describe the order in the column titles; the sorting itself comes from
    // SetIndexFieldNames in BuildFields.
    all.ColumnByName(QStringLiteral("DOC_DATE"))->Title().SortMarker = smDownEh;
    all.ColumnByName(QStringLiteral("DOC_DATE"))->Title().SortIndex = 1;
    all.ColumnByName(QStringLiteral("LINES_AMOUNT"))->Title().SortMarker = smDownEh;
    all.ColumnByName(QStringLiteral("LINES_AMOUNT"))->Title().SortIndex = 2;
}

void TfrmLineDocumentStdList::BuildFilterPanel()
{
    auto* layout = new QHBoxLayout(pnl_StdListFilter);
    lbl_flrDateFrom = MakeLabel(pnl_StdListFilter, QStringLiteral("lbl_flrDateFrom"), QStringLiteral("Дата с:"));
    edtDateFrom = MakeDateEdit(this, pnl_StdListFilter, QStringLiteral("edtDateFrom"));
    lbl_flrDateTo = MakeLabel(pnl_StdListFilter, QStringLiteral("lbl_flrDateTo"), QStringLiteral("по:"));
    edtDateTo = MakeDateEdit(this, pnl_StdListFilter, QStringLiteral("edtDateTo"));
    Label1 = MakeLabel(pnl_StdListFilter, QStringLiteral("Label1"), QStringLiteral("Дата зачисления с:"));
    edtCarryDateFrom = MakeDateEdit(this, pnl_StdListFilter, QStringLiteral("edtCarryDateFrom"));
    Label2 = MakeLabel(pnl_StdListFilter, QStringLiteral("Label2"), QStringLiteral("по:"));
    edtCarryDateTo = MakeDateEdit(this, pnl_StdListFilter, QStringLiteral("edtCarryDateTo"));
    for (QWidget* w : std::initializer_list<QWidget*>{lbl_flrDateFrom, edtDateFrom, lbl_flrDateTo, edtDateTo, Label1,
                                                      edtCarryDateFrom, Label2, edtCarryDateTo})
        layout->addWidget(w);
    // The stretch takes the spare width, which keeps the labels and editors together at the left.
    layout->addStretch(1);
    // The two start editors copy their date to the end editor, while the two end editors go
    // through CheckDateEdits; both ways finish by running the filter.
    edtDateFrom->OnClick = [this](TComponent* s) { edtDateFromClick(s); };
    edtDateTo->OnClick = [this](TComponent* s) { edtDateToClick(s); };
    edtCarryDateFrom->OnClick = [this](TComponent* s) { edtCarryDateFromClick(s); };
    edtCarryDateTo->OnClick = [this](TComponent* s) { edtCarryDateToClick(s); };
}

// The base class sets up first. The template folder is the Reports folder under the program
// folder, so templates are found independently of the current directory.
void TfrmLineDocumentStdList::FormCreate()
{
    TStdListForm::FormCreate();
    QvExcelRep->SetTemplatesFolder(QDir(Services::Environment()->programFolder()).filePath(QStringLiteral("Reports")));
    AddTitleImageColumn();
}

void TfrmLineDocumentStdList::BeforeDestruction()
{
    // Unregisters before the base teardown, so the notifier no longer holds this window's client
    // object while the form goes away. The registration is for the object and not for the form,
    // which is why it was kept in FNotifyObj.
    docProc->DeleteNotifySink(FNotifyObj);
    FNotifyObj = nullptr;
    TStdListForm::BeforeDestruction();
}

void TfrmLineDocumentStdList::Init(const QString& Name, IClientObject* Obj, const QString& Params, bool Flag)
{
    // Runs before the base Init so that provider and parameters are in place by then; a bad list
    // throws here and the base Init is not reached. The caption is set last so that it stands
    // whatever the base does.
    InitParams(Obj, Params);
    TStdListForm::Init(Name, Obj, Params, Flag);
    SetCaption(FOriginCaption);
}

void TfrmLineDocumentStdList::InitParams(IClientObject* Obj, const QString& Params)
{
    TStringList list;
    list.SetCommaText(Params);
    // An item that is no NAME=VALUE pair cannot be a store parameter.
    for (int i = 0; i < list.Count(); ++i)
        if (list.Names(i).trimmed().isEmpty())
            throw Exception(QStringLiteral("Неверный элемент списка параметров: \"%1\"").arg(list.Strings(i)));

    // The bit of value 1 asks for documents; the other bits are the server's.
    FPostingsMode = (StrToIntDef(list.Values(QStringLiteral("PARENT_DOC")), 0) & 1) == 0;
    FOriginCaption = FPostingsMode ? QStringLiteral("Список проводок") : QStringLiteral("Список документов");
    FNegativeAmtColor = StrToIntDef(list.Values(QStringLiteral("NegativeAmtColor")), clWindowText);
    if (const QString caption = list.Values(QStringLiteral("CAPTION")); !caption.isEmpty())
        FOriginCaption += QStringLiteral(" (") + caption + QLatin1Char(')');
    const QString provider = list.Values(QStringLiteral("PROVIDER"));
    if (provider.trimmed().isEmpty())
        throw Exception(QStringLiteral("Не определен параметр PROVIDER"));
    st_DocumentList->SetProviderName(provider);

    TNColumns& columns = Grid->Columns();
    for (const char* name : {"DebitAccount", "CreditAccount"})
        if (TNColumn* column = columns.ColumnByName(QString::fromLatin1(name)))
            column->SetVisible(FPostingsMode);
    if (TNColumn* column = columns.ColumnByName(QStringLiteral("CARRY_DATE")))
        column->SetVisible(!FPostingsMode);

    for (const char* name : {"CAPTION", "PROVIDER"})
        if (const int index = list.IndexOfName(QString::fromLatin1(name)); index >= 0)
            list.Delete(index);

    cds->Close();
    st_DocumentList->Close();
    st_DocumentList->Params().Clear();
    for (int i = 0; i < list.Count(); ++i)
        st_DocumentList->Params().Add(list.Names(i)).SetAsString(list.ValueFromIndex(i));
    if (isVisible())
        cds->Open();

    RegisterNotifications(Obj, list.Values(QStringLiteral("DOCUMENTCLASS_ID_LIST")));
}

void TfrmLineDocumentStdList::RegisterNotifications(IClientObject* Obj, const QString& ClassList)
{
    docProc->DeleteNotifySink(Obj);
    FNotifyObj = Obj;
    // In list order: a bad entry raises with the classes before it registered.
    QSet<qint64> met;
    const auto add = [&](qint64 id) {
        if (!met.contains(id)) {
            met.insert(id);
            docProc->AddNotifySink(Obj, {0, id});
        }
    };
    for (const QString& entry : ClassList.split(QLatin1Char(','))) {
        if (!entry.trimmed().isEmpty())
            add(StrToInt64(entry.trimmed()));
    }
    for (qint64 id : Quarnconst::DirectionClasses)
        add(id);
}

// At most one of the branches runs, and the base class then gets the event in any case, unless a
// branch throws.
void TfrmLineDocumentStdList::NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data,
                                          uint16_t& Processed)
{
    // New parameters are accepted only from the window's own client object; the same event from
    // another sender goes straight to the base class.
    if (EventCode == NE_NEW_PARAMS && Sender && Sender == GetObj()) {
        st_DocumentList->Close();
        InitParams(GetObj(), VarToStr(Data));
        SetCaption(FOriginCaption);
    } else if (EventCode == NE_REFRESH && isVisible()) {
        RefreshAndLocate(Sender, EventCode, Data);
    } else if (Sender && Sender->QueryDocument() && (EventCode == NE_CHILD_RESULT || EventCode == NE_DOCUMENT_CHANGED)) {
        // Unlike the branch above, this one does not test visibility. The test for a document
        // matters, because RefreshAndLocate dereferences the sender and its document for
        // NE_CHILD_RESULT.
        RefreshAndLocate(Sender, EventCode, Data);
    }
    TStdListForm::NotifyEvent(Sender, EventCode, Data, Processed);
}

// Reloads the rows and then tries to move to the one the event concerns. For a child result the ID
// comes from the root element of the sender's document, otherwise from Data. Sender may be null
// for NE_REFRESH, so it must be used only in the child result branch.
void TfrmLineDocumentStdList::RefreshAndLocate(IClientObject* Sender, uint32_t EventCode, const Variant& Data)
{
    RefreshList(false);
    // Follows the reload, because the selection was made on the previous set of rows.
    Grid->SelectedRows().Refresh();
    Variant id = Variant::Null();
    if (EventCode == NE_CHILD_RESULT) {
        // An editor's document without a root element locates nothing.
        IXMLDOMDocument doc = CoDOMDocument::Create();
        if (doc.loadXML(Sender->QueryDocument()->GetXML()))
            if (const IXMLDOMElement root = doc.documentElement())
                id = root.getAttribute(QStringLiteral("ID"));
    } else if (!Data.IsEmpty() && !VarToStr(Data).isEmpty()) {
        id = Data;
    }
    // With no ID the cursor stays where the refresh left it. A row outside the current list is
    // simply not found, and the result of Locate is not examined.
    if (!id.IsNull())
        cds->Locate(QStringLiteral("ID"), id);
}

void TfrmLineDocumentStdList::AfterExecDocXML(const IXMLDOMElement& Element, std::exception_ptr& E)
{
    TStdListForm::AfterExecDocXML(Element, E);
    // Runs after the base class has dealt with the result or error, so the list shows what the
    // action changed. If the base throws, there is no refresh.
    RefreshList(false);
}

void TfrmLineDocumentStdList::cdsCalcFields(TNDataSet*)
{
    // A status is looked up by class and status ID together. A pair without an entry gives an
    // empty caption, not an error.
    const Variant status = SysDM->cds_DocStatus_()->Lookup(
        QStringLiteral("DOCUMENTCLASS_ID;DISPSTATUS_ID"),
        VarArrayOf({Variant(cdsDOCUMENTCLASS_ID->AsString()), Variant(cdsDISPSTATUS_ID->AsString())}),
        QStringLiteral("CAPTION"));
    cdsDocStatus_Name->SetAsString(status.IsNull() ? QString() : VarToStr(status));
    // Rows with a title document get image index 1 and the rest get -1. EditActionExecute makes
    // the same distinction when it chooses what to open.
    cdsTitleImageIndex->SetAsInteger(cdsTITLE_ID->IsNull() ? -1 : 1);
}

// Trims only the text that is handed out; the stored value keeps its padding. The display flag is
// ignored, so text for display and for editing is the same.
void TfrmLineDocumentStdList::cdsDOC_NUMBERGetText(TField* Sender, QString& Text, bool)
{
    Text = Sender->AsString().trimmed();
}

void TfrmLineDocumentStdList::cdsFilterRecord(TNDataSet*, bool& Accept)
{
    // Bounds are inclusive full date-time values; an empty editor sets no bound.
    const double docDate = cdsDOC_DATE->AsDateTime().Days();
    const double carryDate = cdsCARRY_DATE->AsDateTime().Days();
    // Both comparisons are strict, so a value equal to the bound passes. With bounds of 10 and 12
    // March, midnight on the 10th is accepted and the 9th is rejected.
    const auto below = [](double value, const TNDateEdit* bound) { return !bound->IsEmpty() && value < bound->Date().Days(); };
    const auto above = [](double value, const TNDateEdit* bound) { return !bound->IsEmpty() && value > bound->Date().Days(); };
    // The two ranges combine: a row that fails either the document date range or the execution
    // date range is dropped.
    Accept = !(below(docDate, edtDateFrom) || above(docDate, edtDateTo) || below(carryDate, edtCarryDateFrom)
               || above(carryDate, edtCarryDateTo));
}

// Choosing a start date narrows the range to that day, replacing any end date; the end can then be
// moved later. Clearing the start leaves the end as it was.
void TfrmLineDocumentStdList::edtDateFromClick(TComponent*)
{
    if (!edtDateFrom->IsEmpty())
        edtDateTo->SetDate(edtDateFrom->Date());
    FilterControlClick(edtDateFrom);
}

// The end is the changed bound and the start is the one that gives way: with a start of 10 March,
// choosing 5 March as the end moves the start to the 5th.
void TfrmLineDocumentStdList::edtDateToClick(TComponent*)
{
    CheckDateEdits(edtDateFrom, edtDateTo, edtDateTo, edtDateFrom, false);
}

void TfrmLineDocumentStdList::edtCarryDateFromClick(TComponent*)
{
    if (!edtCarryDateFrom->IsEmpty())
        edtCarryDateTo->SetDate(edtCarryDateFrom->Date());
    FilterControlClick(edtCarryDateFrom);
}

void TfrmLineDocumentStdList::edtCarryDateToClick(TComponent*)
{
    CheckDateEdits(edtCarryDateFrom, edtCarryDateTo, edtCarryDateTo, edtCarryDateFrom, false);
}

// Changed is the editor the user touched and Other is the one that may be moved. The handlers here
// pass false for FillEmpty, so an empty other bound is not filled by the first test.
void TfrmLineDocumentStdList::CheckDateEdits(TNDateEdit* FromEdit, TNDateEdit* ToEdit, TNDateEdit* Changed,
                                             TNDateEdit* Other, bool FillEmpty)
{
    if (Other->IsEmpty() && !Changed->IsEmpty() && FillEmpty) {
        Other->SetDate(Changed->Date());
        return;
    }
    // The other bound follows, and the rows are filtered by the bounds shown.
    if (!ToEdit->IsEmpty() && ToEdit->Date() < FromEdit->Date())
        Other->SetDate(Changed->Date());
    FilterControlClick(Changed);
}

void TfrmLineDocumentStdList::EditActionExecute(TComponent*)
{
    // Without a current row the ID fields below have nothing to offer, so the command does
    // nothing.
    if (!cds->Active() || cds->IsEmpty())
        return;
    // A row that belongs to a title document opens the title: with TITLE_ID 70 and ID 12, document
    // 70 is shown. A row without one opens by its own ID.
    const qint64 id = cdsTITLE_ID->IsNull() ? cdsID->AsLargeInt() : cdsTITLE_ID->AsLargeInt();
    Docprocessing::DocShow(id, cdsDOCUMENTCLASS_ID->AsLargeInt(), QString(), GetObj());
}

// Rebuilds the whole menu each time it opens, because the document actions depend on the rows
// selected at that moment.
void TfrmLineDocumentStdList::PopupMenuPopup(TComponent*)
{
    TMenuItem* items = PopupMenu->Items();
    // Without this, items from the previous opening would pile up.
    items->Clear();
    if (!cds->Active())
        cds->Open();
    const auto add = [&](const QString& caption, const QString& hint, TAction* action) {
        auto* item = new TMenuItem(PopupMenu);
        // The action is assigned before the caption and hint, since assigning an action can bring
        // its own texts with it and these should win.
        item->SetAction(action);
        item->SetCaption(caption);
        if (!hint.isEmpty())
            item->SetHint(hint);
        items->Add(item);
        return item;
    };
    if (!cds->IsEmpty()) {
        // Adds the document actions for the selected rows and routes their clicks to
        // MenuItemClick. Edit and recarry are handed over as existing actions with handlers of
        // their own.
        TStdDocListForm::fillMenuActions(PopupMenu, cds, Grid->SelectedRows(), nullptr, EditAction, RecarryAction,
                                         nullptr, nullptr, -1, [this](TComponent* sender) { MenuItemClick(sender); },
                                         QStringLiteral("ID"));
        // A caption of a single hyphen makes the item a separator. It is added only together with
        // the document actions, so an empty list gets a menu without a leading line.
        add(QStringLiteral("-"), QString(), nullptr);
    }
    add(QStringLiteral("&Обновить список"), QStringLiteral("Обновить список"), RefreshAction);
    add(QStringLiteral("&Настроить список..."), QString(), SetupAction);
}

void TfrmLineDocumentStdList::MenuItemClick(TComponent* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    // The clicked item's name and caption tell the framework which action to run. Completion comes
    // back through AfterExecDocXML, which refreshes the list.
    TStdDocListForm::makeAsyncActions(
        this, item->Name(), item->Caption(), cds, Grid, -1,
        [this](const IXMLDOMElement& element, std::exception_ptr& error) { AfterExecDocXML(element, error); }, GetObj(),
        QStringLiteral("ID"), QStringLiteral("VERSION"), 0);
}

void TfrmLineDocumentStdList::RecarryActionExecute(TComponent*) { TStdDocListForm::Recarry(Grid, cds, this); }

void TfrmLineDocumentStdList::GridGetCellParams(TComponent*, TNColumn* Column, TFont& AFont, TColor&,
                                                TGridDrawState State)
{
    TField* field = Column ? Column->Field() : nullptr;
    // Only values strictly below zero go on; Currency() is zero, so a zero amount keeps the normal
    // font, as do null values and columns without a field.
    if (!field || !IsMoneyField(field) || field->IsNull() || !(field->AsCurrency() < Currency()))
        return;
    // On a selected row the default text colour is swapped for the window colour, to stand out
    // against the highlight. A colour requested through NegativeAmtColor is used whether the row
    // is selected or not.
    AFont.Color = State.testFlag(gdSelected) && FNegativeAmtColor == clWindowText ? clWindow : FNegativeAmtColor;
}

void TfrmLineDocumentStdList::actUniReportListUpdate(TComponent*)
{
    // The register covers selected documents, so the action is available only while there is a
    // selection.
    actUniReportList->SetEnabled(Grid->SelectedRows().Count() > 0);
}

void TfrmLineDocumentStdList::actUniReportListExecute(TComponent*)
{
    PrintReport(QStringLiteral("REP_ARMDOCSREESTR"), QStringLiteral("run"), QStringLiteral("ARMDocsReestr.xlt"),
                [this](IXMLDOMElement& element) { SetAlterPrintListTask(element); });
}

// Builds a one-element XML request, lets the caller extend it, and starts the job. A new report
// needs its own element name, template and, where it has data to add, an AlterTask.
void TfrmLineDocumentStdList::PrintReport(const QString& ElementName, const QString& Action,
                                          const QString& TemplateFile, const TAlterTask& AlterTask)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement root = doc.createElement(ElementName);
    doc.appendChild(root);
    root.setAttribute(QStringLiteral("action"), Action);
    root.setAttribute(QStringLiteral("XLT_FILENAME"), TemplateFile);
    root.setAttribute(QStringLiteral("class"), "0");
    // An empty function is allowed and leaves just the attributes set above. The call must come
    // before the job starts, or its data would miss the request.
    if (AlterTask)
        AlterTask(root);
    // Set before the job starts, because ResutHandler asks QvExcelRep for the template when the
    // result arrives.
    QvExcelRep->SetTemplateName(TemplateFile);
    Jobresulthandler::ExecJobXMLEx(
        root, [this](IExecXMLResult* result, std::exception_ptr error) { ResutHandler(result, error); }, this, true,
        true);
}

// Adds the list data to the request, taking the rows from cds and the selection from the grid. It
// is virtual, so a derived list can send different data with the same report command.
void TfrmLineDocumentStdList::SetAlterPrintListTask(IXMLDOMElement& Element)
{
    DataSetToElement(Element, cds, Grid, GetFormRegistryKey(), Caption());
}

void TfrmLineDocumentStdList::ResutHandler(IExecXMLResult* Result, std::exception_ptr E)
{
    // A failed job has no result to print, so its error is passed on before Result is touched.
    if (E)
        std::rethrow_exception(E);
    const QString text = Result->GetText();
    // RunReportFile gets the first chance to handle the result; only when it returns false does
    // the text go to the spreadsheet template as report data.
    if (!RunReportFile(Result, text, QvExcelRep->Template(), 0))
        QvExcelRep->RunReport(0, text);
}
