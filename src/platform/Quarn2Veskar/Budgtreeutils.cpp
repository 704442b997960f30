/*
 * Builds an all-asterisk rule mask as long as a code mask's range, and wraps the global integer
 * conversion.
 */
#include "Quarn2Veskar/Budgtreeutils.h"

#include "Quarn2Veskar/Budgetcodeutils.h"
#include "rtl/Variant.h"

namespace Budgtreeutils {

QString GetEmptyMask(const QString& CodeMask)
{
    return QString(Budgetcodeutils::GetMaskLength(CodeMask), QLatin1Char('*'));
}

int VarToIntDef(const Variant& Value, int Default)
{
    // The leading :: is needed to reach the global function from inside this namespace.
    return ::VarToIntDef(Value, Default);
}

}
