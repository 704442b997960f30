/*
 * Holds the process-wide shortcuts and the pointer to the colour settings. The shortcuts and the
 * fallback colour object are function-local statics, built on first use. Shortcuts are changed in
 * place, while a host replaces the colours by installing another object.
 */
#include "Quarn2Veskar/Quarn2client_params.h"

namespace {

constexpr TShortCut DefaultDocShowBudgInfo = scCtrl | scShift | 'I';
constexpr TShortCut DefaultDocShowBudgRef = scCtrl | scShift | 'B';

struct TShortCuts
{
    TShortCut DocShowBudgInfo = DefaultDocShowBudgInfo;
    TShortCut DocShowBudgRef = DefaultDocShowBudgRef;
};

TShortCuts& ShortCuts()
{
    static TShortCuts shortCuts;
    return shortCuts;
}

TQuarn2ClientParams* BuiltIn()
{
    static TQuarn2ClientParams* params = new TQuarn2ClientParams;   // lives as long as the process
    return params;
}

} // namespace

namespace Quarn2ShortCuts {

TShortCut GetDocShowBudgInfo() { return ShortCuts().DocShowBudgInfo; }
TShortCut GetDocShowBudgRef() { return ShortCuts().DocShowBudgRef; }
void SetDocShowBudgInfo(TShortCut ShortCut) { ShortCuts().DocShowBudgInfo = ShortCut; }
void SetDocShowBudgRef(TShortCut ShortCut) { ShortCuts().DocShowBudgRef = ShortCut; }
// Assigning a fresh TShortCuts brings back both defaults through its member initialisers.
void Reset() { ShortCuts() = TShortCuts(); }

} // namespace Quarn2ShortCuts

TQuarn2ClientParams* Quarn2ClientParams = BuiltIn();

void InstallQuarn2ClientParams(TQuarn2ClientParams* Params)
{
    Quarn2ClientParams = Params ? Params : BuiltIn();
}
