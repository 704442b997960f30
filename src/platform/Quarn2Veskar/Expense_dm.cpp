/*
 * Holds the expense module's shared settings: terms, column templates by provider, and small
 * dictionaries of line groups and term periods. Each dictionary is a store with a data set over
 * it, made together on first use and filled through the store. Callers reach the module through
 * the ExpenseDM pointer, which falls back to a built-in instance. The format helpers turn a
 * template with "%d" or "%s" into a term's field name or caption.
 */
#include "Quarn2Veskar/Expense_dm.h"

#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Veskar/SysDM.h"
#include "rtl/SysUtils.h"

namespace {

// One pass over a format with a single kind of argument: "%%" gives "%", the
// specifier gives the argument; the argument itself is never expanded again.
QString FormatOnce(const QString& format, QChar specifier, const QString& argument)
{
    QString result;
    result.reserve(format.size() + argument.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A "%" at the very end, or before any other character, is copied as it stands. Taking
        // "%%" as a pair comes first, so "%%d" gives "%d" and not a number.
        if (c == u'%' && i + 1 < format.size()) {
            const QChar next = format[i + 1];
            if (next == u'%') {
                result += u'%';
                ++i;
                continue;
            }
            if (next == specifier) {
                result += argument;
                // Steps over the specifier, which would otherwise be copied after the argument:
                // "LIM%d" with 3 gives "LIM3".
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

// Setters and getters both go through this key, so provider names match regardless of case.
QString ProviderKey(const QString& provider) { return provider.toUpper(); }

TExpenseDM* BuiltIn()
{
    // Held by pointer and never deleted, so it can still be used while other static objects are
    // destroyed at exit.
    static TExpenseDM* module = new TExpenseDM;   // lives as long as the process
    return module;
}

} // namespace

namespace Expense_dm {

TProviderColumn CopyColumn(const TProviderColumn& Template) { return Template; }

QString FormatTermField(const QString& Format, int TermCode)
{
    return FormatOnce(Format, u'd', QString::number(TermCode));
}

QString FormatTermCaption(const QString& Format, const QString& TermCaption)
{
    // Trimming removes the blank an empty caption would leave at either end of the template.
    return FormatOnce(Format, u's', TermCaption).trimmed();
}

} // namespace Expense_dm

TExpenseDM::TExpenseDM() = default;
TExpenseDM::~TExpenseDM() = default;

TTerms TExpenseDM::GetTerms(int Kind) const
{
    // Matching terms keep their order in FTerms; a kind with no terms gives an empty list.
    TTerms result;
    for (const TTermRec& term : FTerms)
        if (term.Kind == Kind)
            result.append(term);
    return result;
}

TTermColumns TExpenseDM::GetTermColumns(const QString& Provider) const
{
    // An unknown provider gives a default-constructed value, and the lookup adds no entry.
    return FTermColumns.value(ProviderKey(Provider));
}

TProviderColumns TExpenseDM::GetProviderColumns(const QString& Provider) const
{
    return FProviderColumns.value(ProviderKey(Provider));
}

void TExpenseDM::SetTermColumns(const QString& Provider, const TTermColumns& Columns)
{
    FTermColumns.insert(ProviderKey(Provider), Columns);
}

void TExpenseDM::SetProviderColumns(const QString& Provider, const TProviderColumns& Columns)
{
    FProviderColumns.insert(ProviderKey(Provider), Columns);
}

TNDataSet* TExpenseDM::LineGroup_cds()
{
    // The same data set is returned until Reset, so callers may hold the pointer up to then.
    if (!FLineGroup_cds)
        CreateLineGroups();
    return FLineGroup_cds.get();
}

void TExpenseDM::CreateLineGroups()
{
    // The store gets its fields and index and is opened before the data set is attached to it. The
    // field names and the caption size of 100 are repeated on both sides and must be changed
    // together.
    FLineGroupStore = std::make_unique<TNDataStore>();
    FLineGroupStore->SetName(QStringLiteral("LineGroup_ds"));
    FLineGroupStore->FieldData().Add(QStringLiteral("CODE"), dtLong);
    FLineGroupStore->FieldData().Add(QStringLiteral("CAPTION"), dtString, 100);
    FLineGroupStore->SetIndexFields(QStringLiteral("CODE"));
    FLineGroupStore->Open();
    FLineGroup_cds = std::make_unique<TNDataSet>();
    FLineGroup_cds->SetName(QStringLiteral("LineGroup_cds"));
    FLineGroup_cds->AddField<TLargeintField>(QStringLiteral("CODE"));
    FLineGroup_cds->AddField<TStringField>(QStringLiteral("CAPTION"))->SetSize(100);
    FLineGroup_cds->SetDataStore(FLineGroupStore.get());
    FLineGroup_cds->Open();
}

void TExpenseDM::AddLineGroup(qint64 Code, const QString& Caption)
{
    // Called for its side effect: it makes the store on first use, which the next line needs.
    LineGroup_cds();
    // The values follow the order in which CreateLineGroups declares the fields: CODE, then
    // CAPTION.
    FLineGroupStore->AddRow(TNRow{QString::number(Code), Caption});
}

void TExpenseDM::LoadLineGroups()
{
    LineGroup_cds();
    // The lookup fields keep this data set, so the store is read again in place.
    FLineGroupStore->SetProviderName(QString::fromLatin1(LineGroupProvider));
    FLineGroupStore->Refetch();
}

TNDataSet* TExpenseDM::Term_cds()
{
    if (!FTerm_cds)
        CreateTerms();
    return FTerm_cds.get();
}

void TExpenseDM::CreateTerms()
{
    // Built the same way as the line groups, but with no index fields set, and with the period's
    // start kept as a date.
    FTermStore = std::make_unique<TNDataStore>();
    FTermStore->SetName(QStringLiteral("Term_ds"));
    FTermStore->FieldData().Add(QStringLiteral("ID"), dtLong);
    FTermStore->FieldData().Add(QStringLiteral("CODE"), dtLong);
    FTermStore->FieldData().Add(QStringLiteral("CAPTION"), dtString, 100);
    FTermStore->FieldData().Add(QStringLiteral("TERM_START"), dtDateTime);
    FTermStore->Open();
    FTerm_cds = std::make_unique<TNDataSet>();
    FTerm_cds->SetName(QStringLiteral("Term_cds"));
    FTerm_cds->AddField<TLargeintField>(QStringLiteral("ID"));
    FTerm_cds->AddField<TLargeintField>(QStringLiteral("CODE"));
    FTerm_cds->AddField<TStringField>(QStringLiteral("CAPTION"))->SetSize(100);
    FTerm_cds->AddField<TDateTimeField>(QStringLiteral("TERM_START"));
    FTerm_cds->SetDataStore(FTermStore.get());
    FTerm_cds->Open();
}

void TExpenseDM::AddTermPeriod(qint64 ID, int Code, const QString& Caption, TDateTime TermStart)
{
    Term_cds();
    // The order is that of the declarations in CreateTerms: ID, CODE, CAPTION, TERM_START. The
    // date is turned into the store's text form first, as a row holds texts.
    FTermStore->AddRow(TNRow{QString::number(ID), QString::number(Code), Caption, DateTimeToStoreStr(TermStart)});
}

void TExpenseDM::Reset()
{
    // Data set pointers obtained earlier must not be used after this call; the next LineGroup_cds
    // or Term_cds makes a new, empty one.
    FTerms.clear();
    FTermColumns.clear();
    FProviderColumns.clear();
    FExpCashPlanByQuarter = false;
    FOrgEstimates.clear();
    FEstimates.clear();
    // The data set goes before its store.
    FEstimate_cds.reset();
    FLineGroup_cds.reset();
    FLineGroupStore.reset();
    FTerm_cds.reset();
    FTermStore.reset();
    FEstKind_cds.reset();
    FEstKindStore.reset();
    // Its data set was already released above, so the order of data set before store holds here
    // too.
    FEstimateStore.reset();
}

TExpenseDM* ExpenseDM = BuiltIn();

void InstallExpenseDM(TExpenseDM* Module)
{
    // Passing nullptr returns to the same built-in instance with whatever it held before. The
    // module being replaced is not deleted, so it stays with whoever made it.
    ExpenseDM = Module ? Module : BuiltIn();
}

int TExpenseDM::GetSysYearLimPeriod() const
{
    // The result is 0 without a SysDM, and also when the parameter is not a number; blanks around
    // the number are ignored.
    return SysDM ? int(StrToInt64Def(SysDM->GetSysParamValue(QStringLiteral("budget.year_lim_period"), false,
                                                             QStringLiteral("0")).trimmed(), 0))
                 : 0;
}
