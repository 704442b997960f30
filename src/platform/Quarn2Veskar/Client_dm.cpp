/*
 * Backs the global ClientDM pointer with a built-in instance, made on first use and restored by
 * installing null.
 */
#include "Quarn2Veskar/Client_dm.h"

namespace {
TClientDM& BuiltIn()
{
    static TClientDM module;
    return module;
}
}

TClientDM* ClientDM = &BuiltIn();

void InstallClientDM(TClientDM* Module)
{
    ClientDM = Module ? Module : &BuiltIn();
}
