#pragma once
// Where text gets its glyphs. The raster layer asks a glyph source for a
// face once per font and caches every glyph it renders; the window system
// installs a source over its font engine, and until it does a built-in
// source of plain box glyphs keeps text measurable and visible.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TGlyphBitmap {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Left = 0;     // from the pen position to the bitmap's left column
  int32_t Top = 0;      // from the baseline up to the bitmap's top row
  int32_t Advance = 0;  // how far the pen moves, in pixels
  std::vector<uint8_t> Coverage;  // Width * Height bytes, top row first, 0 .. 255
};

struct TFaceMetrics {
  int32_t Ascent = 0;   // baseline to the top of the cell
  int32_t Descent = 0;  // baseline to the bottom of the cell
  int32_t InternalLeading = 0;
  int32_t ExternalLeading = 0;
  int32_t AverageWidth = 0;
  int32_t MaxWidth = 0;
};

class TGlyphFace {
 public:
  virtual ~TGlyphFace() = default;
  virtual TFaceMetrics Metrics() const = 0;
  virtual TGlyphBitmap RenderGlyph(char32_t Code) = 0;
};

class TGlyphSource {
 public:
  virtual ~TGlyphSource() = default;
  // Height > 0 is the cell height (ascent + descent), Height < 0 the
  // character height (cell minus internal leading), 0 a default size.
  // Never null: a source falls back to some face of its own.
  virtual std::unique_ptr<TGlyphFace> OpenFace(const std::string& FaceName, int32_t Height,
                                               bool Bold, bool Italic) = 0;
};

// Null brings back the built-in box glyphs. Fonts reopen their faces on
// next use.
void SetGlyphSource(std::shared_ptr<TGlyphSource> Source);
std::shared_ptr<TGlyphSource> GetGlyphSource();
