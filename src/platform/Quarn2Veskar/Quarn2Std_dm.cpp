/*
 * Keeps QUARN2StdDM pointing at the installed module or at one function-local static fallback.
 */
#include "Quarn2Veskar/Quarn2Std_dm.h"

namespace {
TQuarn2StdDM* BuiltIn()
{
    static TQuarn2StdDM module;
    return &module;
}
} // namespace

TQuarn2StdDM* QUARN2StdDM = BuiltIn();

void InstallQuarn2StdDM(TQuarn2StdDM* Module)
{
    QUARN2StdDM = Module ? Module : BuiltIn();
}
