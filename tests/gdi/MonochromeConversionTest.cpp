// The mask rules between monochrome device bitmaps and colour: what the
// transparent drawing of the animator rests on.
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Palettes.h"

using gditest::Stored;
using gditest::TCanvasFixture;

namespace {

TEST(MonochromeConversion, ColourToMonoMarksTheSourceBackgroundColourWhite) {
  TCanvasFixture Colour(4, 1);
  TCanvasFixture Mask(CreateBitmap(4, 1, 1, 1, nullptr));
  Colour.SetPixels({Stored(RGB(255, 0, 255)), Stored(RGB(0, 0, 0)), Stored(RGB(255, 0, 254)),
                    Stored(RGB(255, 0, 255))});
  SetBkColor(Colour.DC(), RGB(255, 0, 255));
  // The destination's own colours play no part in this direction.
  SetBkColor(Mask.DC(), RGB(0, 0, 0));
  SetTextColor(Mask.DC(), RGB(255, 255, 255));
  ASSERT_TRUE(BitBlt(Mask.DC(), 0, 0, 4, 1, Colour.DC(), 0, 0, SRCCOPY));
  EXPECT_EQ(Mask.Pixels(), (std::vector<uint32_t>{1, 0, 0, 1}));
}

TEST(MonochromeConversion, MonoToColourUsesTheDestinationBackgroundAndTextColours) {
  TCanvasFixture Mask(CreateBitmap(3, 1, 1, 1, nullptr));
  TCanvasFixture Colour(3, 1);
  Mask.SetPixels({1, 0, 1});
  SetBkColor(Colour.DC(), RGB(10, 20, 30));
  SetTextColor(Colour.DC(), RGB(200, 100, 50));
  // The source's colours play no part in this direction.
  SetBkColor(Mask.DC(), RGB(1, 2, 3));
  ASSERT_TRUE(BitBlt(Colour.DC(), 0, 0, 3, 1, Mask.DC(), 0, 0, SRCCOPY));
  EXPECT_EQ(Colour.Pixels(), (std::vector<uint32_t>{Stored(RGB(10, 20, 30)), Stored(RGB(200, 100, 50)),
                                                    Stored(RGB(10, 20, 30))}));
}

TEST(MonochromeConversion, MonoMaskAndsIntoColourWithDefaultColours) {
  // Memory contexts start with a white background and black text, so a
  // SRCAND of a mask keeps the destination under white and blackens it
  // under black.
  TCanvasFixture Mask(CreateBitmap(2, 1, 1, 1, nullptr));
  TCanvasFixture Colour(2, 1);
  Mask.SetPixels({1, 0});
  Colour.SetPixels({Stored(RGB(12, 34, 56)), Stored(RGB(12, 34, 56))});
  ASSERT_TRUE(BitBlt(Colour.DC(), 0, 0, 2, 1, Mask.DC(), 0, 0, SRCAND));
  EXPECT_EQ(Colour.Pixels(), (std::vector<uint32_t>{Stored(RGB(12, 34, 56)), 0}));
}

TEST(MonochromeConversion, PaletteRelativeBackgroundComparesAfterResolvingThroughThePalette) {
  TCanvasFixture Colour(3, 1);
  TCanvasFixture Mask(CreateBitmap(3, 1, 1, 1, nullptr));
  HPALETTE Palette = gditest::MakePalette({RGB(0, 0, 0), RGB(250, 10, 250), RGB(0, 128, 0)});
  HPALETTE Old = SelectPalette(Colour.DC(), Palette, false);
  RealizePalette(Colour.DC());
  Colour.SetPixels({Stored(RGB(250, 10, 250)), Stored(RGB(255, 0, 255)), Stored(RGB(0, 128, 0))});
  // Magenta is not in the palette; its nearest entry is (250, 10, 250).
  SetBkColor(Colour.DC(), PALETTERGB(255, 0, 255));
  ASSERT_TRUE(BitBlt(Mask.DC(), 0, 0, 3, 1, Colour.DC(), 0, 0, SRCCOPY));
  EXPECT_EQ(Mask.Pixels(), (std::vector<uint32_t>{1, 0, 0}));
  SelectPalette(Colour.DC(), Old, false);
  DeleteObject(Palette);
}

TEST(MonochromeConversion, PalettisedSourceMatchesByColourNotIndex) {
  // Two entries hold the same colour; both count as the background.
  TCanvasFixture Colour(gditest::MakeDIB(3, 1, 8, {RGB(9, 9, 9), RGB(0, 255, 0), RGB(9, 9, 9)}));
  TCanvasFixture Mask(CreateBitmap(3, 1, 1, 1, nullptr));
  Colour.SetPixels({0, 1, 2});
  SetBkColor(Colour.DC(), RGB(9, 9, 9));
  ASSERT_TRUE(BitBlt(Mask.DC(), 0, 0, 3, 1, Colour.DC(), 0, 0, SRCCOPY));
  EXPECT_EQ(Mask.Pixels(), (std::vector<uint32_t>{1, 0, 1}));
}

TEST(MonochromeConversion, OneBitDIBsDrawWithTheirOwnColours) {
  // A two-colour picture is not a mask: its table decides.
  TCanvasFixture Picture(gditest::MakeDIB(2, 1, 1, {RGB(255, 0, 0), RGB(0, 0, 255)}));
  TCanvasFixture Colour(2, 1);
  Picture.SetPixels({0, 1});
  ASSERT_TRUE(BitBlt(Colour.DC(), 0, 0, 2, 1, Picture.DC(), 0, 0, SRCCOPY));
  EXPECT_EQ(Colour.Pixels(), (std::vector<uint32_t>{Stored(RGB(255, 0, 0)), Stored(RGB(0, 0, 255))}));
}

}  // namespace

namespace {

// Long rows take the byte-at-a-time path; odd offsets the bit-at-a-time
// one. Both must agree with the rule pixel by pixel.
TEST(MonochromeConversion, LongMaskRowsAtEveryOffsetAndOperation) {
  const uint32_t Bits[21] = {1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1};
  TCanvasFixture Mask(CreateBitmap(21, 1, 1, 1, nullptr));
  TCanvasFixture Colour(21, 1);
  for (int X = 0; X < 21; ++X) SetPixel(Mask.DC(), X, 0, Bits[X] ? RGB(255, 255, 255) : RGB(0, 0, 0));
  const uint32_t Back = Stored(RGB(0x30, 0xC0, 0x0F)), Text = Stored(RGB(0x81, 0x18, 0xF0));
  const uint32_t Under = Stored(RGB(0x55, 0x66, 0x77));
  SetBkColor(Colour.DC(), RGB(0x30, 0xC0, 0x0F));
  SetTextColor(Colour.DC(), RGB(0x81, 0x18, 0xF0));
  struct TOp {
    uint32_t Rop;
    uint32_t (*Expected)(uint32_t S, uint32_t D);
  };
  const TOp Ops[] = {{SRCCOPY, [](uint32_t S, uint32_t) { return S; }},
                     {SRCAND, [](uint32_t S, uint32_t D) { return S & D; }},
                     {SRCPAINT, [](uint32_t S, uint32_t D) { return S | D; }},
                     {SRCINVERT, [](uint32_t S, uint32_t D) { return S ^ D; }}};
  for (const TOp& Op : Ops)
    for (int Offset : {0, 3, 8}) {
      Colour.Fill(Under);
      const int Count = 21 - Offset;
      ASSERT_TRUE(BitBlt(Colour.DC(), 0, 0, Count, 1, Mask.DC(), Offset, 0, Op.Rop));
      for (int X = 0; X < 21; ++X) {
        const uint32_t Expected = X < Count ? Op.Expected(Bits[X + Offset] ? Back : Text, Under) : Under;
        EXPECT_EQ(Colour.PixelAt(X, 0), Expected) << "rop " << Op.Rop << " offset " << Offset << " x " << X;
      }
    }
}

TEST(MonochromeConversion, FourAndTwentyFourBitSourcesOntoTrueColour) {
  TCanvasFixture Four(gditest::MakeDIB(3, 1, 4, {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)}));
  Four.SetPixels({2, 0, 1});
  TCanvasFixture TwentyFour(gditest::MakeDIB(3, 1, 24, {}));
  TwentyFour.SetPixels({Stored(RGB(10, 20, 30)), Stored(RGB(40, 50, 60)), Stored(RGB(70, 80, 90))});
  TCanvasFixture Colour(3, 1);
  ASSERT_TRUE(BitBlt(Colour.DC(), 0, 0, 3, 1, Four.DC(), 0, 0, SRCCOPY));
  EXPECT_EQ(Colour.Pixels(), (std::vector<uint32_t>{Stored(RGB(7, 8, 9)), Stored(RGB(1, 2, 3)), Stored(RGB(4, 5, 6))}));
  ASSERT_TRUE(BitBlt(Colour.DC(), 0, 0, 3, 1, TwentyFour.DC(), 0, 0, SRCPAINT));
  EXPECT_EQ(Colour.Pixels(), (std::vector<uint32_t>{Stored(RGB(7 | 10, 8 | 20, 9 | 30)), Stored(RGB(1 | 40, 2 | 50, 3 | 60)),
                                                    Stored(RGB(4 | 70, 5 | 80, 6 | 90))}));
}

}  // namespace
