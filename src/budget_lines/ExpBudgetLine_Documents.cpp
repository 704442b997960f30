// What hangs off a budget line, all of it the host's: the documents and
// postings of a line or of all lines (a NAME=VALUE list for the show-documents
// callback), a new document of a class for the line (a DOCUMENT packet for a
// host editor object), the host's amount editors and line information, the
// filter panel and the print of the lines.
#include "budget_lines/ExpBudgetLine_Frame.h"

#include "budget_lines/ExpFilter_Frame.h"

#include "Brondal/NColumn.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Docutils.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "Veskar/Client_utils.h"
#include "Veskar/SysDM.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "services/Cursor.h"
#include "xml/XmlDom.h"

#include <tuple>

namespace {

// The classes the create submenu offers, in its order.
const int kCreateClasses[] = {17, 11, 3, 77, 78, 127, 128, 133, 134};

// The whole name must match: with "ASSIGN_AMT", 20 and 23 it accepts ASSIGN_AMT20 to ASSIGN_AMT23,
// but neither ASSIGN_AMT nor ASSIGN_AMT201. Both ends of the range count.
bool IsOneOf(const QString& Name, const char* Stem, int First, int Last)
{
    for (int code = First; code <= Last; ++code)
        if (Name == QLatin1String(Stem) + QString::number(code))
            return true;
    return false;
}

// Unlike IsOneOf this tests the beginning only, so "DYEAR" covers every column whose name starts
// that way.
bool StartsWithAny(const QString& Name, std::initializer_list<const char*> Stems)
{
    for (const char* stem : Stems)
        if (Name.startsWith(QLatin1String(stem)))
            return true;
    return false;
}

// The word the document captions name the column by.
QString ColumnWord(const TNColumn* Column)
{
    const QString name = Column ? Column->FieldName() : QString();
    if (IsOneOf(name, "ASSIGN_AMT", 20, 23))
        return QStringLiteral("Лимиты");
    if (IsOneOf(name, "DISTRIB_AMT", 20, 23))
        return QStringLiteral("Ассигнования");
    // Other columns lend their own title. Without a column the word is empty, so callers need no
    // test of their own.
    return Column ? Column->Title().Caption : QString();
}

} // namespace

namespace ExpBudgetLine_Frame {

// Builds a bit mask: bit 1 stands for the document type and one further bit depends on the edit
// mode and the column. In mode emAss, outside change mode, sdtDocument with ASSIGN_AMT21 gives 1 +
// 2 = 3; the same column in change mode gives just 1, since then only the names starting with D
// count.
int ParentDocBits(TEditMode Mode, bool ChangeMode, TShowDocType DocType, const QString& F)
{
    int bits = DocType == sdtDocument ? 1 : 0;
    switch (Mode) {
    case emDistrib:
    case emAss:
        if (StartsWithAny(F, {"DASSIGN", "DYEAR", "DDISTRIB"})
            || (!ChangeMode && (IsOneOf(F, "ASSIGN_AMT", 20, 23) || IsOneOf(F, "DISTRIB_AMT", 20, 23))))
            bits |= 2;
        break;
    case emLim:
        // Here the two states exclude each other: change mode accepts only DPLAN_AMT names, the
        // other state only PLAN_AMT names. In the other modes the D names count in both states.
        if (ChangeMode ? F.startsWith(QLatin1String("DPLAN_AMT")) : F.startsWith(QLatin1String("PLAN_AMT")))
            bits |= 4;
        break;
    case emExpCash:
        if (F.startsWith(QLatin1String("DEXP_CASH_AMT")) || (!ChangeMode && F.startsWith(QLatin1String("EXP_CASH_AMT"))))
            bits |= 8;
        break;
    case emExpAssignment:
        if (StartsWithAny(F, {"DASSIGN", "DDISTRIB"})
            || (!ChangeMode && (F == u"ASSIGN_AMT" || IsOneOf(F, "ASSIGN_AMT", 1, 3) || F == u"DISTRIB_AMT"
                                || IsOneOf(F, "DISTRIB_AMT", 1, 3))))
            bits |= 16;
        break;
    case emNone:
        break;
    }
    return bits;
}

} // namespace ExpBudgetLine_Frame

void TLineFrame::BindDocuments()
{
    using THandler = void (TLineFrame::*)(TComponent*);
    // Each row holds an action, its execute handler and its update handler. A null leaves that
    // event of the action as it was, so actCreateDoc gets no execute handler: the items of its
    // submenu carry their own OnClick.
    const std::tuple<TAction*, THandler, THandler> handlers[] = {
        {ShowOneBLineDocAction, &TLineFrame::ShowOneBLineDocActionExecute, nullptr},
        {ShowAllBLinesDocAction, &TLineFrame::ShowAllBLinesDocActionExecute, nullptr},
        {ShowOneBLineMemAction, &TLineFrame::ShowOneBLineMemActionExecute, nullptr},
        {ShowAllBLinesMemAction, &TLineFrame::ShowAllBLinesMemActionExecute, nullptr},
        {ShowOneBLineBudgMemAction, &TLineFrame::ShowOneBLineBudgMemActionExecute, nullptr},
        {ShowAllBLinesBudgMemAction, &TLineFrame::ShowAllBLinesBudgMemActionExecute, nullptr},
        {actCreateDoc, nullptr, &TLineFrame::actCreateDocUpdate},
        {ShowAssEdtorAction, &TLineFrame::ShowAssEdtorActionExecute, &TLineFrame::ShowAssEdtorActionUpdate},
        {ShowLimEditorAction, &TLineFrame::ShowLimEditorActionExecute, &TLineFrame::ShowLimEditorActionUpdate},
        {ShowDistribEditorAction, &TLineFrame::ShowDistribEditorActionExecute,
         &TLineFrame::ShowDistribEditorActionUpdate},
        {ShowExpCashEditorAction, &TLineFrame::ShowExpCashEditorActionExecute,
         &TLineFrame::ShowExpCashEditorActionUpdate},
        {InfoAction, &TLineFrame::InfoActionExecute, nullptr},
        {FilterAction, &TLineFrame::FilterActionExecute, nullptr},
        {ClearFilterAction, &TLineFrame::ClearFilterActionExecute, &TLineFrame::ClearFilterActionUpdate},
        {PrintSetupAction, &TLineFrame::PrintSetupActionExecute, nullptr},
    };
    for (const auto& [action, execute, update] : handlers) {
        // The init-capture copies the member pointer, because C++17 does not let a lambda capture
        // a structured binding by its bare name. Being a copy, it also outlives the local table.
        if (execute)
            action->OnExecute = [this, execute = execute](TComponent* s) { (this->*execute)(s); };
        if (update)
            action->OnUpdate = [this, update = update](TComponent* s) { (this->*update)(s); };
    }
}

void TLineFrame::ShowOneBLineDocActionExecute(TComponent*) { ShowOneBLineDoc(true, sdtDocument); }
void TLineFrame::ShowAllBLinesDocActionExecute(TComponent*) { ShowOneBLineDoc(false, sdtDocument); }
void TLineFrame::ShowOneBLineMemActionExecute(TComponent*) { ShowOneBLineDoc(true, sdtMemOrder); }
void TLineFrame::ShowAllBLinesMemActionExecute(TComponent*) { ShowOneBLineDoc(false, sdtMemOrder); }
void TLineFrame::ShowOneBLineBudgMemActionExecute(TComponent*) { ShowOneBLineDoc(true, sdtBudgMem); }
void TLineFrame::ShowAllBLinesBudgMemActionExecute(TComponent*) { ShowOneBLineDoc(false, sdtBudgMem); }

// Without a callback the answer is -1, the same value the create menu uses for a line without an
// estimate.
qint64 TLineFrame::GetEstimateId()
{
    return FOnGetEstimateId ? FOnGetEstimateId() : -1;
}

// The index is checked at both ends, so an empty grid or one without a selection gives null.
// Callers have to test for it.
TNColumn* TLineFrame::FocusedColumn() const
{
    const int index = LineGrid->SelectedIndex();
    return index >= 0 && index < LineGrid->Columns().Count() ? LineGrid->Columns().Items(index) : nullptr;
}

// ---- documents and postings --------------------------------------------------------

void TLineFrame::ShowOneBLineDoc(bool OneLine, TShowDocType DocType)
{
    // The request has three forms: one line, one grouped row, or all lines that pass the filter.
    // Each first names the lines in its own way, and then all share the entries on provider,
    // column and caption. The list goes to the callback, and without a callback nothing is built.
    const TNColumn* column = FocusedColumn();
    const QString fieldName = column ? column->FieldName() : QString();
    HourGlassGuard hourGlass;
    if (!FOnShowDocuments)
        return;

    TStringList list;
    TStringList pairs;
    auto addPairs = [&list](const TStringList& from) {
        for (int i = 0; i < from.Count(); ++i)
            list.Add(from.Strings(i));
    };
    // Adds the filter's entries to the list and reports whether they already name the estimates.
    // The all-lines branch needs that answer to avoid a second, narrower estimate entry.
    auto addFilter = [&] {
        TStringList filter;
        filter.SetCommaText(FilterFrame->GetFilterParams(nullptr));
        addPairs(filter);
        return filter.IndexOfName(QStringLiteral("ESTIMATE_ID_LIST")) >= 0;
    };
    if (OneLine && !FGroupMode) {
        // A saved line is named by its ID. A line with an ID of 0 or below is not known to the
        // server by it, so the values of its #EXPENSE_LINE profile fields identify it instead.
        if (cdsBID->AsLargeInt() > 0) {
            list.Add(QStringLiteral("BUDGETLINE_ID=") + cdsBID->AsString());
        } else {
            Budget_dm::GetProfileKey({QStringLiteral("#EXPENSE_LINE")}, cdsB, &pairs);
            addPairs(pairs);
        }
    } else if (OneLine) {
        // A grouped row stands for several lines and has no single ID. The filter plus the row's
        // values in the grouping fields describe those lines. GROUP_FIELDS is separated by
        // semicolons, and empty parts are dropped.
        addFilter();
        const QStringList groupFields =
            EditingStore->Params().ParamValue(QStringLiteral("GROUP_FIELDS")).split(u';', Qt::SkipEmptyParts);
        Budget_dm::GetProfileKey(groupFields, cdsB, &pairs);
        addPairs(pairs);
    } else {
        const bool estimates = addFilter();
        // In an edit mode the request is held to the estimate of the current row, unless the
        // filter has chosen estimates itself. If the dataset has no ESTIMATE_ID field, the entry
        // is still added, with an empty value.
        if (FEditMode != emNone && !estimates) {
            const TField* estimate = cdsB->FindField(QStringLiteral("ESTIMATE_ID"));
            list.Add(QStringLiteral("ESTIMATE_ID=") + (estimate ? estimate->AsString() : QString()));
        }
    }
    list.Add(QStringLiteral("PROVIDER=EXPBLINESDOCS"));
    list.Add(QStringLiteral("FIELDNAME=") + fieldName);
    list.Add(QStringLiteral("ORIGIN_PROVIDER=") + OriginStore->ProviderName());
    list.Add(QStringLiteral("CAPTION=") + ColumnWord(column));
    if (FEditMode == emDistrib || FEditMode == emAss)
        list.Add(QStringLiteral("EXDOCCLASS_ID_LIST=") + QString::fromLatin1(ExpBudgetLine_Frame::ModeInfo(FEditMode).DocClasses));
    if (DocType == sdtBudgMem)
        list.Add(QStringLiteral("BUDGMEM=1"));
    list.Add(QStringLiteral("PARENT_DOC=")
             + QString::number(ExpBudgetLine_Frame::ParentDocBits(FEditMode, FChangeMode, DocType, fieldName)));
    // The list is a local variable passed by address, so it is valid only during the call. A
    // receiver that wants to keep the entries has to copy them.
    FOnShowDocuments(&list);
}

// Prepares the document part of the menu for the focused column and tells whether documents can be
// shown at all. That takes a callback, at least one line and a column with "_AMT" in its name.
bool TLineFrame::CheckShowDocPermit()
{
    // Column set-up and restore are hidden while the lines hold changes.
    SetupColumnsAction->SetVisible(!IsBudgetLinesChanged());
    RestoreColumnsAction->SetVisible(!IsBudgetLinesChanged());
    const TNColumn* column = FocusedColumn();
    const bool shown = cdsB->Active() && !cdsB->IsEmpty() && FOnShowDocuments && column
                       && column->FieldName().contains(QLatin1String("_AMT"));
    ShowOneBLineDocAction->SetVisible(shown);
    ShowAllBLinesDocAction->SetVisible(shown);
    // shown stands first for a reason: it already implies a column, so the pointer is not followed
    // when none is focused.
    const bool postings = shown && column->PostingsMarker() == 1;
    ShowOneBLineMemAction->SetVisible(postings);
    ShowAllBLinesMemAction->SetVisible(postings);
    if (shown) {
        ShowOneBLineDocMenuItem->SetDefault(FEditMode == emNone);
        // The captions name the column, so they are rebuilt at each opening. On ASSIGN_AMT21 the
        // added word is " (Лимиты)". While the actions are hidden, the old captions stay.
        const QString word = QStringLiteral(" (") + ColumnWord(column) + u')';
        ShowOneBLineDocAction->SetCaption(QStringLiteral("Документы по строке") + word);
        ShowAllBLinesDocAction->SetCaption(QStringLiteral("Документы по всем строкам") + word);
        ShowOneBLineMemAction->SetCaption(QStringLiteral("Проводки по строке") + word);
        ShowAllBLinesMemAction->SetCaption(QStringLiteral("Проводки по всем строкам") + word);
    }
    // Line information needs no amount column, hence the separate test. It does need a single
    // line, which a grouped row is not.
    InfoAction->SetEnabled(!FGroupMode && cdsB->Active() && !cdsB->IsEmpty());
    return shown;
}

// ---- creating a document -------------------------------------------------------------

TMenuItem* TLineFrame::CreateDocClassMenuItem(int ClassId, TMenuItem* Parent)
{
    // A class missing from the dictionary has no caption and gives null, so FillCreateMenu leaves
    // it out. The new item is not yet in the menu; the caller adds it.
    TNDataSet* classes = SysDM->cds_DocumentClass_();
    const Variant caption = classes->Lookup(QStringLiteral("ID"), Variant(qint64(ClassId)), QStringLiteral("CAPTION"));
    if (caption.IsNull())
        return nullptr;
    auto* item = new TMenuItem(Parent);
    item->SetCaption(VarToStr(caption));
    // The tag carries the class ID: actCreateDocUpdate chooses its rule by it, and
    // actCreateDocExecute takes the class of the new document from it.
    item->SetTag(ClassId);
    item->OnClick = [this](TComponent* Sender) { actCreateDocExecute(Sender); };
    return item;
}

void TLineFrame::FillCreateMenu(TMenuItem* Parent)
{
    // The old items go before any of the early returns, so a grid without lines or a line without
    // an estimate leaves an empty submenu and not the one of an earlier line.
    Parent->Clear();
    if (!cdsB->Active() || cdsB->IsEmpty())
        return;
    const TField* estimateField = cdsB->FindField(QStringLiteral("ESTIMATE_ID"));
    // A missing field, an empty value and text that is no number all become -1, meaning no
    // estimate.
    const qint64 estimate = StrToInt64Def(estimateField ? estimateField->AsString() : QString(), -1);
    if (estimate == -1)
        return;
    const bool hasChildren = ExpenseDM->IsEstimateHasChildren(estimate);
    for (int classId : kCreateClasses)
        if (TMenuItem* item = CreateDocClassMenuItem(classId, Parent)) {
            item->SetEnabled(classId == 17 || !hasChildren);
            Parent->Add(item);
        }
}

void TLineFrame::actCreateDocUpdate(TComponent*)
{
    const bool allowed = SysDM->DocEditorsAllowed();
    // FindField is asked only on an open dataset. When it is closed, the estimate falls back to -1
    // like that of a line without one.
    const TField* estimateField = cdsB->Active() ? cdsB->FindField(QStringLiteral("ESTIMATE_ID")) : nullptr;
    const qint64 estimate = StrToInt64Def(estimateField ? estimateField->AsString() : QString(), -1);
    for (int i = 0; i < miCreate->Count(); ++i) {
        TMenuItem* item = miCreate->Items(i);
        switch (item->Tag()) {
        case 11:
            // Class 11 must pass three tests: the insert right, an estimate whose kind is not "2",
            // and the general permission for document editors. With no estimate the kind is not
            // looked up and does not stand in the way.
            item->SetEnabled(SysDM->HasDocumentRight(11, 0, QStringLiteral("insert"))
                             && (estimate == -1 || ExpenseDM->GetEstimateKind(estimate) != u"2") && allowed);
            break;
        case 17:
            // Follows FLimDocsEnabled alone; the general permission in allowed has no say here.
            item->SetEnabled(FLimDocsEnabled);
            break;
        default:
            item->SetEnabled(allowed);
        }
    }
}

void TLineFrame::actCreateDocExecute(TComponent* Sender)
{
    // The cast gives null for any sender that is not a menu item. That and a missing client object
    // are reported as one error, before anything is created.
    const auto* item = dynamic_cast<const TMenuItem*>(Sender);
    IClientObject* obj = GetObj();
    if (!item || !obj)
        throw Exception(QStringLiteral("Документ не может быть создан: окно не связано с объектом клиента"));
    const qint64 classId = item->Tag();
    const QString docName = SysDM->GetClientDocumentNameFromDocClassID(classId);
    // A "Create" child that already exists under this document name is used again; only without
    // one does the controller make a new object.
    IClientObject* editor = obj->FindChild(docName + QStringLiteral("\\Create"));
    if (!editor)
        editor = obj->Controller()->CreateObject(docName, QStringLiteral("Create"), obj, QString());
    try {
        IXMLDOMDocument packet = CoDOMDocument::Create();
        IXMLDOMElement root = packet.appendChild(packet.createElement(QStringLiteral("DOCUMENT")));
        root.setAttribute(QStringLiteral("DocAction"), "Insert");
        root.setAttribute(QStringLiteral("BUDGET_ID"), SysDM->BudgetID());
        root.setAttribute(QStringLiteral("DOCUMENTCLASS_ID"), classId);
        root.setAttribute(QStringLiteral("ESTIMATE_ID"), GetEstimateId());
        // The values come from the current row of cdsB, so the row must not change between the
        // click and this call.
        Budget_dm::SetValues(Budget_dm::GetProfileFields(QStringLiteral("ORG_ID;#EXPENSE_LINE"), QStringLiteral(";")),
                             cdsB, root);
        root.setAttribute(QStringLiteral("DIRECTION_ID"),
                          VarToStr(Docutils::getDirectionIDByDocLine(cdsB, 2, classId, false)));
        // Sent only when the packet is complete: an exception while it is being built leaves the
        // editor without a partial one.
        editor->PutXML(packet.xml());
    } catch (...) {
        // The editor object made for this packet goes again.
        obj->RemoveChild(editor->GetPath());
        // Rethrown so that the user learns of the failure. It also keeps Show below from running
        // on the removed object.
        throw;
    }
    editor->Show();
}

// ---- the host's editors, the line information, filter and print ----------------------

QString TLineFrame::EditorKey() const
{
    // The key is read from the current row at the moment of the call. The four amount editors all
    // open with it, so a change here affects each of them.
    return Budget_dm::GetProfileKey({QStringLiteral("ID"), QStringLiteral("#EXPENSE_LINE")}, cdsB);
}

void TLineFrame::ShowAssEdtorActionExecute(TComponent*) { Expbudget_utils::ShowExpBudgetAssEditor(EditorKey()); }
void TLineFrame::ShowLimEditorActionExecute(TComponent*) { Expbudget_utils::ShowExpBudgetLimEditor(EditorKey()); }
void TLineFrame::ShowDistribEditorActionExecute(TComponent*)
{
    Expbudget_utils::ShowExpBudgetDistribEditor(EditorKey());
}
void TLineFrame::ShowExpCashEditorActionExecute(TComponent*)
{
    Expbudget_utils::ShowExpBudgetCashEditor(EditorKey());
}

// The host's flag allows the amount editors.
void TLineFrame::ShowAssEdtorActionUpdate(TComponent*) { ShowAssEdtorAction->SetEnabled(SysDM->DocEditorsAllowed()); }
void TLineFrame::ShowLimEditorActionUpdate(TComponent*) { ShowLimEditorAction->SetEnabled(SysDM->DocEditorsAllowed()); }
void TLineFrame::ShowDistribEditorActionUpdate(TComponent*)
{
    ShowDistribEditorAction->SetEnabled(SysDM->DocEditorsAllowed());
}
void TLineFrame::ShowExpCashEditorActionUpdate(TComponent*)
{
    ShowExpCashEditorAction->SetEnabled(SysDM->DocEditorsAllowed());
}

void TLineFrame::InfoActionExecute(TComponent*)
{
    // Comes before the key is read from cdsB, so whatever this call writes into the row is already
    // part of the key.
    Client_utils::ApplyAllDBControls(this);
    Expbudget_utils::ShowExpBudgetLineInfo(
        Budget_dm::GetProfileKey({QStringLiteral("BUDGET_ID"), QStringLiteral("#EXPENSE_LINE")}, cdsB));
}

void TLineFrame::FilterActionExecute(TComponent*)
{
    // Only the panel's visibility changes. A filter that has been set goes on shaping the document
    // requests and the report while the panel is hidden.
    FilterPanel->setVisible(FilterAction->Checked());
}

void TLineFrame::ClearFilterActionExecute(TComponent*)
{
    FilterFrame->ClearFilter();
}

void TLineFrame::ClearFilterActionUpdate(TComponent*)
{
    // The command is offered only while there is a filter to clear.
    ClearFilterAction->SetEnabled(!FilterFrame->GetIsEmpty());
}

void TLineFrame::PrintSetupActionExecute(TComponent*)
{
    // The report gets the filter as it stands at this moment, whether or not the panel is visible.
    Expbudget_utils::ShowExpBudgetReport(QString(), FilterFrame->GetFilterXML(true), FReportParams);
}
