// Nearest colours and the resolution of palette-relative, palette-index and
// system colour values.
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Palettes.h"

using gditest::TCanvasFixture;

namespace {

// Checks which colour a context really shows for a requested value, and how palettes search,
// report and change their entries. Each table case is asked of GetNearestColor and then drawn and
// read back, so query and drawing are held to one answer. The remaining tests need no context and
// call the palette and colour functions directly. The order of these entries matters:
// PALETTEINDEX(2) means the blue one, and the read-back test counts on four entries.
const std::vector<COLORREF> Entries = {RGB(0, 0, 0), RGB(200, 0, 0), RGB(0, 0, 200), RGB(250, 250, 250)};

// One row of the table. The two flags choose the target and the palette separately, and no row
// sets both.
struct TNearestCase {
  const char* Name;
  bool Palettised;    // 8-bit target whose table is Entries, else 32-bit
  bool WithPalette;   // Entries selected as the context's palette
  COLORREF Asked;
  COLORREF Expected;
};

const TNearestCase Cases[] = {
    {"true colour without palette gives the colour itself", false, false, RGB(17, 34, 51), RGB(17, 34, 51)},
    {"palette-relative without palette is plain", false, false, PALETTERGB(17, 34, 51), RGB(17, 34, 51)},
    {"plain colour with a palette on true colour stays", false, true, RGB(190, 10, 10), RGB(190, 10, 10)},
    {"palette-relative with a palette takes the entry", false, true, PALETTERGB(190, 10, 10), RGB(200, 0, 0)},
    {"palette index takes the entry", false, true, PALETTEINDEX(2), RGB(0, 0, 200)},
    {"palettised target maps to its table", true, false, RGB(10, 10, 180), RGB(0, 0, 200)},
    {"palettised target, near white", true, false, RGB(255, 255, 255), RGB(250, 250, 250)},
    {"system window colour", false, false, static_cast<COLORREF>(-6), RGB(255, 255, 255)},
    {"system button face", false, false, static_cast<COLORREF>(-(COLOR_BTNFACE + 1)), RGB(192, 192, 192)},
};

TEST(NearestColor, WithAndWithoutPalette) {
  for (const TNearestCase& Case : Cases) {
    TCanvasFixture Canvas(Case.Palettised ? gditest::MakeDIB(2, 2, 8, Entries) : CreateBitmap(2, 2, 1, 32, nullptr));
    HPALETTE Palette = nullptr;
    HPALETTE Old = nullptr;
    if (Case.WithPalette) {
      Palette = gditest::MakePalette(Entries);
      Old = SelectPalette(Canvas.DC(), Palette, false);
      EXPECT_EQ(RealizePalette(Canvas.DC()), Entries.size());
    }
    EXPECT_EQ(GetNearestColor(Canvas.DC(), Case.Asked), Case.Expected) << Case.Name;
    // Drawing shows the same colour the query promised.
    SetPixel(Canvas.DC(), 0, 0, Case.Asked);
    EXPECT_EQ(GetPixel(Canvas.DC(), 0, 0), Case.Expected) << Case.Name;
    if (Palette != nullptr) {
      // The old palette goes back in first, so the context no longer holds the palette when it is
      // deleted.
      SelectPalette(Canvas.DC(), Old, false);
      DeleteObject(Palette);
    }
  }
}

TEST(NearestColor, TiesGoToTheLowerIndex) {
  HPALETTE Palette = gditest::MakePalette({RGB(0, 0, 0), RGB(100, 0, 0), RGB(100, 0, 0), RGB(0, 0, 100)});
  // Entries 1 and 2 are identical and both 10 away in red, so the lower index wins.
  EXPECT_EQ(GetNearestPaletteIndex(Palette, RGB(90, 0, 0)), 1u);
  // (50, 0, 50) is as far from (100, 0, 0) as from (0, 0, 100) and from black.
  EXPECT_EQ(GetNearestPaletteIndex(Palette, RGB(50, 0, 50)), 0u);
  DeleteObject(Palette);
}

TEST(NearestColor, ResolveColorTurnsSystemColoursIntoRGB) {
  // A system colour is passed as the negative of its index plus one, so -6 stands for index 5,
  // COLOR_WINDOW.
  EXPECT_EQ(ResolveColor(-6), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(ResolveColor(-(COLOR_BTNTEXT + 1)), RGB(0, 0, 0));
  // A palette-relative value comes back unchanged, since this call has no context whose palette
  // could resolve it.
  EXPECT_EQ(ResolveColor(0x02123456), 0x02123456u);
  EXPECT_EQ(ResolveColor(RGB(1, 2, 3)), RGB(1, 2, 3));
}

TEST(NearestColor, PaletteEntriesReadBackAndChange) {
  HPALETTE Palette = gditest::MakePalette(Entries);
  PALETTEENTRY Read[4];
  // Ten entries are asked for from index 1, but only 1 to 3 exist, so the count is cut to 3 and
  // Read[0] holds entry 1.
  EXPECT_EQ(GetPaletteEntries(Palette, 1, 10, Read), 3u);
  EXPECT_EQ(Read[0].peRed, 200);
  const PALETTEENTRY Green{0, 255, 0, 0};
  EXPECT_EQ(SetPaletteEntries(Palette, 3, 1, &Green), 1u);
  EXPECT_EQ(GetNearestPaletteIndex(Palette, RGB(0, 240, 0)), 3u);
  uint16_t Count = 0;
  // For a palette GetObject delivers the number of entries as a 16-bit value and returns the 2
  // bytes written.
  EXPECT_EQ(GetObject(Palette, sizeof Count, &Count), 2);
  EXPECT_EQ(Count, 4);
  DeleteObject(Palette);
}

}  // namespace
