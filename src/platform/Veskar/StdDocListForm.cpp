/*
 * Builds the document filter, the record counter and the status column of a list, and turns grid
 * rows into menu items and document requests. A change in a watched filter control leads through
 * FilterControlClick to a new read, and RefreshList fixes the order of that read: parameters,
 * rows, position, selection, counter. Init has to store the class first, because
 * SetDataStoreParams sends it with each read. The menu and request routines are static and take
 * their data set and grid as arguments; both choose rows through ActionRows, so an action runs on
 * the same rows its menu item was offered for.
 */
#include "Veskar/StdDocListForm.h"

#include "Brondal/DateEdit.h"
#include "Brondal/GridSelection.h"
#include "Brondal/Nerror.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Veskar/Docprocessing.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"
#include "Veskar/SysDM.h"
#include "controls/Menus.h"
#include "services/Guard.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/SysUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <set>

namespace {

// The emptiness test comes first, so an empty editor gives an empty parameter rather than some
// converted zero date.
QString DateParam(const TNDateEdit* Edit)
{
    return Edit->IsEmpty() ? QString() : DateTimeToQDate(Edit->Date()).toString(Qt::ISODate);
}

// Spaces are dropped and a comma counts as the decimal point, so "1 234,50" is parsed as
// "1234.50". Text that is blank after this means no limit. Text that does not parse raises with
// the caption and the text exactly as the user typed it.
QString AmountParam(const QLineEdit* Edit, const QString& Caption)
{
    const QString text = Edit->text().trimmed().remove(QLatin1Char(' '));
    if (text.isEmpty())
        return QString();
    Currency value;
    if (!TryStrToCurr(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), value))
        throw ENError(QStringLiteral("Неверная сумма в фильтре \"%1\": \"%2\"").arg(Caption, Edit->text()), -1);
    return CurrToStr(value);
}

// The rows an action works on: the selected ones in selection order, else the current one.
std::vector<int> ActionRows(TNDataSet* DataSet, const TBMListEh& SelectedRows)
{
    std::vector<int> rows;
    if (!DataSet->Active() || DataSet->IsEmpty())
        return rows;
    // Without a selection the current row stands in, found through the data set's bookmark.
    if (!SelectedRows.HasSelection()) {
        rows.push_back(DataSet->RowOfRowID(DataSet->Bookmark()));
        return rows;
    }
    // A selected bookmark that no longer leads to a row is dropped. If that happens to each of
    // them the result is empty; the current row does not step in, so an action cannot hit a row
    // the user did not pick.
    for (TBookmark bookmark : SelectedRows.Bookmarks())
        if (const int row = DataSet->RowOfRowID(DataSet->BookmarkToRowID(bookmark)); row >= 0)
            rows.push_back(row);
    return rows;
}

// Reads by row index, so callers can walk many rows without moving the data set's position
// themselves. A field the data set lacks reads as empty text, the same as an empty value.
QString RowText(TNDataSet* DataSet, int Row, const QString& FieldName)
{
    const TField* field = DataSet->FindField(FieldName);
    return field ? VarToStr(DataSet->RowValue(Row, field)) : QString();
}

// With ClassID -1 a missing or non-numeric DOCUMENTCLASS_ID gives class 0.
qint64 RowClass(TNDataSet* DataSet, int Row, qint64 ClassID)
{
    return ClassID != -1 ? ClassID : StrToInt64Def(RowText(DataSet, Row, QStringLiteral("DOCUMENTCLASS_ID")), 0);
}

QLabel* MakeLabel(QWidget* Panel, const QString& Name, const QString& Text)
{
    auto* label = new QLabel(Text, Panel);
    label->setObjectName(Name);
    return label;
}

QLineEdit* MakeLineEdit(QWidget* Panel, const QString& Name)
{
    auto* edit = new QLineEdit(Panel);
    edit->setObjectName(Name);
    return edit;
}

} // namespace

// The handlers are lambdas that call virtual methods, so a derived list changes the behaviour by
// overriding the method and need not assign the events again.
TStdDocListForm::TStdDocListForm(TComponent* owner, QWidget* parent) : TStdListForm(owner, parent)
{
    // Calculated: the store does not deliver this field, cdsCalcFields fills it for each row.
    auto* status = cds->AddField<TStringField>(QStringLiteral("DocStatus_Name"), fkCalculated, this);
    status->SetSize(100);
    status->SetName(QStringLiteral("cdsDocStatus_Name"));
    status->SetDisplayLabel(QStringLiteral("Статус"));
    cdsDocStatus_Name = status;
    cds->OnCalcFields = [this](TNDataSet* dataSet) { cdsCalcFields(dataSet); };
    Grid->OnGetSortField = [this](TNDBGrid* sender, TField*& field) { GridGetSortField(sender, field); };
    EditAction->OnExecute = [this](TComponent* sender) { EditActionExecute(sender); };
    PopupMenu->OnPopup = [this](TComponent* sender) { mnu_popupPopup(sender); };
    new TPopupMenuBinding(Grid, PopupMenu);

    // This layout must exist before the first AddFilterRow call, which adds to it. Derived
    // constructors run after this one and can therefore add rows of their own.
    FFilterRows = new QVBoxLayout(pnl_StdListFilter);
    FFilterRows->setContentsMargins(4, 4, 4, 4);
    QHBoxLayout* row = AddFilterRow();
    lbl_DateFrom = MakeLabel(pnl_StdListFilter, QStringLiteral("lbl_DateFrom"), QStringLiteral("Дата с:"));
    fltr_DateFrom = new TNDateEdit(this, pnl_StdListFilter);
    fltr_DateFrom->SetName(QStringLiteral("fltr_DateFrom"));
    lbl_DateTo = MakeLabel(pnl_StdListFilter, QStringLiteral("lbl_DateTo"), QStringLiteral("по:"));
    fltr_DateTo = new TNDateEdit(this, pnl_StdListFilter);
    fltr_DateTo->SetName(QStringLiteral("fltr_DateTo"));
    lbl_Status = MakeLabel(pnl_StdListFilter, QStringLiteral("lbl_Status"), QStringLiteral("Статус:"));
    fltr_Status = new TReferenceEdit(this, pnl_StdListFilter);
    fltr_Status->SetName(QStringLiteral("fltr_Status"));
    fltr_Status->SetRefName(QStringLiteral("DISPSTATUS"));
    fltr_Status->SetRefParams(QStringLiteral("MULTISELECT=1"));
    lbl_DocNumber = MakeLabel(pnl_StdListFilter, QStringLiteral("lbl_DocNumber"), QStringLiteral("Номер:"));
    fltr_DocNumber = MakeLineEdit(pnl_StdListFilter, QStringLiteral("fltr_DocNumber"));
    lbl_Amount = MakeLabel(pnl_StdListFilter, QStringLiteral("lbl_Amount"), QStringLiteral("Сумма от:"));
    fltr_AmountMin = MakeLineEdit(pnl_StdListFilter, QStringLiteral("fltr_AmountMin"));
    lbl_AmountTo = MakeLabel(pnl_StdListFilter, QStringLiteral("lbl_AmountTo"), QStringLiteral("до:"));
    fltr_AmountMax = MakeLineEdit(pnl_StdListFilter, QStringLiteral("fltr_AmountMax"));
    // The order of this list is the order of the controls from left to right.
    for (QWidget* w : std::initializer_list<QWidget*>{lbl_DateFrom, fltr_DateFrom, lbl_DateTo, fltr_DateTo,
                                                      lbl_Status, fltr_Status, lbl_DocNumber, fltr_DocNumber,
                                                      lbl_Amount, fltr_AmountMin, lbl_AmountTo, fltr_AmountMax})
        row->addWidget(w);
    row->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{fltr_DateFrom, fltr_DateTo, fltr_Status, fltr_DocNumber,
                                                      fltr_AmountMin, fltr_AmountMax})
        WatchFilterControl(w);

    actFetchAll = new TAction(this);
    actFetchAll->SetName(QStringLiteral("actFetchAll"));
    actFetchAll->SetCaption(QStringLiteral("Загрузить все записи"));
    actFetchAll->SetHint(actFetchAll->Caption());
    actFetchAll->SetActionList(ListActions);
    actFetchAll->OnExecute = [this](TComponent* sender) { actFetchAllExecute(sender); };
    // Enabled only while the store is open and still has unread rows, so the button switches off
    // once the last packet is in.
    actFetchAll->OnUpdate = [this](TComponent*) {
        TNDataStore* store = DataStore();
        actFetchAll->SetEnabled(store && store->Active() && !store->GetAllFetched());
    };
    QAction* fetchAll = ToolBar->addAction(actFetchAll->Caption());
    fetchAll->setObjectName(QStringLiteral("btn_FetchAll"));
    new TActionLink(actFetchAll, fetchAll, false);
    lbl_RecordCount = new QLabel(ToolBar);
    lbl_RecordCount->setObjectName(QStringLiteral("lbl_RecordCount"));
    ToolBar->addWidget(lbl_RecordCount);
}

QHBoxLayout* TStdDocListForm::AddFilterRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    FFilterRows->addLayout(row);
    return row;
}

// The first matching type decides which event is used; a control of some other type stays
// unwatched without an error. Line edits react to editingFinished, so the list is read on Enter or
// loss of focus and not at each keystroke. That call is wrapped in runGuarded because the handler
// may raise, for example on a bad amount, and Qt does not support exceptions leaving a slot. Check
// boxes and line edits pass the form as the sender.
void TStdDocListForm::WatchFilterControl(QWidget* Control)
{
    if (auto* date = qobject_cast<TNDateEdit*>(Control))
        date->OnClick = [this](TComponent* sender) { FilterControlClick(sender); };
    else if (auto* reference = qobject_cast<TCustomReferenceEdit*>(Control))
        reference->OnChange = [this](TComponent* sender) { FilterControlClick(sender); };
    else if (auto* box = qobject_cast<TCheckBox*>(Control))
        box->OnClick = [this](QObject*) { FilterControlClick(this); };
    else if (auto* edit = qobject_cast<QLineEdit*>(Control))
        connect(edit, &QLineEdit::editingFinished, this, [this] { runGuarded([this] { FilterControlClick(this); }); });
}

void TStdDocListForm::Init(const QString& Name, IClientObject* Obj, const QString& Params, bool Flag)
{
    TStringList list;
    list.SetCommaText(Params);
    // Presence decides, not content: a CLASS_ID that is given but empty still hides
    // DOCUMENTCLASS_ID and results in class 0.
    const QString classText = list.IndexOfName(QStringLiteral("CLASS_ID")) >= 0
                                  ? list.Values(QStringLiteral("CLASS_ID"))
                                  : list.Values(QStringLiteral("DOCUMENTCLASS_ID"));
    // Class 0 stands for "no class" and is sent as an empty parameter later.
    FClassNum = StrToIntDef(classText, 0);
    FClassList = list.Values(QStringLiteral("DOCUMENTCLASS_ID_LIST")).trimmed();
    // Names the store does not know are skipped here. A name that SetDataStoreParams fills, such
    // as DATE_FROM, keeps this value only until the next RefreshList; DOCUMENTCLASS_ID_LIST lasts
    // because FClassList remembers it.
    if (TNDataStore* store = DataStore())
        for (int i = 0; i < list.Count(); ++i)
            if (store->Params().Find(list.Names(i).trimmed()))
                store->Params().SetParamValue(list.Names(i).trimmed(), list.ValueFromIndex(i));
    // Called last, so the class and the store's parameters are in place for whatever the base form
    // starts.
    TStdListForm::Init(Name, Obj, Params, Flag);
}

// Can be null, which is why the callers here test it before use.
TNDataStore* TStdDocListForm::DataStore() const { return cds->DataStore(); }

// Writes every parameter each time, empty ones included, so clearing a control also lifts the
// limit of the previous read. The amounts come last and may raise; the earlier parameters are then
// already changed, but no read follows.
void TStdDocListForm::SetDataStoreParams(TNDataStore* Store)
{
    TNParams& params = Store->Params();
    params.SetParamValue(QStringLiteral("BUDGET_ID"), QString::number(SysDM->BudgetID()));
    // An explicit list wins over the single class: with list "3,7" and class 5 the store gets
    // "3,7", without the list "5", and with neither an empty value.
    params.SetParamValue(QStringLiteral("DOCUMENTCLASS_ID_LIST"),
                         !FClassList.isEmpty() ? FClassList
                         : FClassNum != 0      ? QString::number(FClassNum)
                                               : QString());
    params.SetParamValue(QStringLiteral("DATE_FROM"), DateParam(fltr_DateFrom));
    params.SetParamValue(QStringLiteral("DATE_TO"), DateParam(fltr_DateTo));
    params.SetParamValue(QStringLiteral("DISPSTATUS_ID"), VarToStr(fltr_Status->Value()));
    params.SetParamValue(QStringLiteral("DOC_NUMBER"), fltr_DocNumber->text().trimmed());
    params.SetParamValue(QStringLiteral("AMOUNT_MIN"), AmountParam(fltr_AmountMin, QStringLiteral("Сумма от")));
    params.SetParamValue(QStringLiteral("AMOUNT_MAX"), AmountParam(fltr_AmountMax, QStringLiteral("Сумма до")));
}

void TStdDocListForm::RefreshList(bool KeepPosition)
{
    TNDataStore* store = DataStore();
    if (!store)
        return;
    // Ahead of any change to the rows: if a typed amount is bad, the exception leaves the current
    // list on screen.
    SetDataStoreParams(store);
    if (!cds->Active()) {
        cds->Open();
    } else {
        // Taken before Refetch replaces the rows; 0 means there is no position to return to.
        const TBookmark bookmark = KeepPosition ? cds->Bookmark() : 0;
        store->Refetch();
        // The old row may be gone or no longer match the filter; then the position stays where the
        // read left it.
        if (bookmark && cds->BookmarkValid(bookmark))
            cds->GotoBookmark(bookmark);
    }
    // The selection consists of bookmarks, so it is brought up to date only once the new rows are
    // in.
    Grid->SelectedRows().Refresh();
    UpdateRecordCount();
}

void TStdDocListForm::UpdateRecordCount()
{
    TNDataStore* store = DataStore();
    if (!store || !store->Active()) {
        lbl_RecordCount->clear();
        return;
    }
    const QString total = store->GetHeadValue(QStringLiteral("RECORD_COUNT"));
    // With 200 rows read of 1350 the label ends in "200 из 1350". When everything is read, or the
    // server sent no total, only the number of rows read is shown.
    lbl_RecordCount->setText(store->GetAllFetched() || total.isEmpty()
                                 ? QStringLiteral("Записей: %1").arg(store->GetRecordCount())
                                 : QStringLiteral("Записей: %1 из %2").arg(store->GetRecordCount()).arg(total));
}

// Repeats the test for an open store because the method is public and can be called without the
// action. The counter is updated here since this read bypasses RefreshList.
void TStdDocListForm::actFetchAllExecute(TComponent*)
{
    if (TNDataStore* store = DataStore(); store && store->Active()) {
        store->FetchAll();
        UpdateRecordCount();
    }
}

void TStdDocListForm::cdsCalcFields(TNDataSet* DataSet)
{
    const TField* classID = DataSet->FindField(QStringLiteral("DOCUMENTCLASS_ID"));
    const TField* statusID = DataSet->FindField(QStringLiteral("DISPSTATUS_ID"));
    // A list whose data lacks either field simply gets no status text.
    if (!classID || !statusID)
        return;
    // The caption is looked up by class and status together, because the same status ID may be
    // named differently in another class. Both keys are passed as text.
    const Variant status = SysDM->cds_DocStatus_()->Lookup(
        QStringLiteral("DOCUMENTCLASS_ID;DISPSTATUS_ID"),
        VarArrayOf({Variant(classID->AsString()), Variant(statusID->AsString())}),
        QStringLiteral("CAPTION"));
    // A pair the directory does not know shows as empty text.
    cdsDocStatus_Name->SetAsString(status.IsNull() ? QString() : VarToStr(status));
}

// Leaves Field as the grid passed it; an override can put another field into the reference to sort
// by that one.
void TStdDocListForm::GridGetSortField(TNDBGrid*, TField*&) {}

void TStdDocListForm::mnu_popupPopup(TComponent*)
{
    TMenuItem* items = PopupMenu->Items();
    items->Clear();
    // A null action produces a separator line.
    const auto add = [&](TAction* action) {
        auto* item = new TMenuItem(PopupMenu);
        if (action)
            item->SetAction(action);
        else
            item->SetCaption(QStringLiteral("-"));
        items->Add(item);
    };
    // Opening a document needs a row, so an empty or closed list offers only the list's own
    // actions below.
    if (cds->Active() && !cds->IsEmpty()) {
        add(EditAction);
        add(nullptr);
    }
    for (TAction* action : {RefreshAction, actFetchAll, FilterPnlAction, SetupAction})
        add(action);
}

void TStdDocListForm::EditActionExecute(TComponent*)
{
    if (!cds->Active() || cds->IsEmpty())
        return;
    const TField* id = cds->FindField(QStringLiteral("ID"));
    const TField* classID = cds->FindField(QStringLiteral("DOCUMENTCLASS_ID"));
    // A row without an ID has no document to open.
    if (!id || id->IsNull())
        return;
    // The row's own class comes first, since one list may cover several classes; the list's class
    // is the fallback.
    const qint64 documentClass = classID && !classID->IsNull() ? classID->AsLargeInt() : GetClassNum();
    Docprocessing::DocShow(id->AsLargeInt(), documentClass, QString(), GetObj());
}

// Appends to what the menu already holds, so the caller clears it beforehand if it is shown
// repeatedly. Null actions are skipped.
void TStdDocListForm::fillMenuActions(TPopupMenu* Menu, TNDataSet* DataSet, const TBMListEh& SelectedRows,
                                      TCustomAction* A1, TCustomAction* EditAction, TCustomAction* RecarryAction,
                                      TCustomAction* A4, TCustomAction* A5, qint64 ClassID,
                                      const TNotifyEvent& OnClick, const QString& KeyField)
{
    TMenuItem* items = Menu->Items();
    for (TCustomAction* action : {A1, EditAction, RecarryAction, A4, A5})
        if (action) {
            auto* item = new TMenuItem(Menu);
            item->SetAction(action);
            items->Add(item);
        }
    // The rights every row has, kept in the order of the rights.
    std::vector<const TDocumentRightInfo*> granted;
    // Tells "no row seen yet" from "the rows so far share nothing". Testing granted for emptiness
    // instead would let a later row fill it again.
    bool first = true;
    for (const int row : ActionRows(DataSet, SelectedRows)) {
        // A row without a key is no document and must not narrow the common rights.
        if (RowText(DataSet, row, KeyField).isEmpty())
            continue;
        const qint64 classID = RowClass(DataSet, row, ClassID);
        const qint64 status = StrToInt64Def(RowText(DataSet, row, QStringLiteral("DISPSTATUS_ID")), 0);
        std::set<QString> names;
        for (const TDocumentRightInfo& right : SysDM->DocumentRights())
            if (right.DocumentClassID == classID && right.DispStatusID == status)
                names.insert(right.Name);
        if (first) {
            // The rights are scanned again because names is sorted alphabetically, while the menu
            // follows the order of the rights. seen keeps one entry for a name that occurs under
            // several classes or statuses.
            std::set<QString> seen;
            for (const TDocumentRightInfo& right : SysDM->DocumentRights())
                if (names.count(right.Name) && seen.insert(right.Name).second)
                    granted.push_back(&right);
            first = false;
        } else {
            // Keeps only what this row grants too: if the first row allows "sign" and "send" and
            // the second "send" and "reject", "send" remains.
            granted.erase(std::remove_if(granted.begin(), granted.end(),
                                         [&](const TDocumentRightInfo* right) { return !names.count(right->Name); }),
                          granted.end());
        }
    }
    // The pointers lead into SysDM's rights, which must stay unchanged until the items are built.
    for (const TDocumentRightInfo* right : granted) {
        if (right->Name == QLatin1String("insert") || right->Name == QLatin1String("edit")
            || right->Name == QLatin1String("view"))
            continue;
        auto* item = new TMenuItem(Menu);
        // The name carries the action, so a click handler can pass the sender's name to
        // makeAsyncActions as ItemName.
        item->SetName(right->Name);
        item->SetCaption(SysDM->DocumentActionCaption(right->Name));
        item->OnClick = OnClick;
        items->Add(item);
    }
}

void TStdDocListForm::makeAsyncActions(TStdCustomForm*, const QString& ItemName, const QString&, TNDataSet* DataSet,
                                       TNDBGrid* Grid, qint64 ClassID, const TDocActionDone& OnDone,
                                       IClientObject* Obj, const QString& KeyField, const QString& VersionField, int)
{
    const std::vector<int> rows = ActionRows(DataSet, Grid->SelectedRows());
    // With no rows nothing is sent and OnDone is not called.
    if (rows.empty())
        return;
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement task = doc.appendChild(doc.createElement(QStringLiteral("TASK")));
    // Whether the field exists depends on the data set and not on the row, so one test is enough.
    const bool withVersion = DataSet->FindField(VersionField) != nullptr;
    for (const int row : rows) {
        IXMLDOMElement document = task.appendChild(doc.createElement(QStringLiteral("DOCUMENT")));
        document.setAttribute(QStringLiteral("action"), ItemName);
        document.setAttribute(QStringLiteral("class"), QString::number(RowClass(DataSet, row, ClassID)));
        document.setAttribute(QStringLiteral("ID"), RowText(DataSet, row, KeyField));
        if (withVersion)
            document.setAttribute(QStringLiteral("VERSION"), RowText(DataSet, row, VersionField));
    }
    // The failure is kept instead of leaving at once, so that the selection is cleared and OnDone
    // runs after success and failure alike.
    std::exception_ptr error;
    try {
        Docprocessing::ExecXMLProcessDocResult(task, Obj, dpShowMessages);
    } catch (...) {
        error = std::current_exception();
    }
    // Cleared before OnDone, which may reload the list or raise itself.
    Grid->SelectedRows().Clear();
    if (OnDone)
        OnDone(task, error);
    // OnDone got the failure by reference; if it reset it to null, nothing is raised here.
    if (error)
        std::rethrow_exception(error);
}

// Form must not be null, as its GetObj is called while the arguments are built. The lambda keeps a
// bare pointer to it, which is enough because OnDone runs before makeAsyncActions returns.
void TStdDocListForm::Recarry(TNDBGrid* Grid, TNDataSet* DataSet, TStdCustomForm* Form)
{
    makeAsyncActions(
        Form, QStringLiteral("recarry"), QStringLiteral("Перезакат проводок"), DataSet, Grid, -1,
        [Form](const IXMLDOMElement& element, std::exception_ptr& error) { Form->AfterExecDocXML(element, error); },
        Form->GetObj(), QStringLiteral("ID"), QStringLiteral("VERSION"), 0);
}
