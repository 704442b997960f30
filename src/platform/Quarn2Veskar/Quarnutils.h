#pragma once
// Small routines of the budget client: the busy indicator around a server
// call, and showing or hiding a group of commands at once.

#include "controls/Actions.h"
#include "services/Cursor.h"

#include <initializer_list>

namespace Quarnutils {

inline void WaitOn() { Services::WaitOn(); }
inline void WaitOff() { Services::WaitOff(); }

// WaitOn for its lifetime, WaitOff also when an exception leaves the scope.
using TWaitGuard = WaitGuard;

inline void SetObjectsVisibility(bool Visible, std::initializer_list<TCustomAction*> Objects)
{
    for (TCustomAction* object : Objects)
        if (object)
            object->SetVisible(Visible);
}

}
