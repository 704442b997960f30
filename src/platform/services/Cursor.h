#pragma once
// Screen.Cursor and the wait indicator. Both keep their nesting so that tests
// can assert that every switch-on was matched.

#include <QString>

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crHourGlass = -11;

class IScreenCursor
{
public:
    virtual ~IScreenCursor() = default;
    virtual void apply(TCursor cursor) = 0;
};

class IWaitIndicator
{
public:
    virtual ~IWaitIndicator() = default;
    // Called when the first WaitOn switches it on and the last WaitOff off.
    virtual void setWaiting(bool waiting) = 0;
};

namespace Services {
IScreenCursor* ScreenCursorDisplay();
void SetScreenCursorDisplay(IScreenCursor* display);
IWaitIndicator* WaitIndicator();
void SetWaitIndicator(IWaitIndicator* indicator);

TCursor ScreenCursor();
void SetScreenCursor(TCursor cursor);
int HourGlassDepth();

void WaitOn();
void WaitOff();   // an unmatched WaitOff is ignored
int WaitDepth();

// Back to the rest state (tests).
void ResetCursorState();
}

// Sets the hour-glass for its lifetime and restores the previous cursor, also
// when an exception leaves the scope.
class HourGlassGuard
{
public:
    HourGlassGuard();
    ~HourGlassGuard();
    HourGlassGuard(const HourGlassGuard&) = delete;
    HourGlassGuard& operator=(const HourGlassGuard&) = delete;

private:
    TCursor FSaved;
};

// WaitOn for its lifetime.
class WaitGuard
{
public:
    WaitGuard() { Services::WaitOn(); }
    ~WaitGuard() { Services::WaitOff(); }
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;
};
