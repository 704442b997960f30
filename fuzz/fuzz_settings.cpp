// Settings and grid layouts: a stored column layout of any text is applied to
// a grid (damaged entries are skipped); the layout saved from it, applied to a
// fresh grid, saves as the same text. Registry paths of any text normalise to
// a fixed point, and values read back as written.
#include "FuzzSupport.h"

#include "Brondal/GridUtils.h"
#include "Brondal/NDBGrid.h"
#include "services/Settings.h"

namespace {

struct TGridBench
{
    TGridBench()
    {
        Store.FieldData().Add(QStringLiteral("ID"), dtLong);
        Store.FieldData().Add(QStringLiteral("NAME"), dtString, 40);
        Store.FieldData().Add(QStringLiteral("AMT"), dtCurrency);
        Store.Open();
        for (const char* name : {"ID", "NAME", "AMT"})
            DataSet.AddField<TStringField>(QString::fromLatin1(name));
        DataSet.SetDataStore(&Store);
        DataSet.Open();
        Source.SetDataSet(&DataSet);
        Form.SetName(QStringLiteral("frmFuzz"));
        Grid = new TNDBGrid(&Form);
        Grid->SetName(QStringLiteral("Grid"));
        Grid->SetDataSource(&Source);
        for (int i = 0; i < DataSet.FieldCount(); ++i)
            Dbutils::AddColumn(Grid, DataSet.Fields(i), fvtNon);
    }
    QString Saved()
    {
        Grid->GlSave();
        TRegistry registry;
        registry.OpenKey(QLatin1Char('\\') + Grid->LayoutKey(), false);
        return registry.ReadString(QStringLiteral("Columns"));
    }
    void Load(const QString& columns)
    {
        TRegistry registry;
        registry.OpenKey(QLatin1Char('\\') + Grid->LayoutKey(), true);
        registry.WriteString(QStringLiteral("Columns"), columns);
        Grid->GlLoad();
    }

    TNDataStore Store;
    TNDataSet DataSet;
    TDataSource Source;
    TComponent Form;
    TNDBGrid* Grid = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApplication();
    const QString text = Fuzz::Text(data, size);
    TMemorySettingsStore settings;
    Services::SetSettings(&settings);

    QString saved;
    {
        TGridBench bench;
        bench.Load(text);
        saved = bench.Saved();
    }
    {
        TGridBench bench;
        bench.Load(saved);
        FUZZ_CHECK(bench.Saved() == saved, text + QStringLiteral(" -> ") + saved);
    }

    const QString key = Services::NormalizeRegistryKey(text);
    FUZZ_CHECK(Services::NormalizeRegistryKey(key) == key, text + QStringLiteral(" -> ") + key);
    TRegistry registry;
    if (registry.OpenKey(text, true)) {
        registry.WriteString(QStringLiteral("Value"), text);
        FUZZ_CHECK(registry.ReadString(QStringLiteral("Value")) == text, text);
        try {
            registry.ReadInteger(QStringLiteral("Value"));
        } catch (const ERegistryException&) {
        }
    }
    Services::SetSettings(nullptr);
    return 0;
}
