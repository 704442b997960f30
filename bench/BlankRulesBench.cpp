// Rule matching and tree building over a blank: the accepting rule of every
// budget line against a blank of 200 rules, found through the index the
// all-lines checks use, and AddToTree of 2,000 rules.
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "reference/PlanDoc_Utils.h"

#include "bench/BenchSizes.h"
#include "bench/BlankBenchData.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {



// Rule i fixes KFSR and the first KCSR positions: 200 disjoint rules.
TRule* BlankRule(int i)
{
    // The 20 values of i % 20 and the 10 values of i / 20 give 200 different pairs. Rule 45 gets
    // ID 46, KFSR 05** and KCSR 02*****.
    auto* rule = new TRule(i + 1);
    rule->Coords.SetValue("KFSR_CODE", BlankBench::Digits(i % 20, 2) + "**");
    rule->Coords.SetValue("KCSR_CODE", BlankBench::Digits(i / 20, 2) + "*****");
    return rule;
}

void BM_AcceptingRuleOfLines(benchmark::State& state)
{
    const int count = int(state.range(0));
    BlankBench::SetUpSegments();
    TBlank blank;
    for (int i = 0; i < 200; ++i)
        blank.AddToTree_Check(BlankRule(i), false);
    IXMLDOMDocument doc = NewDocument();
    std::vector<IXMLDOMElement> lines;
    lines.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        IXMLDOMElement line = doc.createElement("LINE");
        line.setAttribute("RECIPIENT_ID", QString::number(1 + i % 50));
        line.setAttribute("KFSR_CODE", BlankBench::Digits(i % 20, 2) + BlankBench::Digits(i % 7, 2));
        line.setAttribute("KCSR_CODE", BlankBench::Digits((i / 20) % 10, 2) + BlankBench::Digits(i, 5));
        line.setAttribute("KVR_CODE", BlankBench::Digits(i % 999, 3));
        lines.push_back(line);
    }
    for (auto _ : state) {
        TAcceptingRuleIndex index(blank.Rules());
        int accepted = 0;
        for (const IXMLDOMElement& line : lines)
            accepted += index.Find(line) != nullptr;
        benchmark::DoNotOptimize(accepted);
    }
    state.SetItemsProcessed(state.iterations() * qint64(lines.size()));
}
BENCHMARK_AT_SIZES(BM_AcceptingRuleOfLines);

void BM_AddToTree2000(benchmark::State& state)
{
    BlankBench::SetUpSegments();
    for (auto _ : state) {
        // A new list each round, as adding to a filled one would measure something else. Its
        // destruction falls within the timing.
        TRuleList root;
        // 100 wide rules, each later taking 19 narrower ones that came first.
        for (int i = 0; i < 2000; ++i) {
            auto* rule = new TRule(i + 1);
            const int group = i / 20;
            const int item = i % 20;
            // Item 19 closes each group with the wide mask: i = 20 to 38 give 0010000 to 0010018,
            // then i = 39 gives 001****, which covers them all.
            rule->Coords.SetValue("KCSR_CODE", BlankBench::Digits(group, 3) + (item == 19 ? QString("****") : BlankBench::Digits(item, 4)));
            root.AddToTree(rule, false);
        }
        benchmark::DoNotOptimize(root.Count());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_AddToTree2000)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
