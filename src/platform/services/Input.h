#pragma once
// Keyboard and mouse state as the module asks for it.

#include <QPoint>

constexpr int VK_BACK = 8;
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 27;
constexpr int VK_INSERT = 45;
constexpr int VK_DELETE = 46;
constexpr int VK_ADD = 107;
constexpr int VK_SUBTRACT = 109;
constexpr int VK_F4 = 115;
constexpr int VK_F5 = 116;
constexpr int VK_F8 = 119;
constexpr int VK_F9 = 120;

class IKeyboard
{
public:
    virtual ~IKeyboard() = default;
    virtual bool isCtrlDown() const = 0;
    virtual bool isShiftDown() const { return false; }
};

class IMouse
{
public:
    virtual ~IMouse() = default;
    // The cursor position in screen coordinates (Mouse.CursorPos).
    virtual QPoint cursorPos() const = 0;
};

namespace Services {
IKeyboard* Keyboard();
void SetKeyboard(IKeyboard* keyboard);
IMouse* Mouse();
void SetMouse(IMouse* mouse);
// GetKeyState: the high bit set while the key is down (VK_CONTROL, VK_SHIFT).
short GetKeyState(int virtualKey);
}
