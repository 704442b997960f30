// Typed amounts: any text typed into a cell of each field kind is taken or
// refused with EConvertError, the row left editable; a taken value, shown as
// its edit text and typed again, is the same value. The first byte picks the field.
#include "FuzzSupport.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "rtl/Exceptions.h"

namespace {

struct TTypingBench
{
    TTypingBench()
    {
        Store.FieldData().Add(QStringLiteral("ID"), dtLong);
        Store.FieldData().Add(QStringLiteral("QTY"), dtLong);
        Store.FieldData().Add(QStringLiteral("AMT"), dtCurrency);
        Store.FieldData().Add(QStringLiteral("SHARE"), dtCurrency);
        Store.FieldData().Add(QStringLiteral("PRICE"), dtBCD, 0, 6, 20);
        Store.FieldData().Add(QStringLiteral("DOC_DATE"), dtDateTime);
        Store.FieldData().Add(QStringLiteral("NAME"), dtString, 40);
        Store.Open();
        Store.AddRow(TNRow{"1", "2", "3", "0.5", "1.25", "", "x"});
        Fields[0] = DataSet.AddField<TLargeintField>(QStringLiteral("ID"));
        Fields[1] = DataSet.AddField<TIntegerField>(QStringLiteral("QTY"));
        Fields[2] = DataSet.AddField<TCurrencyField>(QStringLiteral("AMT"));
        Fields[3] = DataSet.AddField<TBCDField>(QStringLiteral("SHARE"));
        Fields[4] = DataSet.AddField<TFMTBCDField>(QStringLiteral("PRICE"));
        Fields[5] = DataSet.AddField<TDateTimeField>(QStringLiteral("DOC_DATE"));
        Fields[6] = DataSet.AddField<TStringField>(QStringLiteral("NAME"));
        Fields[2]->SetDisplayFormat(QStringLiteral(",0.00;-,0.00;"));
        DataSet.SetDataStore(&Store);
        DataSet.Open();
    }
    TNDataStore Store;
    TNDataSet DataSet;
    TField* Fields[7] = {};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static TTypingBench bench;
    TField* field = bench.Fields[data[0] % 7];
    const QString text = Fuzz::Text(data + 1, size - 1);
    bench.DataSet.Edit();
    try {
        field->SetText(text);
    } catch (const EConvertError&) {
        FUZZ_CHECK(bench.DataSet.State() == dsEdit, text);
        bench.DataSet.Cancel();
        return 0;
    }
    const Variant typed = field->Value();
    const QString shown = field->Text();
    field->DisplayText();
    field->SetText(shown);
    FUZZ_CHECK(VarToStr(field->Value()) == VarToStr(typed), text + QStringLiteral(" -> ") + shown);
    bench.DataSet.Cancel();
    return 0;
}
