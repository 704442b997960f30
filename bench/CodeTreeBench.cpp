// Code trees of 10,000, 100,000 and 500,000 codes under a 30-position mask:
// building the tree, and deleting a group of 5,000 codes from it (one request,
// then the tree rebuilt once).
#include "BenchSizes.h"
#include "Brondal/AppServerConnection.h"
#include "Brondal/Fields.h"
#include "Brondal/NDataStore.h"
#include "Veskar/StdCachedDM.h"
#include "host/server/EmulatedServer.h"
#include "reference/StdStringCodeTree_Form.h"
#include "services/MessageBox.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Times the code tree form on a generated dictionary named KD. TDictionary fills the store and
// publishes it through the global cache manager, g_Dictionary keeps it for the current size, and
// NewTree opens a form on it by name. BM_CodeTree repeats RefreshTree on one form;
// BM_DeleteGroupOf5000 selects a section and runs the delete action against an emulated server and
// a message box that answers by itself.
const QString Mask = QStringLiteral("000.00.00.000.0000.0000.0000.00000.000");   // 30 positions

// Answers every message with OK, so the delete action never waits for a user.
class TOkBox final : public IMessageBox
{
public:
    int show(const QString&, int) override { return IDOK; }
};

// Sections of 5,000 codes (the section's own record and 4,999 codes spread
// over 50 subsections, which have no record of their own).
constexpr int SectionSize = 5000;

struct TDictionary
{
    explicit TDictionary(int codeCount)
    {
        store.SetName(QStringLiteral("KD"));
        store.FieldData().Add(QStringLiteral("ID"), dtLong);
        store.FieldData().Add(QStringLiteral("VERSION"), dtLong);
        store.FieldData().Add(QStringLiteral("CODE"), dtString, 30);
        store.FieldData().Add(QStringLiteral("DESCRIPTION"), dtString, 100);
        store.SetOwner(&module);
        int id = 0;
        // Whole sections only: 10,000 codes make sections 001 and 002. BM_DeleteGroupOf5000
        // selects 002, so a size below 10,000 would leave it nothing to select.
        for (int section = 1; section <= codeCount / SectionSize; ++section) {
            store.AddRow({QString::number(++id), QStringLiteral("1"),
                          QStringLiteral("%1").arg(section, 3, 10, QLatin1Char('0')) + QString(27, QLatin1Char('0')),
                          QStringLiteral("Раздел")});
            for (int sub = 1; sub <= 50; ++sub)
                for (int item = 1; item <= (sub == 50 ? 99 : 100); ++item)
                    store.AddRow({QString::number(++id), QStringLiteral("1"),
                                  QStringLiteral("%1%2").arg(section, 3, 10, QLatin1Char('0')).arg(sub, 2, 10, QLatin1Char('0'))
                                      + QString(20, QLatin1Char('0'))
                                      + QStringLiteral("%1").arg(item, 5, 10, QLatin1Char('0')) + QStringLiteral("000"),
                                  QStringLiteral("Код")});
        }
        store.Open();
        cache.AddModule(&module);
        SetCacheManager(&cache);
    }
    // Withdraws the global pointer before the cache it points to is destroyed.
    ~TDictionary() { SetCacheManager(nullptr); }
    // Members are destroyed in reverse order: the cache first, then the store, then the module
    // that is set as the store's owner.
    TStdCachedDM module;
    TNDataStore store;
    TCacheManager cache;
};

// The old dictionary is destroyed before the next is built. The other way round, its destructor
// would clear the cache manager the new one had just set.
BenchSizes::TKeptAtSize<TDictionary> g_Dictionary([](int codeCount) {
    return std::make_shared<TDictionary>(codeCount);
});

TfrmStdStringCodeTree* NewTree(int codeCount)
{
    // Comes first because Init below asks for KD by name, and the dictionary must be in the cache
    // by then. The caller frees the returned form.
    g_Dictionary.Get(codeCount);
    auto* tree = Create<TfrmStdStringCodeTree>(nullptr);
    tree->cdsCODE->SetSize(30);
    tree->Init(QStringLiteral("KD"), nullptr, QStringLiteral("CAPTION=Коды"), 0);
    tree->SetTreeMask(Mask);
    return tree;
}

void BM_CodeTree(benchmark::State& state)
{
    const int codeCount = int(state.range(0));
    TfrmStdStringCodeTree* tree = NewTree(codeCount);
    for (auto _ : state) {
        tree->RefreshTree();
        benchmark::DoNotOptimize(tree->TreeView->Items()->Count());
    }
    state.counters["nodes"] = tree->TreeView->Items()->Count();
    state.SetItemsProcessed(state.iterations() * codeCount);
    TComponent::Free(tree);
}
BENCHMARK_AT_SIZES(BM_CodeTree);

void BM_DeleteGroupOf5000(benchmark::State& state)
{
    TfrmStdStringCodeTree* tree = NewTree(int(state.range(0)));
    EmulatedServer server;
    Servintf::SetConnection(&server);
    TOkBox ok;
    Services::SetMessageBox(&ok);
    const QString section = QStringLiteral("002") + QString(27, QLatin1Char('0'));
    for (auto _ : state) {
        // Rebuilding the tree and finding the section are kept off the clock. The selection
        // follows RefreshTree because the node has to come from the rebuilt tree.
        state.PauseTiming();
        tree->RefreshTree();
        for (TTreeNode* node : *tree->TreeView->Items())
            if (static_cast<TCodeNode*>(node)->Code == section)
                tree->TreeView->SetSelected(node);
        server.ClearLog();
        state.ResumeTiming();
        tree->DeleteAction->Execute();   // the request, then one rebuild
    }
    // Both globals point at locals of this function and must be cleared before it returns.
    Services::SetMessageBox(nullptr);
    Servintf::SetConnection(nullptr);
    TComponent::Free(tree);
}
BENCHMARK_AT_SIZES(BM_DeleteGroupOf5000);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must be set earlier;
    // the bench then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the dictionary while the application object still exists, not during static
    // destruction.
    g_Dictionary.Reset();
    return 0;
}
