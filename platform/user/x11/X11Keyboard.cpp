/*
 * Turns X key symbols into the two things a key press means to the rest of the platform: a virtual
 * key code and the text it types. The two paths are independent and keep no state, so one press
 * can give a code without text, as an arrow key does. Codes come from arithmetic on contiguous
 * symbol ranges first and a switch for the rest; text goes through one UTF-8 encoder.
 */
#include "platform/user/x11/X11Keyboard.h"

#include <X11/keysym.h>

#include "platform/user/Messages.h"

namespace platform::x11 {

namespace {

// Picks the sequence length by magnitude, then cuts the code into groups of six bits from the top.
// For example 0xE9 takes the two-byte branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits
// 0x29 give 0xA9.
std::string Utf8Of(char32_t Code) {
  std::string Out;
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
  return Out;
}

}  // namespace

uint32_t VirtualKeyOf(unsigned long Sym) {
  // Both letter cases give the capital's code: XK_q is 16 past XK_a, so it becomes 'A' + 16, which
  // is 'Q'.
  if (Sym >= XK_a && Sym <= XK_z) return static_cast<uint32_t>(Sym - XK_a + 'A');
  if (Sym >= XK_A && Sym <= XK_Z) return static_cast<uint32_t>(Sym - XK_A + 'A');
  if (Sym >= XK_0 && Sym <= XK_9) return static_cast<uint32_t>(Sym - XK_0 + '0');
  if (Sym >= XK_F1 && Sym <= XK_F12) return static_cast<uint32_t>(VK_F1 + (Sym - XK_F1));
  // Keypad digits keep codes apart from the top row. With Num Lock off the same keys send symbols
  // such as XK_KP_Home, which the switch folds into the navigation keys.
  if (Sym >= XK_KP_0 && Sym <= XK_KP_9) return static_cast<uint32_t>(VK_NUMPAD0 + (Sym - XK_KP_0));
  switch (Sym) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    // X commonly reports Shift+Tab as this symbol, so without it back-tabbing would have no key
    // code.
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Clear: return VK_CLEAR;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: return VK_MENU;
    case XK_Pause: return VK_PAUSE;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Print: return VK_SNAPSHOT;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Scroll_Lock: return VK_SCROLL;
    // The punctuation keys of a US layout, by their classic codes.
    case XK_semicolon: return 0xBA;
    case XK_equal: return 0xBB;
    case XK_comma: return 0xBC;
    case XK_minus: return 0xBD;
    case XK_period: return 0xBE;
    case XK_slash: return 0xBF;
    case XK_grave: return 0xC0;
    case XK_bracketleft: return 0xDB;
    case XK_backslash: return 0xDC;
    case XK_bracketright: return 0xDD;
    case XK_apostrophe: return 0xDE;
    // Shifted symbols such as XK_colon end here too, which is why the caller has to pass the
    // unshifted one.
    default: return 0;
  }
}

// Latin-1 bytes win over the symbol, and Latin1 is not read when Length is zero or less. Without
// bytes, 0x010020AC is cut to 0x20AC and encoded as E2 82 AC.
std::string TypedText(unsigned long Sym, const char* Latin1, int Length) {
  if (Length > 0) {
    std::string Out;
    // The cast matters where char is signed: byte 0xE9 would otherwise turn negative and widen to
    // a huge code.
    for (int I = 0; I < Length; ++I) Out += Utf8Of(static_cast<unsigned char>(Latin1[I]));
    return Out;
  }
  // Key symbols 0x01000000 + U name a Unicode character directly.
  if ((Sym & 0xFF000000) == 0x01000000) return Utf8Of(static_cast<char32_t>(Sym & 0x00FFFFFF));
  return {};
}

}  // namespace platform::x11
