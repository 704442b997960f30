#pragma once
// The platform guard: every entry point from Qt (slot, action, menu, event
// filter, timer) runs its handler through runGuarded, so no exception crosses
// the event loop. EAbort ends the operation silently; anything else goes to the
// host's error sink.

#include <functional>

// Runs fn; returns true when it finished without an exception.
bool runGuarded(const std::function<void()>& fn);

// Reports the exception being handled (call inside a catch block) to the error
// sink, unless it is an EAbort.
void reportCurrentException();
