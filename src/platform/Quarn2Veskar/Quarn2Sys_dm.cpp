#include "Quarn2Veskar/Quarn2Sys_dm.h"

namespace {
TQuarn2SysDM* BuiltIn()
{
    static TQuarn2SysDM* module = new TQuarn2SysDM;   // lives as long as the process
    return module;
}
}

TQuarn2SysDM* Quarn2SysDM = BuiltIn();

void InstallQuarn2SysDM(TQuarn2SysDM* Module)
{
    Quarn2SysDM = Module ? Module : BuiltIn();
}
