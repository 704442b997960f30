/*
 * Stands up a TEstTreeFrame against an emulated server for each test. SetUp resets the shared data
 * modules, fills the ESTIMATE table and installs a handler that answers REFERENCE reads; a test
 * then calls InitAndRefresh with its parameter string to load the tree, and reaches the nodes
 * through Node. The handler looks into Blanks at the moment of each read, so a test may change the
 * map up to the time a node first asks for its blank. TearDown frees the frame while the server
 * and the modules still stand.
 */
#pragma once
// An estimates tree over seven estimates of budget 1 (kinds 1 and 2):
//   1 Администрация (1)            access 3, blank KFSR 01**
//     2 Отдел образования (2)      access 3, blank KFSR 0102
//       3 Школа №1 (2)             access 1, blank KFSR 0102
//       4 Школа №2 (2)             access 3, read-only, no blank
//     5 Финансовое управление (1)  access 0: no node
//   6 Бухгалтерия (2)              under 5: at the root
//   7 Детский сад (2)              parent 99 missing: at the root
// The server answers the estimate reads from Blanks (ID -> ESTBLANK rules).

#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Quarn2Veskar/Quarn2Std_dm.h"
#include "documents/EstimateFixture.h"
#include "documents/EstimateTree_Frame.h"
#include "host/testing/TestHost.h"
#include "rtl/Component.h"

#include <gtest/gtest.h>
#include <map>

class TfrmEstimatesHost : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TfrmEstimates"); }
};

class EstTreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Modules, code types and profiles are shared by the whole test program, so they are
        // emptied before being filled; leftovers of an earlier test would mix with these.
        ExpenseDM->Reset();
        QUARN2StdDM->Reset();
        Budgetcodeutils::ClearCodeTypes();
        Budgetcodeutils::SetCodeType("KFSR", "22", "КФСР");
        Budget_dm::ClearProfiles();
        Budget_dm::SetProfile("EXPENSE_KBK_ONLY", {"KFSR_CODE"});
        // The kind's caption ends up in the node text: estimate 1 of kind 1 shows as
        // "Администрация (ГРБС)".
        ExpenseDM->AddEstKind(1, "ГРБС");
        ExpenseDM->AddEstKind(2, "ПБС");
        Host.SysDMFixture().SetBudgetID(1);
        Host.SysDMFixture().SetFinYear(2025);
        const struct {
            const char* id;
            const char* parent;
            const char* caption;
            const char* kind;
            const char* access;
            const char* ro;
        } rows[] = {
            {"1", "0", "Администрация", "1", "3", "0"},
            {"2", "1", "Отдел образования", "2", "3", "0"},
            {"3", "2", "Школа №1", "2", "1", "0"},
            {"4", "2", "Школа №2", "2", "3", "1"},
            {"5", "1", "Финансовое управление", "1", "0", "0"},
            {"6", "5", "Бухгалтерия", "2", "3", "0"},
            {"7", "99", "Детский сад", "2", "3", "0"},
        };
        for (const auto& r : rows)
            AddEstimateRow(Host.Server(), {{"ID", r.id},
                                           {"VERSION", "1"},
                                           {"BUDGET_ID", "1"},
                                           {"PARENT_ID", r.parent},
                                           {"CAPTION", QString::fromUtf8(r.caption)},
                                           {"ESTKIND_ID", r.kind},
                                           {"ACCESS_MODE", r.access},
                                           {"READONLY", r.ro},
                                           {"ORG_ID", "11"}});
        Blanks = {{1, "<ESTBLANK ID=\"10\" CAPTION=\"Все\" KFSR_MASK=\"01**\"/>"},
                  {2, "<ESTBLANK ID=\"20\" CAPTION=\"Органы\" KFSR_MASK=\"0102\"/>"},
                  {3, "<ESTBLANK ID=\"30\" CAPTION=\"Школа\" KFSR_MASK=\"0102\"/>"}};
        // The read is counted before the lookup, so an estimate without an entry counts too:
        // asking for 4 makes Reads[4] 1 and answers an empty ESTBLANK.
        Host.Server().On("REFERENCE", "read", [this](const IXMLDOMElement& request) {
            const qint64 id = request.attribute("ID").toLongLong();
            ++Reads[id];
            const auto it = Blanks.find(id);
            const QString rules =
                it == Blanks.end() ? QString() : QString::fromUtf8(it->second.c_str());
            // The rules are put in last, so a percent sign within them is not taken for a
            // placeholder.
            return QStringLiteral("<ESTIMATE ID=\"%1\"><ESTBLANK>%2</ESTBLANK></ESTIMATE>")
                .arg(id)
                .arg(rules);
        });
        Frame = Create<TEstTreeFrame>(&Owner);
    }
    void TearDown() override
    {
        // A test that has freed the frame itself sets Frame to nullptr, so null may arrive here.
        TComponent::Free(Frame);
        ExpenseDM->Reset();
        Budget_dm::ClearProfiles();
        Budgetcodeutils::ClearCodeTypes();
    }

    // The order matters: the parameters are in place before the rows load, and SetNodeProtection
    // runs once the nodes exist.
    void InitAndRefresh(const QString& params)
    {
        Frame->Init(Host.Tree().AddWindow("\\ESTIMATES"), params, 1);
        Frame->RefreshTree(1, true);
        Frame->SetNodeProtection();
    }
    // Gives nullptr for an estimate without a node, such as 5. A refresh builds new nodes, so look
    // the node up again afterwards instead of keeping the pointer.
    TEstimateNode* Node(qint64 id) const { return Frame->GetEstimateNodeByID(id); }
    // Counts the frame's estimate changes in Changes, which lives as long as
    // the frame does.
    void CountEstimateChanges()
    {
        // Calling this again for a second frame keeps the count reached so far.
        Frame->OnEstimateChange = [this](TComponent* sender) {
            EXPECT_EQ(sender, Frame);
            ++Changes;
        };
    }
    QStringList Shape() const
    {
        QStringList lines;
        // Two spaces per level: a node at level 2 is indented by four.
        for (TTreeNode* n : *Frame->Tree->Items())
            lines << QString(n->Level() * 2, QLatin1Char(' ')) + n->Text();
        return lines;
    }

    // Members are destroyed in reverse order, so Host must stay declared before Owner to outlive
    // it.
    TTestHost Host;
    TfrmEstimatesHost Owner;
    TEstTreeFrame* Frame = nullptr;
    int Changes = 0;
    std::map<qint64, std::string> Blanks;
    // Indexing an ID that was never read yields 0, which lets tests assert that no read took
    // place.
    std::map<qint64, int> Reads;
};
