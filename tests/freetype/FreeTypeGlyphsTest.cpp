/*
 * Tests the FreeType glyph source on its own and then through GDI text output. Most tests open a
 * face by name, signed height and style from the fixture's source, then compare its metrics or its
 * rendered glyphs. A positive height asks for the whole cell and a negative one for the character
 * height, and the expected numbers depend on that sign. The last test uses the headless fixture
 * instead: it draws into a bitmap and counts pixels. Real fonts must be installed, and the tests
 * stop at once when no source can be created.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <string>

#include "platform/freetype/FreeTypeGlyphs.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Text.h"
#include "tests/user/HeadlessFixture.h"

namespace {

// Serves as the measure of how much ink a glyph has. The 0L start value makes the sum run in long;
// with a uint8_t start it would wrap at 256.
long CoverageSum(const TGlyphBitmap& Glyph) { return std::accumulate(Glyph.Coverage.begin(), Glyph.Coverage.end(), 0L); }

class TFreeTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Source = platform::freetype::CreateFreeTypeGlyphSource();
    // An ASSERT, so that no test body goes on to call OpenFace on an empty pointer.
    ASSERT_TRUE(Source) << "no font found through fontconfig (fonts-liberation2, fonts-dejavu-core)";
  }
  std::shared_ptr<TGlyphSource> Source;
};

TEST_F(TFreeTypeTest, PositiveHeightIsTheCellHeight) {
  for (int32_t Height : {8, 13, 16, 24, 40}) {
    auto Face = Source->OpenFace("MS Sans Serif", Height, false, false);
    const TFaceMetrics M = Face->Metrics();
    // Internal leading is part of the cell: a request for 16 gives ascent and descent that add up
    // to exactly 16, whatever the rounding of each.
    EXPECT_EQ(M.Ascent + M.Descent, Height) << Height;
    EXPECT_GT(M.Ascent, M.Descent) << Height;
  }
}

TEST_F(TFreeTypeTest, NegativeHeightIsTheCharacterHeight) {
  for (int32_t Height : {-8, -11, -16, -24}) {
    auto Face = Source->OpenFace("MS Sans Serif", Height, false, false);
    const TFaceMetrics M = Face->Metrics();
    // Here the leading comes on top: for -16 the cell less its internal leading is 16, so the cell
    // itself is taller than 16.
    EXPECT_EQ(M.Ascent + M.Descent - M.InternalLeading, -Height) << Height;
    EXPECT_GT(M.InternalLeading, 0) << Height;
  }
}

TEST_F(TFreeTypeTest, LargerHeightsGiveLargerGlyphs) {
  auto Small = Source->OpenFace("Arial", -10, false, false)->RenderGlyph(U'H');
  auto Large = Source->OpenFace("Arial", -30, false, false)->RenderGlyph(U'H');
  // The requested height triples, but only more than double is demanded, which leaves room for
  // rounding to whole pixels at the small size.
  EXPECT_GT(Large.Height, Small.Height * 2);
  EXPECT_GT(Large.Advance, Small.Advance * 2);
}

TEST_F(TFreeTypeTest, GlyphsAreAntialiasedCoverage) {
  auto Glyph = Source->OpenFace("MS Sans Serif", -16, false, false)->RenderGlyph(U'O');
  ASSERT_GT(Glyph.Width, 0);
  // One coverage byte per pixel with no padding between rows, which is what lets CoverageSum and
  // the loop below run over the vector without regard to rows.
  ASSERT_EQ(Glyph.Coverage.size(), static_cast<size_t>(Glyph.Width) * Glyph.Height);
  bool Partial = false;
  // Only values strictly between 0 and 255 count, since a purely black and white rendering would
  // have just the two ends.
  for (uint8_t C : Glyph.Coverage) Partial = Partial || (C > 0 && C < 255);
  EXPECT_TRUE(Partial);
  EXPECT_GT(Glyph.Top, 0);  // above the baseline
}

TEST_F(TFreeTypeTest, BoldIsHeavierThanRegular) {
  auto Regular = Source->OpenFace("MS Sans Serif", -13, false, false)->RenderGlyph(U'W');
  auto Bold = Source->OpenFace("MS Sans Serif", -13, true, false)->RenderGlyph(U'W');
  EXPECT_GT(CoverageSum(Bold), CoverageSum(Regular));
  // Equal advances are accepted, because the extra weight need not widen the glyph by a full
  // pixel.
  EXPECT_GE(Bold.Advance, Regular.Advance);
}

TEST_F(TFreeTypeTest, TheLayoutsFacesAllMapToTheSansFace) {
  auto Reference = Source->OpenFace("MS Sans Serif", -12, false, false)->RenderGlyph(U'g');
  for (const char* Name : {"System", "Arial", "Helv", "no such face"}) {
    // Equal coverage bytes show that each name ends at the same outline and size; the last name
    // stands for any unknown face, which must fall back and not fail.
    auto Glyph = Source->OpenFace(Name, -12, false, false)->RenderGlyph(U'g');
    EXPECT_EQ(Glyph.Coverage, Reference.Coverage) << Name;
  }
}

// Adds up the advances alone, without kerning, and counts the full advance of the last character
// too.
int TextWidth(TGlyphFace& Face, const std::u32string& Text) {
  int Width = 0;
  for (char32_t Code : Text) Width += Face.RenderGlyph(Code).Advance;
  return Width;
}

// The configuration dialog's Change button is 45 pixels wide in its layout,
// with -11 MS Sans Serif; a 2-pixel bevel each side and a pixel of air leave
// 39. DejaVu Sans does not fit there; the Arial-metric face does.
TEST_F(TFreeTypeTest, CaptionsFitTheButtonsTheLayoutsSizeForThem) {
  auto Dialog = Source->OpenFace("MS Sans Serif", -11, false, false);
  EXPECT_LE(TextWidth(*Dialog, U"Change"), 39);
  auto Bold = Source->OpenFace("MS Sans Serif", -11, true, false);
  // Bold gets the width inside the bevels without the air: 45 - 2 * 2 = 41.
  EXPECT_LE(TextWidth(*Bold, U"Change"), 41);
}

// Liberation Sans has Arial's advance widths: at a 2048-unit em, "H" is 1479
// and "i" 455 units, so at a 100-pixel character height they take 72 and 22.
TEST_F(TFreeTypeTest, TheSansFaceHasArialMetrics) {
  // The numbers below belong to this one font, so its absence is reported by name and not as a
  // wrong advance.
  ASSERT_EQ(std::system("fc-list | grep -q LiberationSans-Regular"), 0) << "fonts-liberation2 is not installed";
  auto Face = Source->OpenFace("MS Sans Serif", -100, false, false);
  // 1479 * 100 / 2048 is 72.2; the tolerance of one pixel absorbs rounding of the advance.
  EXPECT_NEAR(Face->RenderGlyph(U'H').Advance, 1479 * 100.0 / 2048, 1.0);
  EXPECT_NEAR(Face->RenderGlyph(U'i').Advance, 455 * 100.0 / 2048, 1.0);
}

TEST_F(TFreeTypeTest, CharactersBeyondAsciiHaveGlyphs) {
  auto Face = Source->OpenFace("MS Sans Serif", -14, false, false);
  // The euro sign lies above U+00FF, so a lookup by single bytes would not find it.
  for (char32_t Code : {U'\u00E9', U'\u00DF', U'\u20AC'}) EXPECT_GT(CoverageSum(Face->RenderGlyph(Code)), 0) << static_cast<uint32_t>(Code);
}

using usertest::THeadlessTest;

TEST_F(THeadlessTest, HeadlessTextIsDrawnWithTheFreeTypeGlyphs) {
  ASSERT_TRUE(platform::freetype::CreateFreeTypeGlyphSource()) << "no font found through fontconfig (fonts-dejavu-core)";
  HBITMAP Bitmap = CreateBitmap(60, 20, 1, 32, nullptr);
  HDC DC = CreateSurfaceDC(Bitmap);
  RECT All{0, 0, 60, 20};
  HBRUSH White = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(DC, &All, White);
  HFONT Font = CreateFont(-13, FW_NORMAL, false, "MS Sans Serif");
  HGDIOBJ Old = SelectObject(DC, Font);
  // With an opaque background the text cell would be filled too; transparent mode leaves the white
  // alone, so each pixel that is not white comes from a glyph.
  SetBkMode(DC, TRANSPARENT);
  TextOut(DC, 2, 2, "Gif", 3);
  // The font has to leave the context before it is deleted below.
  SelectObject(DC, Old);
  TBitmapView View;
  ASSERT_TRUE(GetBitmapView(Bitmap, View));
  int Grey = 0, Black = 0;
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 60; ++X) {
      // The top byte of a 32-bit pixel carries no colour and is masked off before comparing with
      // black and white.
      const uint32_t P = reinterpret_cast<const uint32_t*>(View.Row(Y))[X] & 0xFFFFFF;
      if (P == 0) ++Black;
      else if (P != 0xFFFFFF) ++Grey;
    }
  EXPECT_GT(Black + Grey, 20);
  EXPECT_GT(Grey, 0);  // the edges are blended: real glyphs, not boxes
  DeleteObject(Font);
  DeleteObject(White);
  DeleteDC(DC);
  DeleteObject(Bitmap);
}

}  // namespace
