// The blank processor over a blank of 2,000 rules (40 sections of 50 rules):
// selecting the rule for the document's line, and masking the eight code
// editors again for the selected rule.
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/CoordinateForm.h"
#include "Veskar/ReferenceEdit.h"
#include "bench/LineFrameBenchData.h"
#include "reference/EstBlankProcessor.h"
#include "tovel_lib_rt/QvTreeView.h"

#include "bench/BlankBenchData.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Members are destroyed from the last to the first, so the processor goes before the panel, tree
// and dataset it was given, and the dataset goes before its store. Keep this order when adding
// members.
struct TProcessorRig {
    TNDataStore Store;
    TNDataSet DataSet;
    TDataSource Source;
    TQvTreeView Tree;
    std::unique_ptr<TCoordinateForm> Panel;
    std::unique_ptr<TEstimateBlankProcessor> Processor;
    QString Blank;
};
TProcessorRig* Rig = nullptr;

// Section s fixes KFSR; its rule r also fixes the first KCSR positions.
QString BlankXml()
{
    // IDs run on through all sections: section s has ID 50 * s + 1, and its rule r has ID 50 * s +
    // 2 + r. The last one, s = 39 and r = 48, gets ID 2000.
    QString xml = QStringLiteral("<ESTIMATE ID=\"1\"><ESTBLANK>");
    int id = 0;
    for (int s = 0; s < 40; ++s) {
        xml += QStringLiteral("<ESTBLANK ID=\"%1\" KFSR_MASK=\"%2**\"/>")
                   .arg(++id)
                   .arg(BlankBench::Digits(s, 2));
        // 49 narrower rules and the section's own rule make the 50 per section.
        for (int r = 0; r < 49; ++r)
            xml += QStringLiteral("<ESTBLANK ID=\"%1\" KFSR_MASK=\"%2**\" KCSR_MASK=\"%3*****\"/>")
                       .arg(++id)
                       .arg(BlankBench::Digits(s, 2), BlankBench::Digits(r, 2));
    }
    return xml + QStringLiteral("</ESTBLANK></ESTIMATE>");
}

void SetUpRig()
{
    // The segments and profiles must be registered first, because the store, dataset and panel
    // below are all set up from the profile EXPENSE_KBK.
    BlankBench::SetUpSegments();
    Rig = new TProcessorRig;
    for (const char* name : {"ID", "ESTIMATE_ID", "RECIPIENT_ID"})
        Rig->Store.FieldData().Add(name, dtLong);
    Budget_dm::ApplyProfileToDataStoreFields("EXPENSE_KBK", &Rig->Store);
    Rig->Store.Open();
    // The cells follow the order in which the fields were added: three IDs, then the eight
    // segments. KFSR 3905 fits the mask 39** and KCSR 4812345 fits 48*****, so the narrowest match
    // is the very last rule, ID 2000.
    Rig->Store.AddRow(
        TNRow{"1", "1", "5", "3905", "4812345", "111", "222", "333", "444", "555", "666"});
    for (const char* name : {"ID", "ESTIMATE_ID", "RECIPIENT_ID"})
        Rig->DataSet.AddField<TLargeintField>(name);
    Budget_dm::ApplyProfileToDataSet("EXPENSE_KBK", &Rig->DataSet);
    Rig->DataSet.SetDataStore(&Rig->Store);
    Rig->DataSet.Open();
    Rig->Source.SetDataSet(&Rig->DataSet);
    Rig->Panel = std::make_unique<TCoordinateForm>(static_cast<TComponent*>(nullptr));
    Rig->Panel->SetProfile("EXPENSE_KBK");
    Rig->Panel->SetDataSource(&Rig->Source);
    Rig->Blank = BlankXml();
    Rig->Processor = std::make_unique<TEstimateBlankProcessor>();
    // Set before Init, so the processor has its source of rules from the start. Every call parses
    // the stored text into a new document.
    Rig->Processor->OnLoadEstimateBlankEvent = [] {
        IXMLDOMDocument doc = NewDocument();
        doc.loadXML(Rig->Blank);
        return doc.documentElement();
    };
    Rig->Processor->Init(nullptr, Rig->Panel.get(), nullptr, &Rig->Tree, &Rig->DataSet, QString());
    Rig->Processor->SetNewEstimate(false);
}

void BM_SelectRuleForLine(benchmark::State& state)
{
    for (auto _ : state) {
        // Clearing the selection makes each round start without a rule, not from the one found the
        // round before.
        Rig->Tree.SetSelected(nullptr);
        Rig->Processor->SelectActualRule();
        benchmark::DoNotOptimize(Rig->Tree.Selected());
    }
}
BENCHMARK(BM_SelectRuleForLine)->Unit(benchmark::kMicrosecond);

void BM_MaskEightEditors(benchmark::State& state)
{
    // No rule is selected here, so the masks are those for whatever selection the setup or an
    // earlier benchmark left.
    for (auto _ : state)
        Rig->Processor->SetEditorsMask();
}
BENCHMARK(BM_MaskEightEditors)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return LineFrameBench::Run(
        argc, argv,
        [](TTestHost& host) {
            host.SysDMFixture().SetBudgetID(1);
            SetUpRig();
        },
        [] {
            // The rig is deleted inside Run's closing callback rather than after Run has returned.
            delete Rig;
            Rig = nullptr;
        });
}
