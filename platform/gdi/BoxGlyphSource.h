#pragma once
// The glyph source in use until the window system installs its own: every
// visible character is an outlined box, so text keeps its layout, takes
// space and shows where it is drawn, on any machine and deterministically.
#include "platform/gdi/GlyphSource.h"

class TBoxGlyphSource final : public TGlyphSource {
 public:
  std::unique_ptr<TGlyphFace> OpenFace(const std::string& FaceName, int32_t Height, bool Bold,
                                       bool Italic) override;
};
