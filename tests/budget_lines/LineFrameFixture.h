#pragma once
// The lines grid's test bench: the shared budget client (three years, four
// quarters, twelve months; the amount templates of the lines provider) with
// the line-key profile "#EXPENSE_LINE" = RECIPIENT_ID, KFSR_CODE, KVR_CODE, server
// tables for the lines and the document providers, and frames created and
// initialised as the host does it.

#include "Brondal/NDataStore.h"
#include "budget_lines/ExpBudgetLine_Frame.h"
#include "host/testing/BudgetClientSetup.h"
#include "host/testing/TestHost.h"
#include "reference/PlanDoc_Utils.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <utility>

namespace LineFixture {

constexpr qint64 BudgetID = 7;
constexpr qint64 EstimateID = 101;
constexpr qint64 OtherEstimateID = 102;

inline const QString LinesProvider = BudgetClientSetup::LinesProvider;
inline const QString DocProvider = QStringLiteral("EXPBUDGETLINESDOC");
inline const QString LimDocProvider = QStringLiteral("EXPBUDGETLINESLIMDOC");
inline const QString CashDocProvider = QStringLiteral("EXPBUDGETLINESCASHDOC");
inline const QString AssignmentDocProvider = QStringLiteral("EXPASSIGNMENTLINESDOC");

// The lines provider's amount templates as installed (some tests narrow them).
using BudgetClientSetup::ProviderColumns;
using BudgetClientSetup::TermColumns;

// The fields of "#EXPENSE_LINE".
QStringList LineKeyFields();

// The shared budget client (host/testing/BudgetClientSetup) with the key
// above, and BudgetID as the current budget of the system module.
void InstallBudgetClient(TSysDM& sysDM);
// Back to the empty modules.
void ResetBudgetClient();

// The grid menu's items in order: the action's name, or "-" for a line
// (the create item by its own name).
inline const QStringList GridMenuItems{
    "ShowOneBLineDocAction", "ShowAllBLinesDocAction", "-", "ShowOneBLineMemAction",
    "ShowAllBLinesMemAction", "-", "actLineScope", "actAllLineScope", "actAllLineDescope",
    "actDisabledChecks", "actAllDisabledChecks", "actLineGroupChange", "actAllLineGroupChange",
    "actMemGroupChange", "actAllMemGroupChange", "actAllGroupChange", "actContractControls",
    "actBlockExpense", "actAllBlockExpense", "actAllUnBlockExpense", "actBlockComplete",
    "actBlockCompleteAll", "actUnBlockCompleteAll", "actYearLimPeriod", "actDirectionControl",
    "actDirectionControlAll", "actBring_Ass", "actAllBring_Ass", "actAllDisableBring_Ass",
    "actBring_Lim", "actAllBring_Lim", "actAllDisableBring_Lim", "actBlockEconomy",
    "actBlockEconomyAll", "actUnBlockEconomyAll", "-", "CopyAction", "PasteAction", "-",
    "InfoAction", "ShowDistribEditorAction", "ShowAssEdtorAction", "ShowExpCashEditorAction",
    "ShowLimEditorAction", "-", "miCreate", "-", "SetupColumnsAction"};

// A budget line's key.
struct TKey
{
    qint64 Recipient = 0;
    QString Kfsr;
    QString Kvr;
};

using TCells = std::initializer_list<std::pair<QString, QString>>;

// Counts what a store tells its data sets: one reset for a bracket, rows otherwise.
class TStoreNotices final : public INDataStoreListener
{
public:
    explicit TStoreNotices(TNDataStore* store) : FStore(store) { store->AddListener(this); }
    ~TStoreNotices() override { FStore->RemoveListener(this); }
    TStoreNotices(const TStoreNotices&) = delete;
    TStoreNotices& operator=(const TStoreNotices&) = delete;
    void DataStoreChanged(TNDataStore*, TNStoreChange change, int, const void*) override
    {
        ++(change == TNStoreChange::Reset ? Resets : Rows);
    }
    void DataStoreDestroyed(TNDataStore*) override {}
    int Resets = 0;
    int Rows = 0;

private:
    TNDataStore* FStore;
};

} // namespace LineFixture

struct TLineFrameDeleter
{
    void operator()(TLineFrame* frame) const { TComponent::Free(frame); }
};
using TLineFramePtr = std::unique_ptr<TLineFrame, TLineFrameDeleter>;

class LineFrameFixture : public ::testing::Test
{
protected:
    using TKey = LineFixture::TKey;
    using TCells = LineFixture::TCells;

    void SetUp() override;
    void TearDown() override;

    static EmulatedServer& Server() { return TestHost().Server(); }

    // A row of the lines provider (ESTIMATE_ID and BUDGET_ID default to the
    // fixture's; cells may override them and add any column).
    int AddLine(qint64 id, const TKey& key, TCells cells = {});
    // A row of a document provider (same defaults; EXDOCCLASS_ID is up to the cells).
    int AddDocRow(const QString& provider, const TKey& key, TCells cells = {});

    struct TOptions
    {
        bool UseInverseStore = false;
        bool IsReference = false;
        bool AddKeyFields = true;     // the budget profile applied after Init
        bool UseEditorSetup = false;  // with the view set-up dialog under the key "Lines"
        TNotifyEvent OnAfterFilterChange;
        TNotifyEvent OnDataChange;
        TOnEditLine OnEditLine;
        IClientObject* Obj = nullptr;
        TOnGetEstimateId OnGetEstimateId;
        TOnShowDocuments OnShowDocuments;
    };
    // A frame created with its owner and Init'ed in the mode; freed by TearDown.
    TLineFrame* NewFrame(TEditMode mode, const TOptions& options);
    TLineFrame* NewFrame(TEditMode mode) { return NewFrame(mode, TOptions()); }

    // A line of the frame's inverse store (opened with the key fields first
    // when it is closed); cells name fields the store has.
    static void AddInverseLine(TLineFrame* frame, const TKey& key, TCells cells);

    // The record of the editing store whose key is key; -1 when none.
    static int FindLine(TNDataStore* store, const TKey& key);
    // A cell's text ("" for Null); an amount in the canonical text.
    static QString Cell(TNDataStore* store, int record, const QString& field);
    // The field of the line with this ID (a failure when there is none).
    static QString LineValue(TNDataStore* store, qint64 id, const QString& field);

    // The last read of the provider (fails the test when there was none).
    static const EmulatedServer::TFetch& LastFetch(const QString& provider);

    std::vector<TLineFramePtr> FFrames;
};
