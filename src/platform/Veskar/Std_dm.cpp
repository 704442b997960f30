/*
 * Points StdDM at a function-local static until a module is installed.
 */
#include "Veskar/Std_dm.h"

namespace {
TStdDM& BuiltIn()
{
    static TStdDM module;
    return module;
}
}

TStdDM* StdDM = &BuiltIn();

void InstallStdDM(TStdDM* Module)
{
    StdDM = Module ? Module : &BuiltIn();
}
