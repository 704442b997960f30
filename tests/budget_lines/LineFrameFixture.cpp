/*
 * Builds the surroundings a lines-grid test runs in and takes them down again. SetUp installs the
 * budget client, makes the lines table and then empties the server log, so a test sees just its
 * own traffic. A test adds server rows through AddLine and AddDocRow, which share AddRow, opens a
 * frame with NewFrame and reads its stores back through FindLine, Cell and LineValue. Frames live
 * in FFrames, and TearDown frees them before the shared client modules go back to empty.
 */
#include "LineFrameFixture.h"

#include "Quarn2Veskar/Budget_dm.h"

namespace LineFixture {

QStringList LineKeyFields()
{
    return {QStringLiteral("RECIPIENT_ID"), QStringLiteral("KFSR_CODE"), QStringLiteral("KVR_CODE")};
}

void InstallBudgetClient(TSysDM& sysDM)
{
    BudgetClientSetup::Install(2025, LineKeyFields());
    // The flag is static on the frame class, so a value left by one test would carry over into the
    // next; it is cleared here and again on reset.
    ExpBudgetLine_Frame::GridRelayoutRequested = false;
    sysDM.SetBudgetID(BudgetID);
    sysDM.SetFinYear(2025);
}

void ResetBudgetClient()
{
    BudgetClientSetup::Reset();
    ExpBudgetLine_Frame::GridRelayoutRequested = false;
}

} // namespace LineFixture

namespace {

void AddKeyCells(TEmulatedTable& table, int row, const LineFixture::TKey& key)
{
    table.SetValue(row, QStringLiteral("RECIPIENT_ID"), QString::number(key.Recipient));
    table.SetValue(row, QStringLiteral("KFSR_CODE"), key.Kfsr);
    table.SetValue(row, QStringLiteral("KVR_CODE"), key.Kvr);
}

// Creates the table on first use, so a test can add rows for a document provider without declaring
// it. SetUp calls this for the lines provider, which therefore has a table even when a test adds
// no line.
TEmulatedTable& TableOf(EmulatedServer& server, const QString& provider)
{
    if (TEmulatedTable* table = server.Table(provider))
        return *table;
    return server.AddTable(provider, {QStringLiteral("ID"), QStringLiteral("ESTIMATE_ID"), QStringLiteral("BUDGET_ID")});
}

int AddRow(EmulatedServer& server, const QString& provider, const QString& id, const LineFixture::TKey& key,
           LineFixture::TCells cells)
{
    TEmulatedTable& table = TableOf(server, provider);
    const int row = table.AddRecord({{QStringLiteral("ESTIMATE_ID"), QString::number(LineFixture::EstimateID)},
                                     {QStringLiteral("BUDGET_ID"), QString::number(LineFixture::BudgetID)}});
    // AddDocRow passes a null id, which leaves ID unset. An empty string is not null and would be
    // written.
    if (!id.isNull())
        table.SetValue(row, QStringLiteral("ID"), id);
    AddKeyCells(table, row, key);
    // Written last, so a cell for ESTIMATE_ID, BUDGET_ID or a key column replaces the default set
    // above.
    for (const auto& [column, value] : cells)
        table.SetValue(row, column, value);
    return row;
}

} // namespace

void LineFrameFixture::SetUp()
{
    LineFixture::InstallBudgetClient(TestHost().SysDMFixture());
    Server().SetUnknownProvidersEmpty(true);
    TableOf(Server(), LineFixture::LinesProvider);
    BudgetClientSetup::LoadLineGroups(Server());
    Server().ClearLog();
}

void LineFrameFixture::TearDown()
{
    FFrames.clear();
    LineFixture::ResetBudgetClient();
}

int LineFrameFixture::AddLine(qint64 id, const TKey& key, TCells cells)
{
    return AddRow(Server(), LineFixture::LinesProvider, QString::number(id), key, cells);
}

int LineFrameFixture::AddDocRow(const QString& provider, const TKey& key, TCells cells)
{
    return AddRow(Server(), provider, QString(), key, cells);
}

TLineFrame* LineFrameFixture::NewFrame(TEditMode mode, const TOptions& options)
{
    // The smart pointer owns the frame from the start, so an exception from Init or ApplyProfile
    // still frees it.
    TLineFramePtr frame(Create<TLineFrame>(nullptr));
    frame->SetName(QStringLiteral("LineFrame"));
    frame->Init(options.Obj, mode, nullptr, options.IsReference, {}, options.OnShowDocuments, options.OnEditLine,
                options.OnDataChange, options.UseEditorSetup, QStringLiteral("Lines"), options.OnGetEstimateId, fvtNon,
                options.UseInverseStore, nullptr, options.OnAfterFilterChange, {});
    if (options.AddKeyFields)
        frame->ApplyProfile();
    FFrames.push_back(std::move(frame));
    // FFrames keeps the ownership. The raw pointer survives growth of the vector, since the
    // unique_ptr moves and the frame does not, but it ends with FFrames.clear().
    return FFrames.back().get();
}

void LineFrameFixture::AddInverseLine(TLineFrame* frame, const TKey& key, TCells cells)
{
    TNDataStore* inverse = frame->InverseStore;
    if (!inverse->Active()) {
        // Key fields are defined before Open, and names already present are skipped so that none
        // is defined twice.
        for (const QString& name : LineFixture::LineKeyFields())
            if (!inverse->FieldData().Find(name))
                inverse->FieldData().Add(name, dtString, 20);
        inverse->Open();
    }
    TNRow row(size_t(inverse->FieldCount()));
    // ASSERT_GE returns from the lambda alone: an unknown field records a failure and loses its
    // cell, while the row is still added.
    auto set = [&](const QString& field, const QString& value) {
        const int index = inverse->GetFieldIndex(field);
        ASSERT_GE(index, 0) << field.toStdString();
        row[size_t(index)] = value;
    };
    set(QStringLiteral("RECIPIENT_ID"), QString::number(key.Recipient));
    set(QStringLiteral("KFSR_CODE"), key.Kfsr);
    set(QStringLiteral("KVR_CODE"), key.Kvr);
    for (const auto& [field, value] : cells)
        set(field, value);
    inverse->AddRow(row);
}

int LineFrameFixture::FindLine(TNDataStore* store, const TKey& key)
{
    int record = -1;
    // Key {12, "0150", "851"} gives RECIPIENT_ID=12,KFSR_CODE=0150,KVR_CODE=851. Both codes go in
    // through one arg call, so a percent mark inside the first is not taken as the placeholder of
    // the second.
    const QString text = QStringLiteral("RECIPIENT_ID=%1,KFSR_CODE=%2,KVR_CODE=%3")
                             .arg(key.Recipient)
                             .arg(key.Kfsr, key.Kvr);
    Budget_dm::LocateByKey(store, text, record);
    return record;
}

QString LineFrameFixture::Cell(TNDataStore* store, int record, const QString& field)
{
    const int index = store->GetFieldIndex(field);
    // Non-fatal, because a fatal assertion cannot be used in a function that returns a value; the
    // check below then keeps a negative index away from GetAsString.
    EXPECT_GE(index, 0) << field.toStdString();
    return index < 0 ? QString() : store->GetAsString(index, record);
}

QString LineFrameFixture::LineValue(TNDataStore* store, qint64 id, const QString& field)
{
    const int idColumn = store->GetFieldIndex("ID");
    for (int r = 0; r < store->GetRecordCount(); ++r)
        if (store->GetAsLargeInt(idColumn, r) == id)
            return Cell(store, r, field);
    ADD_FAILURE() << "no line " << id;
    return {};
}

const EmulatedServer::TFetch& LineFrameFixture::LastFetch(const QString& provider)
{
    // The function returns a reference, so a failed lookup needs an object that outlives the call.
    static const EmulatedServer::TFetch none;
    const EmulatedServer::TFetch* fetch = Server().LastFetch(provider);
    EXPECT_NE(fetch, nullptr) << provider.toStdString();
    return fetch ? *fetch : none;
}
