// The amount columns of the lines grid, which of them the user may edit, their
// colours, the view set-up's visibility hooks and the change-mode switch.

#include "budget_lines/ExpBudgetLine_Frame.h"

#include "Brondal/Dbutils.h"
#include "Brondal/NColumn.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Quarn2client_params.h"
#include "Quarn2Veskar/Stdbudgeteditor_form.h"
#include "Veskar/SysDM.h"
#include "budget_lines/ExpBudgetSetup_Form.h"
#include "budget_lines/TermSetup_Frame.h"
#include "rtl/SysUtils.h"

#include <iterator>

namespace {

// Matches from the start of the name and by letter case, so "ASSIGN_AMT" takes ASSIGN_AMT20 but
// not DASSIGN_AMT20. Callers that mean the change twins too have to list the D prefixes on their
// own.
bool StartsWithAny(const QString& Name, std::initializer_list<QLatin1String> Prefixes)
{
    for (QLatin1String prefix : Prefixes)
        if (Name.startsWith(prefix))
            return true;
    return false;
}

// Whole names only, unlike StartsWithAny: ASSIGN_AMT20 in the list does not let ASSIGN_AMT2 or
// ASSIGN_AMT201 through.
bool IsOneOf(const QString& Name, std::initializer_list<QLatin1String> Names)
{
    for (QLatin1String name : Names)
        if (Name == name)
            return true;
    return false;
}

} // namespace

// Sorts the provider's columns by name into three treatments and leaves the real work to
// AddColumn. The names differ in which handlers the field gets and whether the column may also
// enter a document store.
void TLineFrame::AddNonTermsColumns()
{
    using namespace std::placeholders;
    for (const TProviderColumn& column : FProviderColumns) {
        const QString& name = column.FieldName;
        if (name == QLatin1String("DISTRIB_AMT") || name == QLatin1String("ASSIGN_AMT")) {
            // The exact names only, so a numbered ASSIGN_AMT1 goes to the last branch. The empty
            // handler means an edit here does not run ValueInGridChange.
            AddColumn(column, false, true, FUseIvserse, {}, std::bind(&TLineFrame::GetTextValidZero, this, _1, _2, _3),
                      std::bind(&TLineFrame::SetTextValidZero, this, _1, _2));
        } else if (name == QLatin1String("EXP_CASH_AMT_Y") || name.contains(QLatin1String("EXP_CASH_AMT_Q"))) {
            // The quarter test is a "contains", so DEXP_CASH_AMT_Q1 lands here as well as
            // EXP_CASH_AMT_Q1, and edits of both run ValueInGridChange.
            AddColumn(column, false, true, FUseIvserse, std::bind(&TLineFrame::ValueInGridChange, this, _1),
                      std::bind(&TLineFrame::GetTextValidZero, this, _1, _2, _3),
                      std::bind(&TLineFrame::SetTextValidZero, this, _1, _2));
        } else {
            AddColumn(column, false, false, FUseIvserse, {}, {}, {});
        }
    }
}

// Crosses the terms with the term columns of the same kind and adds one column for each pair.
// FTerms and FTermColumns must be filled before the call; with either empty nothing is added.
void TLineFrame::AddTermsColumns()
{
    using namespace std::placeholders;
    TNColumns::TUpdate update(LineGrid->Columns());
    // The term may be left out of the captions only when there is exactly one; with two terms the
    // columns of one amount could no longer be told apart.
    const bool noTermInCaption =
        FTerms.size() == 1 &&
        SysDM->GetSysParamValue(QStringLiteral("budget.dont_show_term"), false, QString()) == QLatin1String("1");
    const auto onChange = std::bind(&TLineFrame::ValueInGridChange, this, _1);
    const auto onGetText = std::bind(&TLineFrame::GetTextValidZero, this, _1, _2, _3);
    const auto onSetText = std::bind(&TLineFrame::SetTextValidZero, this, _1, _2);

    for (const TTermRec& term : FTerms) {
        for (const TProviderColumn& column : FTermColumns) {
            if (column.TermKind != term.Kind)
                continue;
            const QString name = Expense_dm::FormatTermField(column.FieldName, term.Code);
            // AddColumn defines the field in EditingStore first of all, so this test skips a pair
            // that was added before, whether by a repeated term or by an earlier call.
            if (EditingStore->FieldData().Find(name))
                continue;
            // The branches below look at the column's pattern, not at the finished name, so one
            // choice holds for every term of the column.
            const QString& format = column.FieldName;
            if (format.startsWith(QLatin1String("PLAN_AMT"))) {
                AddTermColumn(column, term, false, noTermInCaption, true, FUseIvserse, onChange, onGetText, onSetText);
            } else if (format.startsWith(QLatin1String("DPLAN_AMT"))) {
                // The document store flag is false for the plan's twin. AddColumn's own test there
                // is only that the name contains PLAN_AMT, which DPLAN_AMT10 would pass, so this
                // flag alone keeps the twin out of OriginStoreLimDoc.
                AddTermColumn(column, term, false, noTermInCaption, false, FUseIvserse, onChange, onGetText,
                              onSetText);
            } else if (StartsWithAny(format, {QLatin1String("ASSIGN_AMT"), QLatin1String("DASSIGN_AMT"),
                                              QLatin1String("DISTRIB_AMT"), QLatin1String("DDISTRIB_AMT")})) {
                AddTermColumn(column, term, false, noTermInCaption, true, FUseIvserse, onChange, onGetText, onSetText);
            } else if (StartsWithAny(format, {QLatin1String("EXP_CASH_AMT"), QLatin1String("DEXP_CASH_AMT")})) {
                // With the cash plan kept by quarter the term columns are left out altogether; the
                // quarter fields come through AddNonTermsColumns instead.
                if (!FExpCashPlanByQuarter)
                    AddTermColumn(column, term, false, noTermInCaption, true, FUseIvserse, onChange, onGetText,
                                  onSetText);
            } else {
                AddTermColumn(column, term, false, noTermInCaption, false, FUseIvserse, {}, {}, {});
            }
        }
    }
}

void TLineFrame::AddTermColumn(const TProviderColumn& AColumn, const TTermRec& ATerm, bool ALocalOnly,
                               bool ANoTermInCaption, bool AAddToDocStore, bool AUseInverse,
                               std::function<void(TField*)> AOnChange,
                               std::function<void(TField*, QString&, bool)> AOnGetText,
                               std::function<void(TField*, const QString&)> AOnSetText)
{
    // The name and caption are filled into a copy. The entry in FTermColumns has to keep its
    // pattern, since the next term formats it again and IsServerColumn takes its stem from it.
    TProviderColumn column = Expense_dm::CopyColumn(AColumn);
    column.FieldName = Expense_dm::FormatTermField(AColumn.FieldName, ATerm.Code);
    column.Caption = Expense_dm::FormatTermCaption(AColumn.Caption, ANoTermInCaption ? QString() : ATerm.Caption);
    AddColumn(column, ALocalOnly, AAddToDocStore, AUseInverse, std::move(AOnChange), std::move(AOnGetText),
              std::move(AOnSetText));
}

// Brings one amount into every store, data set and grid that needs it. FEditMode and the stores'
// local state are read at the time of the call, so they must be settled before columns are added;
// a later change of mode does not move a field to another document store.
void TLineFrame::AddColumn(const TProviderColumn& AColumn, bool ALocalOnly, bool AAddToDocStore, bool AUseInverse,
                           std::function<void(TField*)> AOnChange,
                           std::function<void(TField*, QString&, bool)> AOnGetText,
                           std::function<void(TField*, const QString&)> AOnSetText)
{
    const QString& name = AColumn.FieldName;
    // 1-3: the editing field, the data-set field and the grid column with its sum footer.
    Dbutils::AddCurrencyFieldDef(EditingStore, name, false);
    // The handlers are moved away here and must not be used further down.
    Dbutils::AddCurrencyField(cdsB, name, AColumn.Caption, std::move(AOnChange), std::move(AOnGetText),
                              std::move(AOnSetText));
    Stdbudgeteditor_form::AddCurrencyColumn(LineGrid, AColumn, fvtSum);

    // 4. Amount families show zeros too; their change twins show through CurrFieldGetText.
    if (StartsWithAny(name, {QLatin1String("ASSIGN_AMT"), QLatin1String("DASSIGN_AMT"), QLatin1String("DISTRIB_AMT"),
                             QLatin1String("DDISTRIB_AMT"), QLatin1String("EXP_CASH_AMT"),
                             QLatin1String("DEXP_CASH_AMT"), QLatin1String("PLAN_AMT"), QLatin1String("DPLAN_AMT")})) {
        // The lookup works only after the field was added above. The format is set on BCD fields
        // alone; its third section is what prints a zero as 0.00.
        TField* field = cdsB->FindField(name);
        if (field && (field->DataType() == ftBCD || field->DataType() == ftFMTBcd)) {
            field->SetDisplayFormat(QStringLiteral(",0.00;-,0.00;0.00"));
            if (name.startsWith(u'D') && !name.startsWith(QLatin1String("DISTRIB_AMT")))
                field->OnGetText = [this](TField* Sender, QString& Text, bool DisplayText) {
                    // Takes the place of the field's text handler, for change twins only.
                    // DISTRIB_AMT20 also begins with D and is excluded by its prefix, while
                    // DDISTRIB_AMT20 comes here.
                    CurrFieldGetText(Sender, Text, DisplayText);
                };
        }
    }

    // 5. The server's sum of the column comes as a header item.
    if (IsServerColumn(name)) {
        // The item goes to the three origin stores when OriginStore is not local, otherwise to
        // EditingStore if that one is not local; when both are local there is no header item.
        if (!OriginStore->IsLocal()) {
            for (TNDataStore* store : {OriginStore, OriginStoreDoc, OriginStoreLimDoc})
                store->HeadData().Add(name, dtCurrency, !ALocalOnly);
        } else if (!EditingStore->IsLocal()) {
            EditingStore->HeadData().Add(name, dtCurrency, !ALocalOnly);
        }
    }

    // 6.
    Dbutils::AddCurrencyFieldDef(OriginStore, name, ALocalOnly);

    // 7.
    if (AUseInverse) {
        // The inverse copy gets no change or text handlers, unlike the field in cdsB.
        Dbutils::AddCurrencyFieldDef(InverseStore, name, false);
        Dbutils::AddCurrencyField(cdsI, name, AColumn.Caption);
    }

    // 8. The document store of the mode gets the mode's amounts.
    if (AAddToDocStore) {
        // The names are tested with "contains", so in the assignment modes DASSIGN_AMT20 goes into
        // OriginStoreDoc along with ASSIGN_AMT20, provided the caller set the flag. An amount of
        // another mode, such as EXP_CASH_AMT1 here, is passed over, and emNone adds nothing.
        switch (FEditMode) {
        case emDistrib:
        case emAss:
        case emExpAssignment:
            if (name.contains(QLatin1String("ASSIGN")) || name.contains(QLatin1String("DISTRIB")))
                Dbutils::AddCurrencyFieldDef(OriginStoreDoc, name, false);
            break;
        case emExpCash:
            if (name.contains(QLatin1String("EXP_CASH")))
                Dbutils::AddCurrencyFieldDef(OriginStoreDoc, name, false);
            break;
        case emLim:
            if (name.contains(QLatin1String("PLAN_AMT")))
                Dbutils::AddCurrencyFieldDef(OriginStoreLimDoc, name, false);
            break;
        case emNone: break;
        }
    }
}

// True for a name the provider lists as it is, or for a term column's pattern with a number in
// place of its %d.
bool TLineFrame::IsServerColumn(const QString& FieldName)
{
    // The provider's list is fetched once and kept, so OriginStore must have its final provider
    // name before the first call.
    if (!FProvColumnsLoaded) {
        FProvColumns = ExpenseDM->GetProviderColumns(OriginStore->ProviderName());
        FProvColumnsLoaded = true;
    }
    for (const TProviderColumn& column : FProvColumns)
        if (column.FieldName == FieldName)
            return true;
    for (const TProviderColumn& column : FTermColumns) {
        // With a pattern PLAN_AMT%d the stem is PLAN_AMT: PLAN_AMT10 leaves "10", a number, and
        // matches. EXP_CASH_AMT_Q1 against the stem EXP_CASH_AMT leaves "_Q1", which is no number,
        // so the search goes on with the next column.
        const QString stem = QString(column.FieldName).remove(QLatin1String("%d"));
        if (!FieldName.startsWith(stem))
            continue;
        int code = 0;
        if (TryStrToInt(FieldName.mid(stem.size()), code))
            return true;
    }
    return false;
}

bool TLineFrame::IsValueColumn(const QString& FieldName) const
{
    // Takes in plain amounts, change twins, terms and quarters alike, in any edit mode.
    return FieldName.contains(QLatin1String("_AMT"));
}

// Judges by name, edit mode and change mode only. It does not look at FCanEdit, so callers have to
// test that themselves, as SetEditColumnColor and Paste do. Paste also picks the fields it
// overwrites by this answer, so a name allowed here becomes one that a pasted line replaces.
bool TLineFrame::IsCanColEdit(const QString& FieldName) const
{
    // 1. Flags and groups are edited through their own commands.
    if (IsOneOf(FieldName, {QLatin1String("LINESCOPE_IMAGEINDEX"), QLatin1String("CHECKS_IMAGEINDEX"),
                            QLatin1String("LINEGROUP_CODE"), QLatin1String("MEMGROUP_CODE"),
                            QLatin1String("BLOCK_EXPENSE_IMAGEINDEX"), QLatin1String("DIRECTION_CONTROL_IMAGEINDEX")}) ||
        FieldName == cdsBCONTRACT_CONTROLS->FieldName() || FieldName == cdsBLineGroupCode_Caption->FieldName() ||
        FieldName == cdsBMemGroupCode_Caption->FieldName())
        return true;

    // 2.
    if (FieldName == cdsBYEAR_LIM_PERIOD_CAPTION->FieldName() && ReadSysYearLimPeriod() != 0)
        return true;

    // 3. The mode's amounts.
    const bool direction = FieldName.startsWith(QLatin1String("DIRECTION_CAPTION"));
    switch (FEditMode) {
    case emLim:
        // Only the current month's term is open: with FCurrentMonthTerm 10 that is PLAN_AMT10, or
        // DPLAN_AMT10 in change mode, and PLAN_AMT11 stays closed.
        return FieldName == (FChangeMode ? QStringLiteral("DPLAN_AMT") : QStringLiteral("PLAN_AMT")) +
                                QString::number(FCurrentMonthTerm) ||
               direction;
    case emAss:
        // Change mode swaps the open fields rather than adding to them: while DASSIGN_AMT20 is
        // editable, ASSIGN_AMT20 is not.
        return FChangeMode ? IsOneOf(FieldName, {QLatin1String("DASSIGN_AMT20"), QLatin1String("DASSIGN_AMT21"),
                                                 QLatin1String("DASSIGN_AMT22"), QLatin1String("DASSIGN_AMT23")})
                           : IsOneOf(FieldName, {QLatin1String("ASSIGN_AMT20"), QLatin1String("ASSIGN_AMT21"),
                                                 QLatin1String("ASSIGN_AMT22"), QLatin1String("ASSIGN_AMT23")});
    case emDistrib:
        return FChangeMode ? IsOneOf(FieldName, {QLatin1String("DDISTRIB_AMT20"), QLatin1String("DDISTRIB_AMT21"),
                                                 QLatin1String("DDISTRIB_AMT22"), QLatin1String("DDISTRIB_AMT23")})
                           : IsOneOf(FieldName, {QLatin1String("DISTRIB_AMT20"), QLatin1String("DISTRIB_AMT21"),
                                                 QLatin1String("DISTRIB_AMT22"), QLatin1String("DISTRIB_AMT23")});
    case emExpCash:
        if (FExpCashPlanByQuarter)
            return FieldName.contains(FChangeMode ? QLatin1String("DEXP_CASH_AMT_Q") : QLatin1String("EXP_CASH_AMT_Q")) ||
                   direction;
        if (FChangeMode)
            return FieldName.contains(QLatin1String("DEXP_CASH_AMT")) || direction;
        // The trailing underscore shuts out the quarters and EXP_CASH_AMT_Y, leaving the term
        // fields such as EXP_CASH_AMT10.
        return (FieldName.contains(QLatin1String("EXP_CASH_AMT")) && !FieldName.contains(QLatin1String("EXP_CASH_AMT_"))) ||
               direction;
    case emExpAssignment: {
        // Mind the pairing below: FCanChangeAssign opens the DISTRIB_AMT fields and
        // FCanChangeLimit the ASSIGN_AMT ones. The bare stem is refused, so DISTRIB_AMT1 can be
        // edited but DISTRIB_AMT cannot.
        const QLatin1String distrib = FChangeMode ? QLatin1String("DDISTRIB_AMT") : QLatin1String("DISTRIB_AMT");
        const QLatin1String assign = FChangeMode ? QLatin1String("DASSIGN_AMT") : QLatin1String("ASSIGN_AMT");
        if (FCanChangeAssign && FieldName.startsWith(distrib) && FieldName != distrib)
            return true;
        if (FCanChangeLimit && FieldName.startsWith(assign) && FieldName != assign)
            return true;
        return direction;
    }
    case emNone: return false;
    }
    return false;
}

void TLineFrame::SetEditColumnColor()
{
    const TNColumns& columns = LineGrid->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        TNColumn* column = columns.Items(i);
        // The colour is fixed at the moment of the call, so a change of FEditMode, FChangeMode or
        // FCanEdit needs another call to show.
        column->SetColor(IsCanColEdit(column->FieldName()) && FCanEdit
                             ? Quarn2ClientParams->GetEnabledForEditColumnColor()
                             : Quarn2ClientParams->GetDisabledForEditColumnColor());
    }
}

// Tells which edit mode a change twin belongs to; emNone means the field is not treated as a twin.
// Flag widens the plan's case from DPLAN_AMT10 alone to every DPLAN_AMT field; the visibility
// hooks below pass false.
TEditMode TLineFrame::IsChangeModeField(const QString& FieldName, bool Flag) const
{
    // The commas force a match of the whole name. Without them ASSIGN_AMT1 would be found inside
    // DASSIGN_AMT1 and a plain amount would pass for a twin; DASSIGN_AMT20 is not in the lists and
    // gives emNone.
    const QString wrapped = u',' + FieldName + u',';
    if (QStringLiteral(",DASSIGN_AMT1,DASSIGN_AMT2,DASSIGN_AMT3,DASSIGN_AMT,").contains(wrapped) ||
        QStringLiteral(",DDISTRIB_AMT1,DDISTRIB_AMT2,DDISTRIB_AMT3,DDISTRIB_AMT,").contains(wrapped))
        return emExpAssignment;
    if (FieldName.contains(QLatin1String("DEXP_CASH_AMT")))
        return emExpCash;
    if (Flag)
        return FieldName.startsWith(QLatin1String("DPLAN_AMT")) ? emLim : emNone;
    return FieldName == QLatin1String("DPLAN_AMT10") ? emLim : emNone;
}

bool TLineFrame::CanColumnBeVisible(TNColumn* Column)
{
    const TEditMode m = IsChangeModeField(Column->FieldName(), false);
    // A twin of another mode is refused: in emLim, DEXP_CASH_AMT1 belongs to emExpCash. The custom
    // hook runs last and can overturn the answer either way.
    bool result = m == emNone || m == FEditMode;
    if (CustomCanColumnBeVisInvis)
        CustomCanColumnBeVisInvis(Column, true, result);
    return result;
}

bool TLineFrame::CanColumnBeInvisible(TNColumn* Column)
{
    const TEditMode m = IsChangeModeField(Column->FieldName(), false);
    // The same test as for showing, so a twin of another mode can be neither shown nor hidden by
    // it; the hook tells the two questions apart by its second argument.
    bool result = m == emNone || m == FEditMode;
    if (CustomCanColumnBeVisInvis)
        CustomCanColumnBeVisInvis(Column, false, result);
    return result;
}

void TLineFrame::CheckColumnVisible(TNColumn* Column, bool& Visible)
{
    const TEditMode m = IsChangeModeField(Column->FieldName(), false);
    // Can only switch a column off, never on: it hides the current mode's twins while change mode
    // is off. The emNone test matters when FEditMode is emNone itself, since every ordinary column
    // would then equal the mode and be hidden.
    Visible = Visible && (FChangeMode || m != FEditMode || m == emNone);
}

bool TLineFrame::IsColumnFetched(TNColumn* Column) const
{
    return Column->Visible();
}

void TLineFrame::SetChangeMode(bool Value)
{
    // Loading and editing read the flag when they next run; the term tabs of the
    // view set-up lock and tick the change twins by it now.
    FChangeMode = Value;
    // The set-up form may not exist, and then only the flag is stored. Amounts already loaded are
    // not converted here.
    if (FEditorSetup)
        for (Tfr_TermSetup* terms :
             {FEditorSetup->fr_YearTermSetup, FEditorSetup->fr_MonthTermSetup, FEditorSetup->fr_CurYearTermSetup})
            terms->SetChangeMode(Value);
}

// Field is both the column asked for and the answer. Image and caption columns are swapped for the
// field that holds their value, so the order follows the data and not the picture or text.
void TLineFrame::LineGridGetSortField(TNDBGrid* Sender, TField*& Field)
{
    if (Sender->SortFieldSubstitution() && Field) {
        const std::pair<TField*, TField*> substitutes[] = {
            {cdsBLINESCOPE_IMAGEINDEX, cdsBLINESCOPE},
            {cdsBBRING_LIM_ASS_IMAGEINDEX, cdsBBRING_LIM_ASS},
            {cdsBLineGroupCode_Caption, LINEGROUP},
            {cdsBMemGroupCode_Caption, cdsBMEMGROUP_CODE},
            {cdsBCONTRACT_CONTROLS, cdsBCONGOODS},
            {cdsBCHECKS_IMAGEINDEX, cdsBDISABLED_CHECKS},
            {cdsBBLOCK_EXPENSE_IMAGEINDEX, cdsBBLOCK_EXPENSE},
            {cdsBYEAR_LIM_PERIOD_CAPTION, cdsBYEAR_LIM_PERIOD},
            {cdsBDIRECTION_CONTROL_IMAGEINDEX, cdsBDIRECTION_CONTROL},
        };
        for (const auto& [asked, sortedBy] : substitutes)
            if (Field == asked) {
                // Fields are compared by pointer, and the first match ends the search.
                Field = sortedBy;
                break;
            }
    }
    // Runs in every case, also when substitution is off or Field is null, and receives the field
    // already swapped above.
    Budget_dm::AuBuGridGetSortField(Sender->DataSet(), QStringLiteral("PURPOSEFULGRANT_ID=20"), QString(), Field);
}
