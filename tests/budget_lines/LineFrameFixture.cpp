#include "LineFrameFixture.h"

#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Quarn2Veskar/LineKeyIndex.h"
#include "Quarn2Veskar/Quarn2Sys_dm.h"
#include "Quarn2Veskar/Quarn2client_params.h"

namespace LineFixture {

TTerms Terms()
{
    TTerms terms;
    for (int year = 1; year <= 3; ++year)
        terms.append({QStringLiteral("%1 год").arg(2024 + year), year, tkYear, year});
    const char* quarters[] = {"I квартал", "II квартал", "III квартал", "IV квартал"};
    for (int q = 0; q < 4; ++q)
        terms.append({QString::fromUtf8(quarters[q]), 20 + q, tkCurrentYear, 20 + q});
    for (int m = 0; m < 12; ++m)
        terms.append({QStringLiteral("Месяц %1").arg(m + 1), 30 + m, tkMonth, 30 + m});
    return terms;
}

TTermColumns TermColumns()
{
    return {
        {QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("Лимиты %s"), tkCurrentYear, false},
        {QStringLiteral("DISTRIB_AMT%d"), QStringLiteral("Ассигнования %s"), tkCurrentYear, false},
        {QStringLiteral("ASSIGN_AMT%d"), QStringLiteral("Лимиты %s"), tkYear, false},
        {QStringLiteral("DISTRIB_AMT%d"), QStringLiteral("Ассигнования %s"), tkYear, false},
        {QStringLiteral("PLAN_AMT%d"), QStringLiteral("Кассовый прогноз %s"), tkMonth, false},
        {QStringLiteral("PLAN_AMT%d"), QStringLiteral("Кассовый прогноз %s"), tkCurrentYear, false},
        {QStringLiteral("EXP_CASH_AMT%d"), QStringLiteral("Кассовый план %s"), tkMonth, false},
    };
}

TProviderColumns ProviderColumns()
{
    return {
        {QStringLiteral("Q6MONTH_AMT"), QStringLiteral("Лимиты на полугодие"), 0, false},
        {QStringLiteral("Q9MONTH_AMT"), QStringLiteral("Лимиты на 9 месяцев"), 0, false},
        {QStringLiteral("YEAR_AMT"), QStringLiteral("Лимиты на год"), 0, false},
        {QStringLiteral("DYEAR_AMT"), QStringLiteral("Лимиты на год (Изменение)"), 0, false},
        {QStringLiteral("DISTRIB_YEAR_AMT"), QStringLiteral("Ассигнования на год"), 0, false},
        {QStringLiteral("DDISTRIB_YEAR_AMT"), QStringLiteral("Ассигнования на год (Изменение)"), 0, false},
        {QStringLiteral("ASSIGN_AMT"), QStringLiteral("Лимиты всего"), 0, false},
        {QStringLiteral("DISTRIB_AMT"), QStringLiteral("Ассигнования всего"), 0, false},
        {QStringLiteral("EXP_CASH_AMT_Q1"), QStringLiteral("Кассовый план I кв."), 0, false},
        {QStringLiteral("EXP_CASH_AMT_Q2"), QStringLiteral("Кассовый план II кв."), 0, false},
        {QStringLiteral("EXP_CASH_AMT_Q3"), QStringLiteral("Кассовый план III кв."), 0, false},
        {QStringLiteral("EXP_CASH_AMT_Q4"), QStringLiteral("Кассовый план IV кв."), 0, false},
        {QStringLiteral("EXP_CASH_AMT_Y"), QStringLiteral("Кассовый план на год"), 0, false},
    };
}

QStringList LineKeyFields()
{
    return {QStringLiteral("RECIPIENT_ID"), QStringLiteral("KFSR_CODE"), QStringLiteral("KVR_CODE")};
}

void InstallBudgetClient(TSysDM& sysDM)
{
    ResetBudgetClient();
    ExpenseDM->SetTerms(Terms());
    ExpenseDM->SetTermColumns(LinesProvider, TermColumns());
    ExpenseDM->SetProviderColumns(LinesProvider, ProviderColumns());
    ExpenseDM->AddLineGroup(1, QStringLiteral("Оплата труда"));
    ExpenseDM->AddLineGroup(2, QStringLiteral("Прочие расходы"));
    BudgetDM->SetBudgetPeriod(3);
    ClientDM->AddTerritory(21, QStringLiteral("Центральный район"));
    Quarn2SysDM->SetLimDocModuleEnabled(true);
    Quarn2SysDM->SetCanChangeAssign(true);
    Quarn2SysDM->SetCanChangeLimit(true);
    Budget_dm::SetProfile(QStringLiteral("EXPENSE_LINE"), LineKeyFields());
    sysDM.SetBudgetID(BudgetID);
    sysDM.SetFinYear(2025);
}

void ResetBudgetClient()
{
    ExpenseDM->Reset();
    BudgetDM->Reset();
    ClientDM->Reset();
    Quarn2SysDM->Reset();
    Quarn2ClientParams->Reset();
    Budget_dm::ClearProfiles();
    TLineKeyIndex::Instance().Clear();
    ExpBudgetLine_Frame::GridRelayoutRequested = false;
}

void AddLineKeyFields(TLineFrame& frame)
{
    for (TNDataStore* store : {frame.EditingStore, frame.OriginStore, frame.OriginStoreDoc, frame.OriginStoreLimDoc})
        for (const QString& name : LineKeyFields())
            if (!store->FieldData().Find(name))
                store->FieldData().Add(name, name == QLatin1String("RECIPIENT_ID") ? dtLong : dtString, 20);
    for (const QString& name : LineKeyFields()) {
        if (frame.cdsB->FindField(name))
            continue;
        if (name == QLatin1String("RECIPIENT_ID"))
            frame.cdsB->AddField<TLargeintField>(name);
        else
            frame.cdsB->AddField<TStringField>(name);
    }
}

} // namespace LineFixture

namespace {

void AddKeyCells(TEmulatedTable& table, int row, const LineFixture::TKey& key)
{
    table.SetValue(row, QStringLiteral("RECIPIENT_ID"), QString::number(key.Recipient));
    table.SetValue(row, QStringLiteral("KFSR_CODE"), key.Kfsr);
    table.SetValue(row, QStringLiteral("KVR_CODE"), key.Kvr);
}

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
    if (!id.isNull())
        table.SetValue(row, QStringLiteral("ID"), id);
    AddKeyCells(table, row, key);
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
    TLineFramePtr frame(Create<TLineFrame>(nullptr));
    frame->SetName(QStringLiteral("LineFrame"));
    frame->Init(nullptr, mode, nullptr, options.IsReference, {}, {}, options.OnEditLine, options.OnDataChange, false,
                QString(), {}, fvtNon,
                options.UseInverseStore, nullptr, options.OnAfterFilterChange, {});
    if (options.AddKeyFields)
        LineFixture::AddLineKeyFields(*frame);
    FFrames.push_back(std::move(frame));
    return FFrames.back().get();
}

int LineFrameFixture::FindLine(TNDataStore* store, const TKey& key)
{
    int record = -1;
    const QString text = QStringLiteral("RECIPIENT_ID=%1,KFSR_CODE=%2,KVR_CODE=%3")
                             .arg(key.Recipient)
                             .arg(key.Kfsr, key.Kvr);
    Budget_dm::LocateByKey(store, text, record);
    return record;
}

QString LineFrameFixture::Cell(TNDataStore* store, int record, const QString& field)
{
    const int index = store->GetFieldIndex(field);
    EXPECT_GE(index, 0) << field.toStdString();
    return index < 0 ? QString() : store->GetAsString(index, record);
}

const EmulatedServer::TFetch& LineFrameFixture::LastFetch(const QString& provider)
{
    static const EmulatedServer::TFetch none;
    const EmulatedServer::TFetch* fetch = Server().LastFetch(provider);
    EXPECT_NE(fetch, nullptr) << provider.toStdString();
    return fetch ? *fetch : none;
}
