/*
 * Provides no FreeType glyphs: the factory always returns a null pointer.
 */
#include "platform/user/x11/X11Factory.h"

namespace platform::x11 {

std::shared_ptr<TGlyphSource> CreateFreeTypeGlyphSource() { return nullptr; }

}  // namespace platform::x11
