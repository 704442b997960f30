#pragma once
// The budget client's host settings: the shortcuts of its shared commands and
// the colours of editable and read-only grid columns. Built-in defaults serve
// until the host sets its own.

#include "controls/Actions.h"
#include "rtl/Color.h"

namespace Quarn2ShortCuts {
// "Information about the budget line" (Ctrl+Shift+I by default).
TShortCut GetDocShowBudgInfo();
// The budget-line reference of a document line (Ctrl+Shift+B by default).
TShortCut GetDocShowBudgRef();

void SetDocShowBudgInfo(TShortCut ShortCut);
void SetDocShowBudgRef(TShortCut ShortCut);
// Back to the defaults (tests).
void Reset();
}

class TQuarn2ClientParams
{
public:
    // Background of a grid column the user may edit now, and of one he may not.
    TColor GetEnabledForEditColumnColor() const { return FEnabledForEdit; }
    TColor GetDisabledForEditColumnColor() const { return FDisabledForEdit; }

    void SetEnabledForEditColumnColor(TColor Color) { FEnabledForEdit = Color; }
    void SetDisabledForEditColumnColor(TColor Color) { FDisabledForEdit = Color; }

    void Reset() { *this = TQuarn2ClientParams(); }

private:
    TColor FEnabledForEdit = ColorFromRGB(255, 255, 225);   // pale yellow
    TColor FDisabledForEdit = clWindow;
};

// Never null; installing nullptr goes back to the built-in instance.
extern TQuarn2ClientParams* Quarn2ClientParams;
void InstallQuarn2ClientParams(TQuarn2ClientParams* Params);
