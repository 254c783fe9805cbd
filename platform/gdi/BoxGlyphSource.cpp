/*
 * Stands in for a real font by drawing characters as hollow boxes. Opening a face ignores the name
 * and italics and fixes all metrics from height and weight; rendering then sizes the box from
 * those metrics alone, so each visible code yields the same bitmap.
 */
#include "platform/gdi/BoxGlyphSource.h"

#include <algorithm>

namespace {

class TBoxFace final : public TGlyphFace {
 public:
  TBoxFace(int32_t Height, bool Bold) : FBold(Bold) {
    int32_t Cell;
    if (Height > 0) {
      Cell = Height;
      FMetrics.InternalLeading = Cell / 6;
    } else {
      // A positive height is the whole cell; a negative one is the character height, with leading
      // added on top. Height -13, also the result of 0, gives leading 3, cell 16, descent 3,
      // ascent 13 and, when not bold, width 6, hence a box 4 wide and 10 high.
      const int32_t Character = Height < 0 ? -Height : 13;
      FMetrics.InternalLeading = (Character + 4) / 5;
      Cell = Character + FMetrics.InternalLeading;
    }
    Cell = std::max(Cell, 2);
    FMetrics.Descent = std::max(Cell / 5, 1);
    FMetrics.Ascent = Cell - FMetrics.Descent;
    FMetrics.AverageWidth = std::max((Cell * 2 + 2) / 5, 2) + (Bold ? 1 : 0);
    FMetrics.MaxWidth = FMetrics.AverageWidth;
  }

  TFaceMetrics Metrics() const override { return FMetrics; }

  TGlyphBitmap RenderGlyph(char32_t Code) override {
    TGlyphBitmap Glyph;
    Glyph.Advance = FMetrics.AverageWidth;
    if (Code == U' ' || Code < 0x20) return Glyph;
    const int32_t Line = FBold ? 2 : 1;
    Glyph.Left = 1;
    Glyph.Width = std::max(Glyph.Advance - 2, 1);
    Glyph.Top = FMetrics.Ascent - FMetrics.InternalLeading;
    Glyph.Height = std::max(Glyph.Top, 1);
    Glyph.Coverage.assign(static_cast<size_t>(Glyph.Width * Glyph.Height), 0);
    for (int32_t Y = 0; Y < Glyph.Height; ++Y)
      for (int32_t X = 0; X < Glyph.Width; ++X) {
        const bool Edge = X < Line || Y < Line || X >= Glyph.Width - Line || Y >= Glyph.Height - Line;
        if (Edge) Glyph.Coverage[static_cast<size_t>(Y * Glyph.Width + X)] = 255;
      }
    return Glyph;
  }

 private:
  bool FBold;
  TFaceMetrics FMetrics;
};

}  // namespace

std::unique_ptr<TGlyphFace> TBoxGlyphSource::OpenFace(const std::string& /*FaceName*/, int32_t Height,
                                                      bool Bold, bool /*Italic*/) {
  return std::make_unique<TBoxFace>(Height, Bold);
}
