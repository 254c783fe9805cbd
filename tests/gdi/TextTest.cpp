// Text through a glyph source: layout, alignment, background, coverage
// blending and the paragraph layout of DrawText.
#include <gtest/gtest.h>

#include <map>

#include "GdiTestSupport.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GlyphSource.h"
#include "platform/gdi/Text.h"

using gditest::Stored;
using gditest::TCanvasFixture;

namespace {

// Every glyph is 2 pixels wide with a 1-pixel gap (advance 3); it covers
// the 3 rows above the baseline: full coverage in column 0, half in
// column 1. Spaces are empty. Cell: ascent 3, descent 1.
class TStripeFace final : public TGlyphFace {
 public:
  TFaceMetrics Metrics() const override {
    TFaceMetrics Metrics;
    Metrics.Ascent = 3;
    Metrics.Descent = 1;
    Metrics.AverageWidth = 3;
    Metrics.MaxWidth = 3;
    return Metrics;
  }
  TGlyphBitmap RenderGlyph(char32_t Code) override {
    TGlyphBitmap Glyph;
    Glyph.Advance = 3;
    // A space returns here with its advance of 3 still set, so it counts towards widths although
    // it draws nothing: "abc d" measures 5 * 3 = 15.
    if (Code == U' ') return Glyph;
    Glyph.Width = 2;
    Glyph.Height = 3;
    // Top equals the ascent, so the glyph's first row falls on the cell's top row and its last on
    // the row just above the baseline. Coverage runs row by row, Width bytes to a row.
    Glyph.Top = 3;
    Glyph.Coverage = {255, 128, 255, 128, 255, 128};
    return Glyph;
  }
};

class TStripeSource final : public TGlyphSource {
 public:
  // Size and style are ignored, so the -12 of the fixture's font has no effect on the numbers the
  // tests expect; the name is kept for a test to check.
  std::unique_ptr<TGlyphFace> OpenFace(const std::string& Face, int32_t, bool, bool) override {
    LastFace = Face;
    return std::make_unique<TStripeFace>();
  }
  std::string LastFace;
};

class Text : public ::testing::Test {
 protected:
  // The source must be in place before text is measured or drawn. The fixture keeps its own
  // reference so that a test can read LastFace afterwards.
  Text() : Source(std::make_shared<TStripeSource>()) {
    SetGlyphSource(Source);
    Font = CreateFont(-12, FW_NORMAL, false, "Arial");
  }
  ~Text() override {
    // The canvases are locals of the test bodies and are destroyed before this runs. Resetting the
    // source keeps the stripe glyphs from leaking into tests that follow, as it is shared by the
    // whole process.
    DeleteObject(Font);
    SetGlyphSource(nullptr);
  }

  std::shared_ptr<TStripeSource> Source;
  HFONT Font;
};

TEST_F(Text, ExtentsAndMetricsComeFromTheFace) {
  TCanvasFixture Canvas(1, 1);
  SelectObject(Canvas.DC(), Font);
  SIZE Size;
  ASSERT_TRUE(GetTextExtentPoint32(Canvas.DC(), "abc d", 5, &Size));
  EXPECT_EQ(Size.cx, 15);
  EXPECT_EQ(Size.cy, 4);
  TEXTMETRIC Metrics;
  ASSERT_TRUE(GetTextMetrics(Canvas.DC(), &Metrics));
  EXPECT_EQ(Metrics.tmHeight, 4);
  EXPECT_EQ(Metrics.tmAscent, 3);
  EXPECT_EQ(Metrics.tmAveCharWidth, 3);
  EXPECT_EQ(Source->LastFace, "Arial");
}

TEST_F(Text, CoverageBlendsOverTrueColour) {
  TCanvasFixture Canvas(4, 4);
  Canvas.Fill(Stored(RGB(0, 0, 200)));
  SelectObject(Canvas.DC(), Font);
  SetTextColor(Canvas.DC(), RGB(255, 255, 0));
  SetBkMode(Canvas.DC(), TRANSPARENT);
  ASSERT_TRUE(TextOut(Canvas.DC(), 1, 0, "x", 1));
  // Column 1 full coverage, column 2 half: (255*128 + 0*127 + 127) / 255 = 128
  // for red and green, (0*128 + 200*127 + 127) / 255 = 100 for blue.
  EXPECT_EQ(Canvas.PixelAt(1, 0), Stored(RGB(255, 255, 0)));
  EXPECT_EQ(Canvas.PixelAt(2, 2), Stored(RGB(128, 128, 100)));
  // The glyph starts at x = 1 and covers columns 1 and 2; column 3 is the gap within its advance
  // and keeps the background.
  EXPECT_EQ(Canvas.PixelAt(3, 0), Stored(RGB(0, 0, 200)));
  EXPECT_EQ(Canvas.PixelAt(1, 3), Stored(RGB(0, 0, 200)));  // the descent row
}

TEST_F(Text, PalettisedTargetsThresholdCoverage) {
  // Three rows hold just the glyph rows, so the descent row falls off the bitmap. The expected
  // values are palette indices: 1 is white, and the gap column stays 0.
  TCanvasFixture Canvas(gditest::MakeDIB(3, 3, 8, {RGB(0, 0, 0), RGB(255, 255, 255)}));
  SelectObject(Canvas.DC(), Font);
  SetTextColor(Canvas.DC(), RGB(255, 255, 255));
  SetBkMode(Canvas.DC(), TRANSPARENT);
  TextOut(Canvas.DC(), 0, 0, "x", 1);
  // 128 of 255 is at least half: both columns take the text colour.
  EXPECT_EQ(Canvas.Pixels(), (std::vector<uint32_t>{1, 1, 0, 1, 1, 0, 1, 1, 0}));
}

TEST_F(Text, OpaqueModeFillsTheCellWithTheBackgroundColour) {
  TCanvasFixture Canvas(5, 5);
  SelectObject(Canvas.DC(), Font);
  SetBkColor(Canvas.DC(), RGB(0, 255, 0));
  ASSERT_EQ(GetBkMode(Canvas.DC()), OPAQUE);
  TextOut(Canvas.DC(), 0, 1, " ", 1);
  for (int Y = 0; Y < 5; ++Y)
    for (int X = 0; X < 5; ++X) {
      // One space makes a cell 3 wide (its advance) and 4 high (ascent plus descent). Drawn at y =
      // 1 it fills rows 1 to 4, including the descent row.
      const bool InCell = X < 3 && Y >= 1 && Y < 5;
      EXPECT_EQ(Canvas.PixelAt(X, Y), InCell ? Stored(RGB(0, 255, 0)) : 0u) << X << "," << Y;
    }
}

TEST_F(Text, AlignmentMovesTheReferencePoint) {
  TCanvasFixture Canvas(12, 6);
  SelectObject(Canvas.DC(), Font);
  SetBkMode(Canvas.DC(), TRANSPARENT);
  SetTextColor(Canvas.DC(), RGB(255, 255, 255));
  // TA_BASELINE makes y = 4 the baseline, so the cell's top is 4 - 3 = 1. The second glyph starts
  // one advance further on, at 6 + 3 = 9.
  SetTextAlign(Canvas.DC(), TA_RIGHT | TA_BASELINE);
  TextOut(Canvas.DC(), 12, 4, "ab", 2);  // starts at 12 - 6, glyph rows 1..3
  EXPECT_EQ(Canvas.PixelAt(6, 1), 0xFFFFFFu);
  EXPECT_EQ(Canvas.PixelAt(6, 3), 0xFFFFFFu);
  EXPECT_EQ(Canvas.PixelAt(6, 0), 0u);
  EXPECT_EQ(Canvas.PixelAt(5, 1), 0u);
  EXPECT_EQ(Canvas.PixelAt(9, 1), 0xFFFFFFu);
}

TEST_F(Text, DrawTextCalculatesWrappedParagraphs) {
  TCanvasFixture Canvas(1, 1);
  SelectObject(Canvas.DC(), Font);
  struct TCase {
    const char* Text;
    uint32_t Format;
    int Width;
    int ExpectedRight, ExpectedBottom;
  };
  // The right edge is the widest line at 3 pixels a character, the bottom 4 pixels a line. In a
  // width of 9, "ab cd" needs 15 and breaks; the space at the break is not counted, so the right
  // edge shrinks to 6. An unbreakable word does the reverse and widens the rectangle, from 6 to
  // 24.
  const TCase Cases[] = {
      {"ab cd", DT_SINGLELINE, 100, 15, 4},
      {"ab cd", DT_WORDBREAK, 9, 6, 8},            // "ab" / "cd"
      {"ab cd ef", DT_WORDBREAK, 18, 15, 8},       // "ab cd" / "ef"
      {"ab\ncd efg", DT_WORDBREAK, 100, 18, 8},    // explicit line break
      {"abcdefgh", DT_WORDBREAK, 6, 24, 4},        // a long word stays whole
      {"&Save", 0, 100, 12, 4},                    // the prefix takes no room
      {"&Save", DT_NOPREFIX, 100, 15, 4},
      {"a&&b", 0, 100, 9, 4},
  };
  for (const TCase& Case : Cases) {
    // DT_CALCRECT overwrites the rectangle, so each case starts with a new one whose width is the
    // wrapping limit. With top at 0, the returned height and the bottom edge must be equal.
    RECT Rect{0, 0, Case.Width, 0};
    const int Height = DrawText(Canvas.DC(), Case.Text, -1, &Rect, Case.Format | DT_CALCRECT);
    EXPECT_EQ(Rect.right, Case.ExpectedRight) << Case.Text;
    EXPECT_EQ(Rect.bottom, Case.ExpectedBottom) << Case.Text;
    EXPECT_EQ(Height, Case.ExpectedBottom) << Case.Text;
  }
}

TEST_F(Text, DrawTextCentresAndClips) {
  TCanvasFixture Canvas(10, 6);
  SelectObject(Canvas.DC(), Font);
  SetBkMode(Canvas.DC(), TRANSPARENT);
  SetTextColor(Canvas.DC(), RGB(255, 255, 255));
  RECT Rect{0, 0, 10, 6};
  DrawText(Canvas.DC(), "ab", 2, &Rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  // Width 6 in 10: left 2; height 4 in 6: top 1, glyph rows 1..3.
  EXPECT_EQ(Canvas.PixelAt(2, 1), 0xFFFFFFu);
  EXPECT_EQ(Canvas.PixelAt(1, 1), 0u);
  EXPECT_EQ(Canvas.PixelAt(2, 0), 0u);
  // Clears the centred text, whose pixels would otherwise spoil the checks below.
  Canvas.Fill(0);
  // As wide as one advance, so "b" starts at x = 3, exactly on the excluded right edge.
  RECT Narrow{0, 0, 3, 6};
  DrawText(Canvas.DC(), "ab", 2, &Narrow, DT_SINGLELINE);
  EXPECT_EQ(Canvas.PixelAt(3, 0), 0u);  // the second glyph lies beyond the rectangle
  EXPECT_EQ(Canvas.PixelAt(0, 0), 0xFFFFFFu);
}

TEST_F(Text, Utf8AndLatin1BytesDecodeToOneCharacterEach) {
  TCanvasFixture Canvas(1, 1);
  SelectObject(Canvas.DC(), Font);
  SIZE Size;
  // The lone E9 byte ends the string and cannot form a UTF-8 sequence, so it counts as one
  // character: 4 bytes, 3 characters, 3 * 3 = 9. The hex escape before "t" ends there because t is
  // no hex digit; a letter from a to f would be taken into it.
  GetTextExtentPoint32(Canvas.DC(), "\xC3\xA9t\xE9", 4, &Size);  // é in UTF-8, t, é in Latin-1
  EXPECT_EQ(Size.cx, 9);
}

TEST(BuiltInGlyphs, TextIsVisibleWithoutAFontEngine) {
  SetGlyphSource(nullptr);
  TCanvasFixture Canvas(40, 20);
  HFONT Font = CreateFont(-13, FW_NORMAL, false, "MS Sans Serif");
  SelectObject(Canvas.DC(), Font);
  SetTextColor(Canvas.DC(), RGB(255, 255, 255));
  SetBkMode(Canvas.DC(), TRANSPARENT);
  TextOut(Canvas.DC(), 0, 0, "Hi", 2);
  int Lit = 0;
  for (uint32_t Pixel : Canvas.Pixels()) Lit += Pixel != 0;
  EXPECT_GT(Lit, 0);
  SIZE One, Two;
  GetTextExtentPoint32(Canvas.DC(), "H", 1, &One);
  GetTextExtentPoint32(Canvas.DC(), "Hi", 2, &Two);
  // Holds because the built-in glyphs share one advance, even for a narrow letter such as "i".
  EXPECT_EQ(Two.cx, 2 * One.cx);
  // The canvas is still alive here, and a font must not be deleted while it is selected into a
  // device context.
  SelectObject(Canvas.DC(), GetStockObject(SYSTEM_FONT));
  DeleteObject(Font);
}

}  // namespace
