#pragma once
// The expense data module: planning terms, the amount column templates of the
// line providers, and the small expense dictionaries the grids look up.
//
// Mapping: `Expense_dm` is the unit (types and free routines, a namespace here);
// `ExpenseDM` is the global data-module instance. A built-in, empty instance
// serves until the host installs its own; the host (the demo's sample loader,
// the test host) fills it, module code only reads it, tests Reset() it.

#include "rtl/DateTime.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

class TNDataStore;
class TNDataSet;
class IXMLDOMElement;

// Term kinds.
constexpr int tkYear = 1;          // codes 1..3
constexpr int tkMonth = 4;         // codes 30..41
constexpr int tkCurrentYear = 5;   // the periods of the current financial year

// One planning term (period).
struct TTermRec
{
    QString Caption;
    int Code = 0;
    int Kind = 0;
    qint64 ID = 0;
};
using TTerms = QList<TTermRec>;

// An amount column template. For a term template FieldName is a format with
// "%d" where the term code goes ("PLAN_AMT%d") and Caption a format with "%s"
// where the term caption goes; for a provider column both are plain texts.
struct TProviderColumn
{
    QString FieldName;
    QString Caption;
    int TermKind = 0;
    bool ChangePair = false;   // set on both members of a change pair
};
using TTermColumns = QList<TProviderColumn>;
using TProviderColumns = QList<TProviderColumn>;

namespace Expense_dm {
// Writes the current budget's default purposeful grant into the current row's
// PURPOSEFULGRANT_ID (edit state); nothing when the data set has no such field.
void SetDefaultExpPurposefulGrant(TNDataSet* DataSet);
// The estimate's default financing source (its FINSOURCE_ID) into the line's
// FSR_ID of the current row / of the element when that is empty or 0; nothing
// without the field or a source.
void SetDefaultFinSource(TNDataSet* DataSet, qint64 EstimateID);
void SetDefaultFinSource(IXMLDOMElement& Element, qint64 Estimate);
// A copy of the template, for the caller to adapt.
TProviderColumn CopyColumn(const TProviderColumn& Template);

// The format with the term code in place of "%d" ("PLAN_AMT%d", 31 -> "PLAN_AMT31").
QString FormatTermField(const QString& Format, int TermCode);
// The caption format with the caption in place of "%s", trimmed.
QString FormatTermCaption(const QString& Format, const QString& TermCaption);
}

class TExpenseDM
{
public:
    TExpenseDM();
    ~TExpenseDM();
    TExpenseDM(const TExpenseDM&) = delete;
    TExpenseDM& operator=(const TExpenseDM&) = delete;

    // All terms of the budget, in order.
    TTerms GetTerms() const { return FTerms; }
    // The terms of one kind, in order (GetTerms(tkCurrentYear): the current year's).
    TTerms GetTerms(int Kind) const;

    // Templates per line provider; an unknown provider has none.
    TTermColumns GetTermColumns(const QString& Provider) const;
    TProviderColumns GetProviderColumns(const QString& Provider) const;

    // Cash plans by expense are held by quarter (EXP_CASH_AMT_Q1..Q4, _Y), not by month.
    bool ExpCashPlanByQuarter() const { return FExpCashPlanByQuarter; }

    // Line groups (CODE, CAPTION), open: the budget groups and the memorial
    // groups of lines share one dictionary.
    TNDataSet* LineGroup_cds();
    // Reads the line groups again from the server's provider LineGroupProvider.
    void LoadLineGroups();
    static constexpr const char* LineGroupProvider = "LINEGROUP";

    // The planning periods with their start dates (ID, CODE: the term code,
    // CAPTION, TERM_START), open; in the order the host added them.
    TNDataSet* Term_cds();

    // The host's estimate store (provider "ESTIMATE"): one row per estimate of
    // the budgets the user may see, with every column the estimate filters read
    // (ESTYPE included). Made on first use, not yet fetched.
    TNDataStore* Estimate();
    // Estimate kinds (ID, CAPTION), open.
    TNDataSet* cds_EstKind_();
    // The host's estimate data set over the estimate store (ID, CAPTION,
    // ESTKIND_ID and the kind's caption as the lookup "lkEstKindCaption"),
    // opened, and so fetched, on first use.
    TNDataSet* cds_Estimate_();
    void AddEstKind(qint64 ID, const QString& Caption);
    // Read from the estimate store, which is fetched when it is not open yet:
    // the estimate's kind ID as text ("" for an estimate the store lacks), and
    // its default financing source (0 when it has none).
    QString GetEstimateKind(qint64 ID);
    // Some estimate of the store has this one as its PARENT_ID.
    bool IsEstimateHasChildren(qint64 ID);
    qint64 GetEstimateFinSource(qint64 ID);
    // The estimate's organisation; 0 when the store lacks the estimate.
    qint64 GetEstimateOrg(qint64 ID);

    // Estimates of organisations by estimate kind (2: the organisation's own
    // adjustment estimate), each with its budget and caption. 0 when none.
    qint64 GetOrgEstimate(qint64 OrgID, int Kind) const { return FOrgEstimates.value({OrgID, Kind}, 0); }
    qint64 GetEstimateBudget(qint64 EstimateID) const { return FEstimates.value(EstimateID).BudgetID; }
    QString GetEstimateCaption(qint64 EstimateID) const { return FEstimates.value(EstimateID).Caption; }
    // The system's yearly-limit period ("budget.year_lim_period" of the system
    // module, 0 when missing or not a number).
    int GetSysYearLimPeriod() const;

    // Filled by the host.
    void SetOrgEstimate(qint64 OrgID, int Kind, qint64 EstimateID) { FOrgEstimates.insert({OrgID, Kind}, EstimateID); }
    void SetEstimate(qint64 EstimateID, qint64 BudgetID, const QString& Caption) { FEstimates.insert(EstimateID, {BudgetID, Caption}); }
    void SetTerms(const TTerms& Terms) { FTerms = Terms; }
    void SetTermColumns(const QString& Provider, const TTermColumns& Columns);
    void SetProviderColumns(const QString& Provider, const TProviderColumns& Columns);
    void SetExpCashPlanByQuarter(bool Value) { FExpCashPlanByQuarter = Value; }
    void AddLineGroup(qint64 Code, const QString& Caption);
    void AddTermPeriod(qint64 ID, int Code, const QString& Caption, TDateTime TermStart);

    // Back to the empty module (test isolation).
    void Reset();

private:
    void CreateLineGroups();
    void CreateTerms();
    void CreateEstKinds();
    // The estimate's record in the estimate store; -1 when it has none.
    int EstimateRecord(qint64 ID);

    TTerms FTerms;
    QHash<QString, TTermColumns> FTermColumns;        // by upper-case provider name
    QHash<QString, TProviderColumns> FProviderColumns;
    bool FExpCashPlanByQuarter = false;
    struct TEstimateRec
    {
        qint64 BudgetID = 0;
        QString Caption;
    };
    QHash<QPair<qint64, int>, qint64> FOrgEstimates;
    QHash<qint64, TEstimateRec> FEstimates;
    std::unique_ptr<TNDataStore> FLineGroupStore;
    std::unique_ptr<TNDataSet> FLineGroup_cds;
    std::unique_ptr<TNDataStore> FTermStore;
    std::unique_ptr<TNDataSet> FTerm_cds;
    std::unique_ptr<TNDataStore> FEstimateStore;
    std::unique_ptr<TNDataStore> FEstKindStore;
    std::unique_ptr<TNDataSet> FEstKind_cds;
    std::unique_ptr<TNDataSet> FEstimate_cds;   // over the two above, so it goes first
};

// The current instance, never null: the built-in one until the host installs
// its own (not owned here); installing nullptr goes back to the built-in one.
extern TExpenseDM* ExpenseDM;
void InstallExpenseDM(TExpenseDM* Module);
