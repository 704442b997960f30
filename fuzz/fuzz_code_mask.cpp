// The code-mask grammar: a mask (first line) and a code or rule mask (the
// rest) of any text. Laying out never fails; the dotted layout without its
// dots is the plain layout, and laying out a laid-out code changes nothing.
#include "FuzzSupport.h"

#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Budgtreeutils.h"

#include <algorithm>

using namespace Budgetcodeutils;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Fuzz::Text(data, size);
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    const QString mask = newline < 0 ? text : text.left(newline);
    const QString code = newline < 0 ? QString() : text.mid(newline + 1);
    const QString detail = mask + QStringLiteral(" | ") + code;

    int range = 0;
    for (int group : GetMaskGroups(mask)) {
        FUZZ_CHECK(group > 0, detail);
        range += group;
    }
    FUZZ_CHECK(GetMaskLength(mask) == range, detail);
    FUZZ_CHECK(GetZeroCode(mask).size() == range, detail);

    const QString dotted = FormatCode(mask, code);
    const QString plain = FormatCodeNoDots(mask, code);
    // The round trips hold for codes and rule masks of the grammar's characters.
    const bool ofTheGrammar = std::all_of(code.begin(), code.end(), [](QChar c) {
        return c.isDigit() || c == QLatin1Char('*') || c == QLatin1Char('-') || c == QLatin1Char('.');
    });
    if (ofTheGrammar && range > 0) {
        FUZZ_CHECK(RemoveDots(dotted) == plain, detail + QStringLiteral(" -> ") + dotted + QStringLiteral(" / ") + plain);
        FUZZ_CHECK(FormatCode(mask, dotted) == dotted, detail + QStringLiteral(" -> ") + dotted);
    }
    NormalizeCode(mask, code);
    MakeCodeEditMask(mask, QStringLiteral("0"), QStringLiteral(" "), true);
    Budgtreeutils::GetEmptyMask(mask);
    return 0;
}
