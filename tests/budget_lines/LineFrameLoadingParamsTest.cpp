// The params each store of the lines grid is read with, per edit mode and per
// load form.
#include "LineFrameFixture.h"

#include "budget_lines/ExpFilter_Frame.h"
#include "Veskar/ReferenceEdit.h"

namespace {

using namespace LineFixture;

// Seeds two lines that belong to different estimates, so that a record count shows what a fetch
// was narrowed to: ESTIMATE_ID 101 gives one record, the list 101,102 gives two. The tests then
// compare the params of the last fetch logged by the emulated server with what the frame was asked
// to load.
class LineFrameLoadingParams : public LineFrameFixture
{
protected:
    void SetUp() override
    {
        LineFrameFixture::SetUp();
        AddLine(1, {11, "0102", "851"});
        AddLine(2, {11, "0102", "129"}, {{"ESTIMATE_ID", QString::number(OtherEstimateID)}});
    }
};

struct TModeParams
{
    TEditMode Mode;
    QString DocProvider;      // read by OriginStoreDoc; empty = none
    QString DocClasses;       // EXDOCCLASS_ID_LIST sent (null: left cleared)
    bool ReadsLimDoc;         // OriginStoreLimDoc reads EXPBUDGETLINESLIMDOC
};

TEST_F(LineFrameLoadingParams, EachStoreIsReadWithTheParamsOfItsMode)
{
    // emNone reads no document store at all, and emLim reads the limit document in place of the
    // ordinary one.
    const TModeParams cases[] = {
        {emNone, QString(), QString(), false},
        {emDistrib, DocProvider, "105,107", false},
        {emAss, DocProvider, "14,15", false},
        {emLim, QString(), QString(), true},
        {emExpCash, CashDocProvider, "", false},
        {emExpAssignment, AssignmentDocProvider, "127,128", false},
    };
    const QStringList docProviders{DocProvider, CashDocProvider, AssignmentDocProvider};
    for (const TModeParams& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        // Earlier passes fetched from the same server, so the log has to be emptied for the counts
        // of 1 and 0 below to speak of this frame alone.
        Server().ClearLog();
        TLineFrame* frame = NewFrame(c.Mode);
        frame->RefreshData(EstimateID, false);

        const auto& lines = LastFetch(LinesProvider);
        EXPECT_EQ(lines.Param("BUDGET_ID"), "7");
        EXPECT_EQ(lines.Param("ESTIMATE_ID"), "101");
        EXPECT_EQ(frame->EditingStore->GetRecordCount(), 1);

        // Each document provider is counted, not just the expected one, so a store bound to the
        // provider of another mode is caught: emExpCash must give 1 for CashDocProvider and 0 for
        // the other two. An empty DocProvider matches none of them, which demands 0 three times.
        for (const QString& provider : docProviders)
            EXPECT_EQ(Server().FetchCount(provider), provider == c.DocProvider ? 1 : 0) << provider.toStdString();
        if (!c.DocProvider.isEmpty()) {
            const auto& doc = LastFetch(c.DocProvider);
            EXPECT_EQ(doc.Param("BUDGET_ID"), "7");
            EXPECT_EQ(doc.Param("ESTIMATE_ID"), "101");
            EXPECT_EQ(doc.Param("EXDOCCLASS_ID_LIST"), c.DocClasses);
        }

        EXPECT_EQ(Server().FetchCount(LimDocProvider), c.ReadsLimDoc ? 1 : 0);
        if (c.ReadsLimDoc) {
            const auto& limDoc = LastFetch(LimDocProvider);
            EXPECT_EQ(limDoc.Param("ESTIMATE_ID"), "101");
        }
    }
}

TEST_F(LineFrameLoadingParams, BlankEstimateSurvivesTheClearingOfTheParams)
{
    TLineFrame* frame = NewFrame(emAss);
    // Both values are put on the store before its first load, so the clearing inside RefreshData
    // meets them: one has to come through, the other has to reach the server empty.
    frame->OriginStore->GetParam("BLANK_ESTIMATE_ID").SetAsString("55");
    frame->OriginStore->GetParam("ORG_ID").SetAsString("9");   // an ordinary param is cleared
    frame->RefreshData(EstimateID, false);
    EXPECT_EQ(LastFetch(LinesProvider).Param("BLANK_ESTIMATE_ID"), "55");
    EXPECT_EQ(LastFetch(LinesProvider).Param("ORG_ID"), "");
    frame->RefreshData(OtherEstimateID, false);
    EXPECT_EQ(LastFetch(LinesProvider).Param("BLANK_ESTIMATE_ID"), "55");
    EXPECT_EQ(LastFetch(LinesProvider).Param("ESTIMATE_ID"), "102");
    // Only the lines store keeps one.
    EXPECT_TRUE(LastFetch(DocProvider).Param("BLANK_ESTIMATE_ID").isNull());
}

TEST_F(LineFrameLoadingParams, EstimateListOfTheFilterSuppressesTheEstimate)
{
    for (TEditMode mode : {emAss, emLim}) {
        SCOPED_TRACE(int(mode));
        TLineFrame* frame = NewFrame(mode);
        frame->RefreshData(EstimateID, false);   // ESTIMATE_ID now exists on every store
        frame->FilterFrame->reEstimate->SetValue(Variant(QStringLiteral("101,102")));
        frame->RefreshData(EstimateID, false);

        const QString docProvider = mode == emAss ? DocProvider : LimDocProvider;
        for (const QString& provider : {LinesProvider, docProvider}) {
            const auto& fetch = LastFetch(provider);
            EXPECT_EQ(fetch.Param("ESTIMATE_ID_LIST"), "101,102") << provider.toStdString();
            EXPECT_EQ(fetch.Param("ESTIMATE_ID"), "") << provider.toStdString();
        }
        EXPECT_EQ(frame->EditingStore->GetRecordCount(), 2);
    }
}

TEST_F(LineFrameLoadingParams, EstimateMinusOneClosesTheGridAndTouchesNoParam)
{
    TLineFrame* frame = NewFrame(emAss);
    frame->RefreshData(EstimateID, false);
    ASSERT_TRUE(frame->cdsB->Active());
    // Params and fetch count are taken while the grid is open, so the checks after -1 can tell a
    // plain close from a reload or a reset of the params.
    const QString params = frame->OriginStore->Params().Text();
    const size_t fetches = Server().FetchLog().size();

    frame->RefreshData(-1, true);
    EXPECT_FALSE(frame->cdsB->Active());
    EXPECT_EQ(frame->OriginStore->Params().Text(), params);
    EXPECT_EQ(Server().FetchLog().size(), fetches);
}

TEST_F(LineFrameLoadingParams, HostParamsGoToTheLinesStoreOnly)
{
    TLineFrame* frame = NewFrame(emAss);
    // This load gives the document store its own ESTIMATE_ID of 101, which the host params below
    // must leave alone.
    frame->RefreshData(EstimateID, false);
    frame->RefreshData("ESTIMATE_ID=102", false, true);

    EXPECT_EQ(LastFetch(LinesProvider).Param("ESTIMATE_ID"), "102");
    // Cleared first, then the filter panel's params follow (its current budget).
    EXPECT_EQ(LastFetch(LinesProvider).Param("BUDGET_ID"), "7");
    // The document store is read again with what it had.
    EXPECT_EQ(Server().FetchCount(DocProvider), 2);
    EXPECT_EQ(LastFetch(DocProvider).Param("ESTIMATE_ID"), "101");
    EXPECT_EQ(frame->EditingStore->GetRecordCount(), 1);
    EXPECT_EQ(Cell(frame->EditingStore, 0, "ID"), "2");
}

TEST_F(LineFrameLoadingParams, RefusedHostParamsCloseTheGrid)
{
    TLineFrame* frame = NewFrame(emNone);
    frame->RefreshData(EstimateID, false);
    const size_t fetches = Server().FetchLog().size();
    for (const QString& params : {QString(), QStringLiteral("   ")}) {
        // The refusal of the previous pass left the dataset closed; without reopening it, the
        // check for a closed grid would hold by itself. The fetch count was taken before the loop,
        // so it also shows that this opening reads nothing from the server.
        frame->cdsB->Open();
        frame->RefreshData(params, true, true);
        EXPECT_FALSE(frame->cdsB->Active());
        EXPECT_EQ(Server().FetchLog().size(), fetches);
        EXPECT_EQ(frame->OriginStore->Params().ParamValue("ESTIMATE_ID"), "101");
    }
}

TEST_F(LineFrameLoadingParams, InverseStoreIsActiveExactlyWhenItsParamsAreTaken)
{
    TOptions options;
    options.UseInverseStore = true;
    TLineFrame* frame = NewFrame(emNone, options);
    frame->InverseStore->SetProviderName("EXPBUDGETLINESINVERSE");
    Server().AddTable("EXPBUDGETLINESINVERSE", {"ID", "ESTIMATE_ID", "INVERSE_MODE"}).AddRow({"5", "101", "1"});

    // The host names the estimate alone; INVERSE_MODE=1 in the fetch is added by the frame. Taking
    // the params opens the store and cdsI together, and empty params further down close both.
    frame->RefreshInverseData("ESTIMATE_ID=101");
    EXPECT_TRUE(frame->InverseStore->Active());
    EXPECT_EQ(LastFetch("EXPBUDGETLINESINVERSE").Param("INVERSE_MODE"), "1");
    EXPECT_EQ(LastFetch("EXPBUDGETLINESINVERSE").Param("ESTIMATE_ID"), "101");
    EXPECT_TRUE(frame->cdsI->Active());
    EXPECT_EQ(frame->cdsI->RecordCount(), 1);

    frame->RefreshInverseData(QString());
    EXPECT_FALSE(frame->InverseStore->Active());
    EXPECT_FALSE(frame->cdsI->Active());
}

} // namespace
