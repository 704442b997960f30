/*
 * Puts the action at the end of a popup menu under a dividing line; each call adds another such
 * pair.
 */
#include "documents/SpawnActionMenu.h"

#include "controls/Menus.h"

namespace SpawnActionMenu {

void Append(TPopupMenu* Menu, TCustomAction* Action)
{
    auto* separator = new TMenuItem(Menu);
    separator->SetCaption(QStringLiteral("-"));
    Menu->Items()->Add(separator);
    auto* item = new TMenuItem(Menu);
    item->SetAction(Action);
    Menu->Items()->Add(item);
}

} // namespace SpawnActionMenu
