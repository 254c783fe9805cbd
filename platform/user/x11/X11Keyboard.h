#pragma once
// X key symbols to virtual key codes, and the text a key press types.
#include <cstdint>
#include <string>

namespace platform::x11 {

// The virtual key of an unshifted key symbol; 0 for keys without one.
uint32_t VirtualKeyOf(unsigned long KeySym);

// UTF-8 of what XLookupString returned: Latin-1 bytes, or for a key symbol
// beyond Latin-1 its Unicode character.
std::string TypedText(unsigned long KeySym, const char* Latin1, int Length);

}  // namespace platform::x11
