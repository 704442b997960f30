#pragma once
// A separator and an item bound to Action, both owned by the menu, at the end
// of its top level.

class TCustomAction;
class TPopupMenu;

namespace SpawnActionMenu {
void Append(TPopupMenu* Menu, TCustomAction* Action);
}
