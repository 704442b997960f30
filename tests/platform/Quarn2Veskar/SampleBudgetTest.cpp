// The demo's sample budget: its documents merge into its lines by the line key,
// through real provider reads of the emulated server.
#include "Brondal/AppServerConnection.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "host/server/EmulatedServer.h"
#include "rtl/StringList.h"

#include <gtest/gtest.h>

namespace {

// Serves both as the EXPENSE_LINE profile and as the column list of the stores, which guarantees
// that every key field exists in each store.
const QStringList KeyFields{QStringLiteral("RECIPIENT_ID"), QStringLiteral("KFSR_CODE"), QStringLiteral("KCSR_CODE"),
                            QStringLiteral("KVR_CODE"),     QStringLiteral("KESR_CODE"), QStringLiteral("KADMR_CODE"),
                            QStringLiteral("KDF_CODE"),     QStringLiteral("KDE_CODE"),  QStringLiteral("KDR_CODE"),
                            QStringLiteral("PURPOSEFULGRANT_ID")};

// Connects the emulated server for the length of one test. Connection and profile are set outside
// the fixture, so both must be undone afterwards.
class SampleBudgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory macro must expand to a string literal, since QStringLiteral accepts
        // nothing else.
        server.LoadProvidersFile(QStringLiteral(QUARN2_SAMPLE_DIR) + QStringLiteral("/budget.xml"));
        Servintf::SetConnection(&server);
        Budget_dm::SetProfile(QStringLiteral("EXPENSE_LINE"), KeyFields);
    }
    void TearDown() override
    {
        // The connection points at the server member. TearDown runs before the fixture is
        // destroyed, so the pointer is dropped while its target still exists.
        Servintf::SetConnection(nullptr);
        Budget_dm::ClearProfiles();
    }

    // Prepares a store for reading but does not read; the caller may add parameters before
    // Refetch.
    void Define(TNDataStore& store, const QString& provider)
    {
        store.SetProviderName(provider);
        store.FieldData().Add(QStringLiteral("ID"), dtLong);
        // The name's ending picks the type: PURPOSEFULGRANT_ID becomes a long, KFSR_CODE a string.
        for (const QString& field : KeyFields)
            store.FieldData().Add(field, field.endsWith(QLatin1String("_ID")) ? dtLong : dtString, 20);
        store.GetParam(QStringLiteral("BUDGET_ID")).SetAsString(QStringLiteral("1"));
        store.GetParam(QStringLiteral("ESTIMATE_ID")).SetAsString(QStringLiteral("101"));
    }

    // Rows of the document provider whose line the lines provider lacks.
    int Unmatched(const QString& provider, const QString& classes)
    {
        TNDataStore lines, documents;
        Define(lines, QStringLiteral("EXPBUDGETLINES"));
        Define(documents, provider);
        // With no classes given the parameter is not touched at all, which is different from
        // sending an empty list.
        if (!classes.isEmpty())
            documents.GetParam(QStringLiteral("EXDOCCLASS_ID_LIST")).SetAsString(classes);
        lines.Refetch();
        documents.Refetch();
        // These two checks guard the result: with no documents read the count would be 0 and look
        // like a perfect match, and with no lines every document would count as unmatched.
        EXPECT_EQ(lines.GetRecordCount(), 32);
        EXPECT_GT(documents.GetRecordCount(), 0) << provider.toStdString();
        int unmatched = 0;
        for (int row = 0; row < documents.GetRecordCount(); ++row) {
            TStringList key;
            // The key is built from the document row, with 0 for empty fields, and looked up in
            // the other store. Nothing is appended to the lines, so two document rows with the
            // same missing key would count twice.
            Budget_dm::GetProfileKey({QStringLiteral("#EXPENSE_LINE")}, &documents, row, &key, QStringLiteral("0"));
            int record = -1;
            if (!Budget_dm::LocateByKey(&lines, key, record))
                ++unmatched;
        }
        return unmatched;
    }

    EmulatedServer server;
};

TEST_F(SampleBudgetTest, DocumentsMergeIntoTheLinesWithOneNewLineEach)
{
    // The document class matters even within one provider: classes 14 and 15 include one row that
    // has no line yet, while every row of 105 and 107 finds its line.
    EXPECT_EQ(Unmatched(QStringLiteral("EXPBUDGETLINESDOC"), QStringLiteral("14,15")), 1);
    EXPECT_EQ(Unmatched(QStringLiteral("EXPBUDGETLINESDOC"), QStringLiteral("105,107")), 0);
    EXPECT_EQ(Unmatched(QStringLiteral("EXPBUDGETLINESLIMDOC"), QString()), 1);
    EXPECT_EQ(Unmatched(QStringLiteral("EXPBUDGETLINESCASHDOC"), QString()), 0);
    EXPECT_EQ(Unmatched(QStringLiteral("EXPASSIGNMENTLINESDOC"), QStringLiteral("127,128")), 0);
}

} // namespace
