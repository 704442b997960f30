// Window XML: the line-control dialogs take a BUDGETLINE element of any text
// (malformed text is refused with the window's element kept); what OK writes,
// handed to a fresh dialog, comes back the same. The first byte picks the dialog.
#include "FuzzSupport.h"

#include "budget_lines/ContractControls_Form.h"
#include "budget_lines/DirectionControls_Form.h"
#include "budget_lines/DisabledChecks_Form.h"
#include "budget_lines/YearLimitPeriods_Form.h"
#include "rtl/Exceptions.h"

#include <memory>

namespace {

template <class T>
std::unique_ptr<T, void (*)(T*)> NewDialog()
{
    return {Create<T>(nullptr), [](T* form) { TComponent::Free(form); }};
}

// What OK writes after the dialog took Text; a null text when Text was refused.
template <class T>
QString Written(const QString& text, bool all)
{
    auto dialog = NewDialog<T>();
    if constexpr (std::is_same_v<T, TfrmDirectionControls>) {
        // All lines: the masks the lines grid gathers, from the text's length.
        dialog->isDirectionControlAll = all;
        dialog->CheckedMask = qint64(text.size()) * 0x9E3779B1;
        dialog->NotCheckedMask = dialog->CheckedMask | 0x5555555;
    }
    try {
        dialog->SetXMLData(text);
    } catch (const Exception&) {
        return QString();
    }
    dialog->OkAction()->Execute();
    return dialog->GetXMLData();
}

template <class T>
void RoundTrip(const QString& text, bool all)
{
    const QString written = Written<T>(text, all);
    if (written.isNull())
        return;
    const QString again = Written<T>(written, false);
    FUZZ_CHECK(again == written, text + QStringLiteral("\n-> ") + written + QStringLiteral("\n-> ") + again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::EnsureApplication();
    const QString text = Fuzz::Text(data + 1, size - 1);
    switch (data[0] % 5) {
    case 0: RoundTrip<TfrmDisabledChecks>(text, false); break;
    case 1: RoundTrip<TfrmContractControls>(text, false); break;
    case 2: RoundTrip<TfrmYearLimitPeriods>(text, false); break;
    case 3: RoundTrip<TfrmDirectionControls>(text, false); break;
    default: RoundTrip<TfrmDirectionControls>(text, true); break;
    }
    return 0;
}
