// The notice editor's estimate change: 1,000 to 500,000 lines brought onto a
// blank of 500 rules (each line onto the rule that accepts it, lines of equal
// codes summed); the time grows with the lines, not with their square.
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "bench/BenchSizes.h"
#include "bench/BlankBenchData.h"
#include "bench/LineFrameBenchData.h"
#include "documents/ExDocDoc_Form.h"
#include "host/server/EmulatedServer.h"
#include "services/MessageBox.h"
#include "tests/documents/EstimateFixture.h"

#include <benchmark/benchmark.h>

namespace {

TExDocDocForm* Form = nullptr;

// Gives every question the same answer at once, whatever its text or buttons, so a timed pass does
// not wait on a dialog.
class TControlAnswer : public IMessageDialog {
public:
    int showDlg(const QString&, const QString&, int, const std::vector<TMsgDlgButton>&) override
    {
        return 6;
    }
};
TControlAnswer Answer;

// 500 rules: 50 KFSR sections of ten KCSR groups each.
QString BlankXml()
{
    QString xml = QStringLiteral("<ESTIMATE ID=\"2\"><ESTBLANK>");
    // The quotient picks the section and the remainder the group: i = 233 gives rule ID 234, whose
    // masks begin with the digits of 23 and of 3.
    for (int i = 0; i < 500; ++i)
        xml += QStringLiteral("<ESTBLANK ID=\"%1\" KFSR_MASK=\"%2**\" KCSR_MASK=\"%3*****\"/>")
                   .arg(i + 1)
                   .arg(BlankBench::Digits(i / 10, 2), BlankBench::Digits(i % 10, 2));
    return xml + QStringLiteral("</ESTBLANK></ESTIMATE>");
}

// Every second pair of lines meets on the same codes once forced.
QString NoticeXml(int Lines)
{
    QString xml = QStringLiteral(
        "<EXDOC ID=\"1\" DOC_NUMBER=\"1\" DOC_DATE=\"2026-01-01\" ESTIMATE_ID=\"1\"><EXCHANGE>");
    for (int i = 0; i < Lines; ++i)
        xml += QStringLiteral("<EXCHANGE LINE_NUMBER=\"%1\" RECIPIENT_ID=\"%2\" KFSR_CODE=\"%3\" "
                              "KCSR_CODE=\"%4\" "
                              "KVR_CODE=\"111\" Q1_AMT=\"10\" YEAR_AMT=\"10\"/>")
                   .arg(i + 1)
                   .arg(i % 97 + 1)
                   .arg(BlankBench::Digits(i % 50, 2) + BlankBench::Digits(i % 13, 2),
                        BlankBench::Digits(i % 10, 2) + BlankBench::Digits(i % 100000, 5));
    return xml + QStringLiteral("</EXCHANGE></EXDOC>");
}

void BM_SyncronizeLinesOntoNewBlank(benchmark::State& state)
{
    const QString notice = NoticeXml(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Form->SetXMLData(notice);
        state.ResumeTiming();
        Form->cds_Doc_->Edit();
        Form->cds_Doc_->FieldByName(QStringLiteral("ESTIMATE_ID"))
            ->SetAsString(QStringLiteral("2"));
        benchmark::DoNotOptimize(Form->ExchangeStore->GetRecordCount());
    }
}
BENCHMARK(BM_SyncronizeLinesOntoNewBlank)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncronizeLinesOntoNewBlank)->Arg(500000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The lines' way through the editor and back, as the host gives and takes
// them: the notice's text opened (parsed, its lines put into the store) and
// written back (the lines as EXCHANGE elements, the window's element as text).
void BM_OpenAndWriteBack(benchmark::State& state)
{
    const QString notice = NoticeXml(int(state.range(0)));
    for (auto _ : state) {
        Form->SetXMLData(notice);
        IXMLDOMElement element = Form->Element();
        Form->FormToXML(element);
        benchmark::DoNotOptimize(Form->GetXMLData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_AT_SIZES(BM_OpenAndWriteBack);

} // namespace

int main(int argc, char** argv)
{
    return LineFrameBench::Run(
        argc, argv,
        [](TTestHost& host) {
            BlankBench::SetUpSegments();
            AddEstimateRow(host.Server(), {{"ID", "1"}, {"ESTKIND_ID", "2"}});
            AddEstimateRow(host.Server(), {{"ID", "2"}, {"ESTKIND_ID", "2"}});
            const QString blank = BlankXml();
            host.Server().On("REFERENCE", "read", [blank](const IXMLDOMElement&) { return blank; });
            Services::SetMessageDialog(&Answer);
            Form = Create<TExDocDocForm>(nullptr);
            Form->Init(QStringLiteral("EXDOC"), nullptr, 15, QString(), QString());
        },
        [] { TComponent::Free(Form); });
}
