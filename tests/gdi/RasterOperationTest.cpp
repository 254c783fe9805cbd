// Raster operations: the truth table itself, every one of the 256
// operations through BitBlt on every bit pattern, and the named operations
// on whole colours of a true-colour target.
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"

using gditest::Stored;
using gditest::TCanvasFixture;

namespace {

// Tests raster operations at three levels: the bitwise function alone, blits between bitmaps with
// a brush as the pattern, and the mapping from pen modes to ternary codes. An operation index is
// an eight-entry truth table, and a minterm, built from the pattern, source and destination bits,
// picks the entry. The first two tests derive the expected result from that rule for all 256
// indices, while the named operations are compared with formulas written out by hand. Blit tests
// refill the destination before each operation, because the blit overwrites it.
TEST(RasterOperation, EveryOperationFollowsItsTruthTableOnEveryBitPattern) {
  for (int Rop = 0; Rop < 256; ++Rop)
    for (int Minterm = 0; Minterm < 8; ++Minterm) {
      // The pattern is bit 2 of the minterm, the source bit 1 and the destination bit 0. For
      // example 0xCC has bits 2, 3, 6 and 7 set, which are exactly the minterms with the source
      // set, so it copies the source.
      const uint32_t P = (Minterm & 4) ? ~0u : 0u;
      const uint32_t S = (Minterm & 2) ? ~0u : 0u;
      const uint32_t D = (Minterm & 1) ? ~0u : 0u;
      const uint32_t Expected = ((Rop >> Minterm) & 1) ? ~0u : 0u;
      ASSERT_EQ(ApplyRop3(static_cast<uint8_t>(Rop), P, S, D), Expected) << "rop " << Rop << " minterm " << Minterm;
    }
}

// Monochrome source and destination: a black or white brush gives the
// pattern bit, four pixels give the four source/destination pairs.
TEST(RasterOperation, AllOperationsThroughBitBltOnMonochromeBitmaps) {
  TCanvasFixture Source(CreateBitmap(4, 1, 1, 1, nullptr));
  TCanvasFixture Dest(CreateBitmap(4, 1, 1, 1, nullptr));
  const uint32_t SourceBits[4] = {0, 0, 1, 1};
  const uint32_t DestBits[4] = {0, 1, 0, 1};
  for (int Rop = 0; Rop < 256; ++Rop)
    for (int Pattern = 0; Pattern < 2; ++Pattern) {
      Source.SetPixels({SourceBits[0], SourceBits[1], SourceBits[2], SourceBits[3]});
      Dest.SetPixels({DestBits[0], DestBits[1], DestBits[2], DestBits[3]});
      HGDIOBJ Old = SelectObject(Dest.DC(), GetStockObject(Pattern ? WHITE_BRUSH : BLACK_BRUSH));
      // The truth table index sits in bits 16 to 23 of a raster code. The low word stays zero
      // here, so the blit has to work from the index alone.
      const uint32_t Code = static_cast<uint32_t>(Rop) << 16;
      ASSERT_TRUE(BitBlt(Dest.DC(), 0, 0, 4, 1, Source.DC(), 0, 0, Code));
      SelectObject(Dest.DC(), Old);
      const std::vector<uint32_t> Result = Dest.Pixels();
      for (int I = 0; I < 4; ++I) {
        // With the white brush, pixel 2 has source 1 and destination 0, giving 4 + 2 + 0 = 6, so
        // bit 6 of the index is the expected pixel.
        const int Minterm = (Pattern << 2) | (SourceBits[I] << 1) | DestBits[I];
        ASSERT_EQ(Result[I], static_cast<uint32_t>((Rop >> Minterm) & 1))
            << "rop " << Rop << " pattern " << Pattern << " pixel " << I;
      }
    }
}

// Expected works on whole 32-bit values in stored channel order, and its result may have bits set
// above the colour.
struct TNamedRop {
  const char* Name;
  uint32_t Rop;
  uint32_t (*Expected)(uint32_t P, uint32_t S, uint32_t D);
};

// Each formula is independent of the truth table, so a wrong constant shows up as a mismatch. The
// list makes 17 operations, run against 4 sources, 3 destinations and 2 patterns, or 408 blits.
const TNamedRop NamedRops[] = {
    {"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t S, uint32_t) { return S; }},
    {"SRCPAINT", SRCPAINT, [](uint32_t, uint32_t S, uint32_t D) { return S | D; }},
    {"SRCAND", SRCAND, [](uint32_t, uint32_t S, uint32_t D) { return S & D; }},
    {"SRCINVERT", SRCINVERT, [](uint32_t, uint32_t S, uint32_t D) { return S ^ D; }},
    {"SRCERASE", SRCERASE, [](uint32_t, uint32_t S, uint32_t D) { return S & ~D; }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t S, uint32_t) { return ~S; }},
    {"NOTSRCERASE", NOTSRCERASE, [](uint32_t, uint32_t S, uint32_t D) { return ~(S | D); }},
    {"MERGECOPY", MERGECOPY, [](uint32_t P, uint32_t S, uint32_t) { return P & S; }},
    {"MERGEPAINT", MERGEPAINT, [](uint32_t, uint32_t S, uint32_t D) { return ~S | D; }},
    {"PATCOPY", PATCOPY, [](uint32_t P, uint32_t, uint32_t) { return P; }},
    {"PATPAINT", PATPAINT, [](uint32_t P, uint32_t S, uint32_t D) { return P | ~S | D; }},
    {"PATINVERT", PATINVERT, [](uint32_t P, uint32_t, uint32_t D) { return P ^ D; }},
    {"DSTINVERT", DSTINVERT, [](uint32_t, uint32_t, uint32_t D) { return ~D; }},
    {"BLACKNESS", BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
    {"WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return ~0u; }},
    // Destination where the source is set, pattern elsewhere (0xB8).
    {"PSDPxax", 0x00B8074A, [](uint32_t P, uint32_t S, uint32_t D) { return (S & D) | (~S & P); }},
    // Pattern where the source is set, destination elsewhere (0xE2).
    {"DSPDxax", 0x00E20746, [](uint32_t P, uint32_t S, uint32_t D) { return (S & P) | (~S & D); }},
};

// Colour values chosen so every channel has mixed bits.
const COLORREF Sources[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0x0F, 0xF0, 0x33), RGB(0xA5, 0x5A, 0xC3)};
const COLORREF Dests[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0x3C, 0x81, 0x7E)};
const COLORREF Patterns[] = {RGB(0x55, 0xAA, 0x0F), RGB(0, 0, 0)};

TEST(RasterOperation, NamedOperationsCombineWholeColoursOnTrueColour) {
  TCanvasFixture Source(1, 1);
  TCanvasFixture Dest(1, 1);
  for (const TNamedRop& Named : NamedRops)
    for (COLORREF S : Sources)
      for (COLORREF D : Dests)
        for (COLORREF P : Patterns) {
          Source.SetPixels({Stored(S)});
          Dest.SetPixels({Stored(D)});
          HBRUSH Brush = CreateSolidBrush(P);
          HGDIOBJ Old = SelectObject(Dest.DC(), Brush);
          ASSERT_TRUE(BitBlt(Dest.DC(), 0, 0, 1, 1, Source.DC(), 0, 0, Named.Rop));
          // The brush is taken out of the context before it is deleted, as a new one is made for
          // each combination.
          SelectObject(Dest.DC(), Old);
          DeleteObject(Brush);
          // Formulas with a NOT also set the top byte, while the stored pixel is expected to have
          // it clear. WHITENESS, for instance, gives 0xFFFFFFFF and is compared as 0x00FFFFFF.
          const uint32_t Expected = Named.Expected(Stored(P), Stored(S), Stored(D)) & 0x00FFFFFF;
          EXPECT_EQ(Dest.PixelAt(0, 0), Expected) << Named.Name << std::hex << " S " << S << " D " << D << " P " << P;
        }
}

// On a palettised target the operations combine colour indices.
TEST(RasterOperation, PalettisedTargetsCombineIndices) {
  const std::vector<COLORREF> Table = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  TCanvasFixture Source(gditest::MakeDIB(4, 1, 8, Table));
  TCanvasFixture Dest(gditest::MakeDIB(4, 1, 8, Table));
  Source.SetPixels({1, 2, 3, 1});
  Dest.SetPixels({2, 2, 1, 0});
  // The tables are identical, so indices are combined without any colour matching: 1 ^ 2 = 3, 2 ^
  // 2 = 0, 3 ^ 1 = 2 and 1 ^ 0 = 1.
  ASSERT_TRUE(BitBlt(Dest.DC(), 0, 0, 4, 1, Source.DC(), 0, 0, SRCINVERT));
  EXPECT_EQ(Dest.Pixels(), (std::vector<uint32_t>{3, 0, 2, 1}));
}

TEST(RasterOperation, PatBltRefusesOperationsThatReadASource) {
  TCanvasFixture Dest(1, 1);
  // PatBlt has no source to offer, so a code that depends on one returns false, while WHITENESS is
  // accepted.
  EXPECT_FALSE(PatBlt(Dest.DC(), 0, 0, 1, 1, SRCCOPY));
  EXPECT_TRUE(PatBlt(Dest.DC(), 0, 0, 1, 1, WHITENESS));
  EXPECT_EQ(Dest.PixelAt(0, 0), 0x00FFFFFFu);
}

TEST(RasterOperation, NullBrushPaintsNothing) {
  TCanvasFixture Dest(1, 1);
  Dest.SetPixels({0x123456});
  SelectObject(Dest.DC(), GetStockObject(NULL_BRUSH));
  // Painting with the null brush counts as success even though the pixel keeps its value.
  EXPECT_TRUE(PatBlt(Dest.DC(), 0, 0, 1, 1, PATCOPY));
  EXPECT_EQ(Dest.PixelAt(0, 0), 0x123456u);
}

TEST(RasterOperation, BinaryOperationsOfPensMapOntoTernaryOnes) {
  EXPECT_EQ(Rop2ToRop3(R2_COPYPEN), Rop3Index(PATCOPY));
  EXPECT_EQ(Rop2ToRop3(R2_XORPEN), Rop3Index(PATINVERT));
  EXPECT_EQ(Rop2ToRop3(R2_NOT), Rop3Index(DSTINVERT));
  EXPECT_EQ(Rop2ToRop3(R2_BLACK), Rop3Index(BLACKNESS));
  EXPECT_EQ(Rop2ToRop3(R2_WHITE), Rop3Index(WHITENESS));
  // 0xAA has just the odd bits set, the minterms where the destination is 1, so the result is the
  // destination itself. In these mappings the pen takes the place of the pattern.
  EXPECT_EQ(Rop2ToRop3(R2_NOP), 0xAA);
}

}  // namespace
