#pragma once
// The eight classification segments the blank benchmarks use, registered as
// code types and as the profiles "EXPENSE_KBK_ONLY" and "EXPENSE_KBK".

#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"

#include <QStringList>

namespace BlankBench {

inline void SetUpSegments()
{
    static const std::pair<const char*, const char*> segments[] = {
        {"KFSR", "22"}, {"KCSR", "$34"}, {"KVR", "3"}, {"KESR", "3"},
        {"KADMR", "3"}, {"KDF", "3"},    {"KDE", "3"}, {"KDR", "3"},
    };
    QStringList fields;
    for (const auto& [type, mask] : segments) {
        Budgetcodeutils::SetCodeType(type, mask, type);
        fields << QString::fromLatin1(type) + "_CODE";
    }
    Budget_dm::SetProfile("EXPENSE_KBK_ONLY", fields);
    Budget_dm::SetProfile("EXPENSE_KBK", fields);
}

inline QString Digits(int value, int width)
{
    return QString::number(value).rightJustified(width, '0');
}

} // namespace BlankBench
