/*
 * Keeps two levels of state for the check lists of terms and column templates: the ticks on screen
 * and the applied lists, which Apply writes and Restore reads back. Each check list item carries
 * as its object an index into FTerms or FTermColumns, and the methods reach the records through
 * it. Init fills the items and derives FUsedCols from every term and template of the kind, while
 * Change derives FVisCols from the ticks and calls OnChange. AfterConstruction must run before
 * Init, since it creates the lists.
 */
#include "budget_lines/TermSetup_Frame.h"

#include "Veskar/StdCtrls.h"
#include "controls/Actions.h"

namespace {

// Left unsorted, so items keep the order in which Apply adds them.
std::unique_ptr<TStringList> DelimitedList()
{
    auto list = std::make_unique<TStringList>();
    list->SetDelimiter(QLatin1Char(';'));
    return list;
}

// With dupError a second Add of the same name raises, so the callers check IndexOf first.
std::unique_ptr<TStringList> SortedUniqueList()
{
    auto list = std::make_unique<TStringList>();
    list->SetSorted(true);
    list->SetDuplicates(dupError);
    return list;
}

} // namespace

Tfr_TermSetup::Tfr_TermSetup(TComponent* owner, QWidget* parent) : TStdFrame(owner, parent)
{
    setupUi(this);
    SetName(QStringLiteral("fr_TermSetup"));
    TermActions = new TActionList(this);
    actRestore = new TAction(this);
    actRestore->SetName(QStringLiteral("actRestore"));
    actRestore->SetHint(QStringLiteral("Восстановить исходные"));
    actRestore->SetCaption(QStringLiteral("↺"));
    actRestore->SetActionList(TermActions);
    actRestore->OnExecute = [this](TComponent* Sender) { actRestoreExecute(Sender); };
    actRestore->OnUpdate = [this](TComponent* Sender) { actRestoreUpdate(Sender); };
    actRestore->SetEnabled(false);
    new TButtonActionLink(actRestore, btnRestore);
    cbVisTerms->OnClickCheck = [this](QObject* Sender) { cbVisTermsClickCheck(Sender); };
    cbVisCols->OnClickCheck = [this](QObject* Sender) { cbVisColsClickCheck(Sender); };
}

Tfr_TermSetup::~Tfr_TermSetup() = default;

void Tfr_TermSetup::AfterConstruction()
{
    TStdFrame::AfterConstruction();
    // The lists are created here and not in the constructor: until this has run, Change, Restore
    // and the column queries would use null pointers.
    FVisibleTerms = DelimitedList();
    FVisibleColumns = DelimitedList();
    FUsedCols = SortedUniqueList();
    FVisCols = SortedUniqueList();
}

void Tfr_TermSetup::BeforeDestruction()
{
    FVisibleTerms.reset();
    FVisibleColumns.reset();
    FUsedCols.reset();
    FVisCols.reset();
    TStdFrame::BeforeDestruction();
}

void Tfr_TermSetup::Init(const TTerms& ATerms, const TTermColumns& ATermColumns, int TermKind)
{
    // 1.
    FExpCashPlanByQuarter = ExpenseDM->ExpCashPlanByQuarter();
    // Ends in Restore, so an assigned OnChange is called during Init while FChanged finishes
    // false. The ticks come from the objects of the applied lists; lists known only by caption
    // need RestoreFromLists afterwards.
    FTermKind = TermKind;
    FTerms = ATerms;
    // 2.
    cbVisTerms->Clear();
    // The object is the index in the full FTerms, not the item's position: for kinds 1, 2, 1 and
    // TermKind 1 the two items carry 0 and 2.
    for (int i = 0; i < FTerms.size(); ++i)
        if (FTerms[i].Kind == FTermKind)
            cbVisTerms->AddItem(FTerms[i].Caption, i);
    // 3.
    FTermColumns = ATermColumns;
    cbVisCols->Clear();
    for (int i = 0; i < FTermColumns.size(); ++i)
        if (FTermColumns[i].TermKind == FTermKind)
            cbVisCols->AddItem(Expense_dm::FormatTermCaption(FTermColumns[i].Caption, QString()), i);
    // 4.
    FUsedCols->Clear();
    // Covers every term and template of the kind whether ticked or not; IsTermColumn answers from
    // this list.
    for (const TTermRec& term : FTerms) {
        if (term.Kind != FTermKind)
            continue;
        for (const TProviderColumn& column : FTermColumns) {
            if (column.TermKind != FTermKind)
                continue;
            // With the cash plan kept by quarter these two templates add no names here, so
            // IsTermColumn answers false for them.
            if (FExpCashPlanByQuarter
                && (column.FieldName == QLatin1String("EXP_CASH_AMT%d") || column.FieldName == QLatin1String("DEXP_CASH_AMT%d")))
                continue;
            // A template without a term code names one field for every term: listed once.
            const QString name = Expense_dm::FormatTermField(column.FieldName, term.Code);
            if (FUsedCols->IndexOf(name) < 0)
                FUsedCols->Add(name);
        }
    }
    // 5.
    Restore();
}

void Tfr_TermSetup::UpdateTermSelected()
{
    // Matches by index object, not by caption, so the applied lists must be bound to the current
    // FTerms.
    for (int i = 0; i < cbVisTerms->Count(); ++i)
        cbVisTerms->SetChecked(i, FShowAllColumns
                                      || FVisibleTerms->IndexOfObject(TStringsObject(cbVisTerms->ItemObject(i))) >= 0);
}

void Tfr_TermSetup::UpdateColSelected()
{
    for (int i = 0; i < cbVisCols->Count(); ++i)
        cbVisCols->SetChecked(i, FShowAllColumns
                                     || FVisibleColumns->IndexOfObject(TStringsObject(cbVisCols->ItemObject(i))) >= 0);
}

void Tfr_TermSetup::Restore()
{
    UpdateTermSelected();
    UpdateColSelected();
    Change();
    // Change has just set the flag, so it is cleared afterwards; an OnChange handler called in
    // between still sees Changed() as true.
    FChanged = false;
}

void Tfr_TermSetup::Change()
{
    // Ticked terms 20 and 21 with PLAN_AMT%d and DISTRIB_AMT give PLAN_AMT20, PLAN_AMT21 and a
    // single DISTRIB_AMT.
    FVisCols->BeginUpdate();
    FVisCols->Clear();
    for (int t = 0; t < cbVisTerms->Count(); ++t) {
        if (!cbVisTerms->Checked(t))
            continue;
        const TTermRec& term = FTerms[int(cbVisTerms->ItemObject(t))];
        for (int c = 0; c < cbVisCols->Count(); ++c)
            if (cbVisCols->Checked(c)) {
                const QString name =
                    Expense_dm::FormatTermField(FTermColumns[int(cbVisCols->ItemObject(c))].FieldName, term.Code);
                if (FVisCols->IndexOf(name) < 0)
                    FVisCols->Add(name);
            }
    }
    FVisCols->EndUpdate();
    FChanged = true;
    if (OnChange)
        OnChange(this);
}

void Tfr_TermSetup::Apply()
{
    // Stores the caption together with the index: the index serves Restore now, the caption lets
    // RestoreFromLists find the item again later. FVisCols is not touched and OnChange is not
    // called.
    FVisibleTerms->BeginUpdate();
    FVisibleColumns->BeginUpdate();
    FVisibleTerms->Clear();
    for (int i = 0; i < cbVisTerms->Count(); ++i)
        if (cbVisTerms->Checked(i))
            FVisibleTerms->AddObject(FTerms[int(cbVisTerms->ItemObject(i))].Caption, cbVisTerms->ItemObject(i));
    FVisibleColumns->Clear();
    for (int i = 0; i < cbVisCols->Count(); ++i)
        if (cbVisCols->Checked(i))
            FVisibleColumns->AddObject(cbVisCols->ItemText(i), cbVisCols->ItemObject(i));
    FVisibleColumns->EndUpdate();
    FVisibleTerms->EndUpdate();
    FChanged = false;
}

void Tfr_TermSetup::GetDefaults()
{
    // The ticks and FVisCols stay as they are until the next Restore.
    FVisibleTerms->BeginUpdate();
    FVisibleColumns->BeginUpdate();
    FVisibleTerms->Clear();
    FVisibleColumns->Clear();
    FVisibleColumns->EndUpdate();
    FVisibleTerms->EndUpdate();
}

void Tfr_TermSetup::RestoreFromLists()
{
    auto rebind = [](TStringList* list, const TCheckListBox* items) {
        // Runs backwards so that a deletion does not shift the entries still to be visited. Where
        // two items share a caption, the first one is bound.
        for (int i = list->Count() - 1; i >= 0; --i) {
            int found = -1;
            for (int j = 0; j < items->Count() && found < 0; ++j)
                if (items->ItemText(j) == list->Strings(i))
                    found = j;
            if (found < 0)
                list->Delete(i);
            else
                list->SetObject(i, TStringsObject(items->ItemObject(found)));
        }
    };
    rebind(FVisibleTerms.get(), cbVisTerms);
    rebind(FVisibleColumns.get(), cbVisCols);
    Restore();
}

void Tfr_TermSetup::FixItem(TCheckListBox* List, int Index, bool Fixed, bool Ticked)
{
    if (Fixed) {
        List->SetChecked(Index, Ticked);
        List->SetItemEnabled(Index, false);
    } else {
        // Must read ItemEnabled before the item is enabled again: a tick on a locked item is
        // dropped, while one on an enabled item stays.
        List->SetChecked(Index, List->Checked(Index) && List->ItemEnabled(Index));
        List->SetItemEnabled(Index, true);
    }
}

void Tfr_TermSetup::SetCurrentTerm(int ATerm)
{
    if (ATerm < 0)
        return;
    // ATerm is a term code, not an index. Locks the matching term and frees the others, including
    // any locked before.
    for (int i = 0; i < cbVisTerms->Count(); ++i)
        FixItem(cbVisTerms, i, FTerms[int(cbVisTerms->ItemObject(i))].Code == ATerm, true);
    // Apply after Change makes the locked term part of the applied list, so a later Restore keeps
    // it ticked; it also clears FChanged.
    Change();
    Apply();
}

void Tfr_TermSetup::SetCurrentTerms(const TTerms& Terms)
{
    if (Terms.isEmpty())
        return;
    // Only adds locks: terms locked by an earlier call stay locked.
    for (const TTermRec& term : Terms) {
        if (term.Kind != FTermKind)
            continue;
        // A term the frame does not have is passed over.
        for (int i = 0; i < cbVisTerms->Count(); ++i)
            if (FTerms[int(cbVisTerms->ItemObject(i))].Code == term.Code)
                FixItem(cbVisTerms, i, true, true);
    }
    Change();
    Apply();
}

void Tfr_TermSetup::SetEditColumns()
{
    auto oneOf = [](const QString& format, std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (format == QLatin1String(name))
                return true;
        return false;
    };
    // In emLim, PLAN_AMT%d is locked ticked, DPLAN_AMT%d is locked with its tick following
    // FChangeMode, and the rest are freed. A mode without a case frees all columns.
    for (int i = 0; i < cbVisCols->Count(); ++i) {
        const QString format = FTermColumns[int(cbVisCols->ItemObject(i))].FieldName;
        bool edit = false;
        bool twin = false;
        switch (FEditMode) {
        case emLim:
            edit = format == QLatin1String("PLAN_AMT%d");
            twin = format == QLatin1String("DPLAN_AMT%d");
            break;
        case emExpCash:
            edit = format == QLatin1String("EXP_CASH_AMT%d");
            twin = format == QLatin1String("DEXP_CASH_AMT%d");
            break;
        case emExpAssignment:
            edit = oneOf(format, {"DISTRIB_AMT%d", "DISTRIB_AMT", "ASSIGN_AMT%d", "ASSIGN_AMT"});
            twin = oneOf(format, {"DDISTRIB_AMT%d", "DDISTRIB_AMT", "DASSIGN_AMT%d", "DASSIGN_AMT"});
            break;
        default:
            break;
        }
        if (twin)
            FixItem(cbVisCols, i, true, FChangeMode);
        else
            FixItem(cbVisCols, i, edit, true);
    }
    // Not followed by Apply, so the applied lists keep their content and the frame counts as
    // changed.
    Change();
}

void Tfr_TermSetup::SetEditMode(TEditMode Value)
{
    FEditMode = Value;
    SetEditColumns();
}

void Tfr_TermSetup::SetChangeMode(bool Value)
{
    FChangeMode = Value;
    // Runs the column set-up again with the same mode, so the twin columns take on the new tick.
    SetEditMode(FEditMode);
}

bool Tfr_TermSetup::IsTermColumn(const QString& aFieldName) const { return FUsedCols->IndexOf(aFieldName) >= 0; }

bool Tfr_TermSetup::IsVisibleColumn(const QString& aFieldName) const { return FVisCols->IndexOf(aFieldName) >= 0; }

void Tfr_TermSetup::cbVisTermsClickCheck(QObject*) { Change(); }

void Tfr_TermSetup::cbVisColsClickCheck(QObject*) { Change(); }

void Tfr_TermSetup::actRestoreExecute(TComponent*) { Restore(); }

void Tfr_TermSetup::actRestoreUpdate(TComponent*) { actRestore->SetEnabled(FChanged); }
