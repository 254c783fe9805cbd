#pragma once
// The factories of the X11 side, free of X11 types so the core can call them.
#include <memory>
#include <string>

#include "platform/gdi/GlyphSource.h"
#include "platform/user/WindowSystem.h"

namespace platform::x11 {

// Null when no display can be opened (DISPLAY unset or refused).
std::unique_ptr<TWindowSystemDriver> CreateX11Backend();
// The display Xlib would open, as a user would name it: $DISPLAY, or a note
// that it is unset.
std::string DisplayNameForMessage();

// Faces found through fontconfig, rendered by FreeType. Null when fontconfig
// finds no usable font.
std::shared_ptr<TGlyphSource> CreateFreeTypeGlyphSource();

}  // namespace platform::x11
