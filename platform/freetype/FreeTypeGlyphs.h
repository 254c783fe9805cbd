#pragma once
// The text backend: glyphs rendered by FreeType from faces fontconfig finds,
// behind the raster layer's glyph source interface. A program that draws
// text installs it at its entry point (SetGlyphSource).
#include <memory>

#include "platform/gdi/GlyphSource.h"

namespace platform::freetype {

// Null when fontconfig finds no usable font.
std::shared_ptr<TGlyphSource> CreateFreeTypeGlyphSource();

}  // namespace platform::freetype
