#pragma once
// Window messages as the window system queues and dispatches them, with the
// classic numbers, virtual key codes and the word-packing helpers.
#include <cstdint>

#include "platform/gdi/GdiTypes.h"

// A window handle: an opaque token. A handle of a destroyed window stays
// harmless: messages to it are dropped and queries about it fail.
struct TWindowHandle;
using HWND = TWindowHandle*;

struct TMsg {
  HWND hwnd = nullptr;
  uint32_t message = 0;
  uint32_t wParam = 0;
  int32_t lParam = 0;
  uint32_t time = 0;  // GetTickCount when the message was queued
  POINT pt{};         // cursor position in screen coordinates at that time
};

constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_ENABLE = 0x000A;
constexpr uint32_t WM_SETTEXT = 0x000C;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_CANCELMODE = 0x001F;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_NCHITTEST = 0x0084;
constexpr uint32_t WM_NCACTIVATE = 0x0086;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
constexpr uint32_t WM_QUERYNEWPALETTE = 0x030F;
constexpr uint32_t WM_PALETTECHANGED = 0x0311;
constexpr uint32_t WM_USER = 0x0400;

// WM_ACTIVATE's low word of wParam.
constexpr uint32_t WA_INACTIVE = 0;
constexpr uint32_t WA_ACTIVE = 1;
constexpr uint32_t WA_CLICKACTIVE = 2;

// WM_SIZE's wParam.
constexpr uint32_t SIZE_RESTORED = 0;
constexpr uint32_t SIZE_MAXIMIZED = 2;

// Mouse messages' wParam: buttons and modifiers held.
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;

// Key messages' lParam: repeat count in the low word, the hardware scan code
// in bits 16-23, then these flags.
constexpr int32_t KF_ALTDOWN = 1 << 29;
constexpr int32_t KF_REPEAT = 1 << 30;
constexpr int32_t KF_UP = static_cast<int32_t>(1u << 31);

// Virtual key codes. Letters and digits are their upper-case ASCII codes.
constexpr uint32_t VK_LBUTTON = 0x01;
constexpr uint32_t VK_RBUTTON = 0x02;
constexpr uint32_t VK_MBUTTON = 0x04;
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_CLEAR = 0x0C;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_SHIFT = 0x10;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_MENU = 0x12;
constexpr uint32_t VK_PAUSE = 0x13;
constexpr uint32_t VK_CAPITAL = 0x14;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_PRIOR = 0x21;
constexpr uint32_t VK_NEXT = 0x22;
constexpr uint32_t VK_END = 0x23;
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_SNAPSHOT = 0x2C;
constexpr uint32_t VK_INSERT = 0x2D;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_NUMPAD0 = 0x60;
constexpr uint32_t VK_MULTIPLY = 0x6A;
constexpr uint32_t VK_ADD = 0x6B;
constexpr uint32_t VK_SUBTRACT = 0x6D;
constexpr uint32_t VK_DECIMAL = 0x6E;
constexpr uint32_t VK_DIVIDE = 0x6F;
constexpr uint32_t VK_F1 = 0x70;
constexpr uint32_t VK_F2 = 0x71;
constexpr uint32_t VK_F3 = 0x72;
constexpr uint32_t VK_F4 = 0x73;
constexpr uint32_t VK_F5 = 0x74;
constexpr uint32_t VK_F6 = 0x75;
constexpr uint32_t VK_F7 = 0x76;
constexpr uint32_t VK_F8 = 0x77;
constexpr uint32_t VK_F9 = 0x78;
constexpr uint32_t VK_F10 = 0x79;
constexpr uint32_t VK_F11 = 0x7A;
constexpr uint32_t VK_F12 = 0x7B;
constexpr uint32_t VK_NUMLOCK = 0x90;
constexpr uint32_t VK_SCROLL = 0x91;
// A key with no virtual key of its own (Super, media keys): still a key press.
constexpr uint32_t VK_UNMAPPED = 0xFF;

constexpr int32_t MAKELONG(uint16_t Low, uint16_t High) {
  return static_cast<int32_t>(static_cast<uint32_t>(Low) | (static_cast<uint32_t>(High) << 16));
}
constexpr int32_t MAKELPARAM(int X, int Y) {
  return MAKELONG(static_cast<uint16_t>(X), static_cast<uint16_t>(Y));
}
constexpr uint16_t LOWORD(uint32_t Value) { return static_cast<uint16_t>(Value & 0xFFFF); }
constexpr uint16_t HIWORD(uint32_t Value) { return static_cast<uint16_t>(Value >> 16); }
constexpr uint16_t LOWORD(int32_t Value) { return LOWORD(static_cast<uint32_t>(Value)); }
constexpr uint16_t HIWORD(int32_t Value) { return HIWORD(static_cast<uint32_t>(Value)); }
// Signed coordinates of a mouse message: negative while the mouse is captured
// and lies left of or above the window.
constexpr int GET_X_LPARAM(int32_t LParam) { return static_cast<int16_t>(LOWORD(LParam)); }
constexpr int GET_Y_LPARAM(int32_t LParam) { return static_cast<int16_t>(HIWORD(LParam)); }
