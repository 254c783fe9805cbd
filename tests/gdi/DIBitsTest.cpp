// GetDIBits and SetDIBits: the capture the imaging unit reads bitmaps with.
#include <gtest/gtest.h>

#include <cstring>

#include "GdiTestSupport.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Palettes.h"

using gditest::Stored;
using gditest::TCanvasFixture;

namespace {

// A header with room for 256 colours behind it.
struct TInfo {
  // The table must directly follow the header, as in BITMAPINFO, because Get() passes this object
  // off as one. A member placed between or before them would break that.
  BITMAPINFOHEADER Header{};
  RGBQUAD Colors[256]{};

  BITMAPINFO* Get() { return reinterpret_cast<BITMAPINFO*>(this); }
  // Describes an uncompressed request and leaves size and colour counts at zero. A negative height
  // asks for rows from the top down. The colour table is not touched, so it keeps what an earlier
  // call wrote.
  void Ask(int Width, int Height, int BitCount) {
    Header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), Width, Height, 1, static_cast<uint16_t>(BitCount), BI_RGB, 0, 0, 0, 0, 0};
  }
  // An RGBQUAD stores blue first; this turns an entry into a COLORREF that can be compared with
  // RGB().
  COLORREF Color(int Index) const { return RGB(Colors[Index].rgbRed, Colors[Index].rgbGreen, Colors[Index].rgbBlue); }
};

// A 4x2 true-colour picture: top row red, green, blue, white; bottom row
// black, grey 100, grey 200, (250, 10, 250).
class DIBits : public ::testing::Test {
 protected:
  DIBits() : Picture(4, 2), Screen(CreateDisplayDC()) {
    Picture.SetPixels({Stored(RGB(255, 0, 0)), Stored(RGB(0, 255, 0)), Stored(RGB(0, 0, 255)), Stored(RGB(255, 255, 255)),
                       Stored(RGB(0, 0, 0)), Stored(RGB(100, 100, 100)), Stored(RGB(200, 200, 200)),
                       Stored(RGB(250, 10, 250))});
  }
  ~DIBits() override { DeleteDC(Screen); }

  TCanvasFixture Picture;
  // The context handed to GetDIBits. Its selected palette, if a test selects one, decides the
  // colours of 8-bit results.
  HDC Screen;
  TInfo Info;
};

TEST_F(DIBits, QueryWithoutBitsFillsTheHeader) {
  // A bit count of zero together with a null buffer asks for a description only. The size that
  // comes back is 4 pixels * 4 bytes * 2 rows = 32.
  Info.Header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_NE(GetDIBits(Screen, Picture.Bitmap(), 0, 2, nullptr, Info.Get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(Info.Header.biWidth, 4);
  EXPECT_EQ(Info.Header.biHeight, 2);
  EXPECT_EQ(Info.Header.biBitCount, 32);
  EXPECT_EQ(Info.Header.biSizeImage, 32u);
}

TEST_F(DIBits, TwentyFourBitsBottomRowFirst) {
  Info.Ask(4, 2, 24);
  uint8_t Bits[2 * 12];
  ASSERT_EQ(GetDIBits(Screen, Picture.Bitmap(), 0, 2, Bits, Info.Get(), DIB_RGB_COLORS), 2);
  // Bottom row first, blue green red per pixel, rows of 12 bytes.
  const uint8_t Expected[24] = {0, 0, 0, 100, 100, 100, 200, 200, 200, 250, 10, 250,
                                0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
  EXPECT_EQ(std::memcmp(Bits, Expected, sizeof Expected), 0);
  EXPECT_EQ(Info.Header.biSizeImage, 24u);
}

TEST_F(DIBits, EightBitsWithoutPaletteUseTheFixedCube) {
  Info.Ask(4, 2, 8);
  // Four one-byte pixels fill a row exactly, so Bits[0] to Bits[3] are the bottom row of the
  // picture and Bits[4] to Bits[7] the top one.
  uint8_t Bits[2 * 4];
  ASSERT_EQ(GetDIBits(Screen, Picture.Bitmap(), 0, 2, Bits, Info.Get(), DIB_RGB_COLORS), 2);
  // Cube index 36r + 6g + b of levels 0, 51 .. 255; greys follow at 216.
  EXPECT_EQ(Bits[4], 5 * 36);  // red
  EXPECT_EQ(Bits[5], 5 * 6);   // green
  EXPECT_EQ(Bits[6], 5);       // blue
  // All three levels at their maximum: 180 + 30 + 5.
  EXPECT_EQ(Bits[7], 215);     // white
  EXPECT_EQ(Bits[0], 0);       // black
  EXPECT_EQ(Info.Color(Bits[1]), RGB(100, 100, 100));  // grey i*255/41 for i = 16
  // The greys start with i = 1 at index 216, so i = 16 is at 231; 16 * 255 / 41 is 99.5, rounded
  // to 100.
  EXPECT_EQ(Bits[1], 216 + 15);
  // The nearest cube colour to (250, 10, 250) has levels 255, 0 and 255.
  EXPECT_EQ(Info.Color(Bits[3]), RGB(255, 0, 255));
}

TEST_F(DIBits, EightBitsThroughTheSelectedPalette) {
  HPALETTE Palette = gditest::MakePalette({RGB(0, 0, 0), RGB(240, 0, 0), RGB(255, 255, 255), RGB(0, 0, 240)});
  HPALETTE Old = SelectPalette(Screen, Palette, false);
  // The palette is selected into and realized on the same context that GetDIBits is given, as the
  // bitmap itself has none.
  RealizePalette(Screen);
  Info.Ask(4, 2, 8);
  uint8_t Bits[2 * 4];
  ASSERT_EQ(GetDIBits(Screen, Picture.Bitmap(), 0, 2, Bits, Info.Get(), DIB_RGB_COLORS), 2);
  // Each pixel takes the entry with the smallest squared distance. Green goes to black, 65025 away
  // against 130050 for white; (250, 10, 250) goes to white, 60075 away against 62700 for either
  // the red or the blue entry.
  EXPECT_EQ(std::vector<int>(Bits, Bits + 8), (std::vector<int>{0, 0, 2, 2, 1, 0, 3, 2}));
  EXPECT_EQ(Info.Color(1), RGB(240, 0, 0));
  EXPECT_EQ(Info.Color(4), RGB(0, 0, 0));  // beyond the palette the table is black
  // Puts the old palette back so that the new one is no longer in use when it is deleted.
  SelectPalette(Screen, Old, false);
  DeleteObject(Palette);
}

TEST_F(DIBits, FourBitsUseTheVgaColours) {
  Info.Ask(4, 2, 4);
  // Four pixels need only two bytes, but rows are padded to a multiple of four, so the top row
  // starts at Bits[4]. The left pixel of each pair is in the high nibble.
  uint8_t Bits[2 * 4];
  ASSERT_EQ(GetDIBits(Screen, Picture.Bitmap(), 0, 2, Bits, Info.Get(), DIB_RGB_COLORS), 2);
  // Bottom row: black 0, grey 100 -> 8 (128, 128, 128 is index 7: nearer), ...
  EXPECT_EQ(Bits[0], 0x07);  // black, (128, 128, 128)
  // Grey 200 is nearest to 192, which is index 8 in this table, next to the darker grey at 7.
  EXPECT_EQ(Bits[1], 0x8D);  // (192, 192, 192), magenta
  EXPECT_EQ(Bits[4], 0x9A);  // red, green
  EXPECT_EQ(Bits[5], 0xCF);  // blue, white
  EXPECT_EQ(Info.Color(8), RGB(192, 192, 192));
}

TEST_F(DIBits, OneBitByLuminance) {
  Info.Ask(4, 2, 1);
  uint8_t Bits[2 * 4];
  ASSERT_EQ(GetDIBits(Screen, Picture.Bitmap(), 0, 2, Bits, Info.Get(), DIB_RGB_COLORS), 2);
  // Luminances: bottom 0, 100, 200, 108 -> 0 0 1 0; top 76, 149, 29, 255 -> 0 1 0 1.
  EXPECT_EQ(Bits[0], 0x20);
  EXPECT_EQ(Bits[4], 0x50);
  EXPECT_EQ(Info.Color(0), RGB(0, 0, 0));
  EXPECT_EQ(Info.Color(1), RGB(255, 255, 255));
}

TEST_F(DIBits, SameDepthCopiesIndicesAndTableExactly) {
  // Two equal entries: a nearest search would fold index 2 into 0.
  const std::vector<COLORREF> Table = {RGB(5, 5, 5), RGB(9, 8, 7), RGB(5, 5, 5)};
  for (int BitCount : {1, 4, 8}) {
    TCanvasFixture Indexed(gditest::MakeDIB(3, 1, BitCount, BitCount == 1 ? std::vector<COLORREF>{Table[0], Table[1]} : Table));
    // A 1-bit bitmap has no index 2, so its third pixel is 1. The bits 1 0 1 then make 0xA0, while
    // at four bits the indices 1, 0, 2 pack into 0x10 and 0x20.
    Indexed.SetPixels({1, 0, BitCount == 1 ? 1u : 2u});
    Info.Ask(3, 1, BitCount);
    uint8_t Bits[4] = {};
    ASSERT_EQ(GetDIBits(Screen, Indexed.Bitmap(), 0, 1, Bits, Info.Get(), DIB_RGB_COLORS), 1);
    const std::vector<int> Expected = BitCount == 8   ? std::vector<int>{1, 0, 2}
                                      : BitCount == 4 ? std::vector<int>{0x10, 0x20}
                                                      : std::vector<int>{0xA0};
    // Only the bytes that hold pixels are compared, not the padding up to four.
    EXPECT_EQ(std::vector<int>(Bits, Bits + Expected.size()), Expected) << BitCount;
    EXPECT_EQ(Info.Color(1), RGB(9, 8, 7)) << BitCount;
    EXPECT_EQ(Info.Color(0), RGB(5, 5, 5)) << BitCount;
  }
}

TEST_F(DIBits, SetDIBitsRoundTripsThroughEveryDepth) {
  for (int BitCount : {1, 4, 8, 24, 32}) {
    TCanvasFixture Copy(4, 2);
    Info.Ask(4, 2, BitCount);
    // Sized for the widest case, 16 bytes per row at 32 bits. Smaller depths leave a zeroed tail
    // in both buffers, so the whole vectors can be compared.
    std::vector<uint8_t> Bits(2 * 16);
    ASSERT_EQ(GetDIBits(Screen, Picture.Bitmap(), 0, 2, Bits.data(), Info.Get(), DIB_RGB_COLORS), 2);
    ASSERT_EQ(SetDIBits(Screen, Copy.Bitmap(), 0, 2, Bits.data(), Info.Get(), DIB_RGB_COLORS), 2);
    // A separate header makes the second read build its own table. The first read may lose
    // colours, but those it chose must map to the same values again, so the bytes have to agree
    // from then on.
    TInfo Again;
    Again.Ask(4, 2, BitCount);
    std::vector<uint8_t> Back(2 * 16);
    ASSERT_EQ(GetDIBits(Screen, Copy.Bitmap(), 0, 2, Back.data(), Again.Get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(Bits, Back) << BitCount;
  }
  // Full depth keeps every colour.
  TCanvasFixture Copy(4, 2);
  Info.Ask(4, 2, 24);
  std::vector<uint8_t> Bits(24);
  GetDIBits(Screen, Picture.Bitmap(), 0, 2, Bits.data(), Info.Get(), DIB_RGB_COLORS);
  SetDIBits(Screen, Copy.Bitmap(), 0, 2, Bits.data(), Info.Get(), DIB_RGB_COLORS);
  EXPECT_EQ(Copy.Pixels(), Picture.Pixels());
}

TEST_F(DIBits, TopDownRequestsAndPartialScanLines) {
  Info.Ask(4, -2, 24);
  uint8_t Bits[12];
  ASSERT_EQ(GetDIBits(Screen, Picture.Bitmap(), 0, 1, Bits, Info.Get(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(Bits[2], 255);  // the top row's red comes first
  Info.Ask(4, 2, 24);
  ASSERT_EQ(GetDIBits(Screen, Picture.Bitmap(), 1, 5, Bits, Info.Get(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(Bits[2], 255);  // scan line 1 of a bottom-up DIB is the top row
  EXPECT_EQ(GetDIBits(Screen, Picture.Bitmap(), 2, 1, Bits, Info.Get(), DIB_RGB_COLORS), 0);
}

TEST_F(DIBits, RefusesWhatItCannotProduce) {
  uint8_t Bits[64];
  Info.Ask(4, 2, 16);
  EXPECT_EQ(GetDIBits(Screen, Picture.Bitmap(), 0, 2, Bits, Info.Get(), DIB_RGB_COLORS), 0);
  Info.Ask(4, 2, 8);
  EXPECT_EQ(GetDIBits(Screen, Picture.Bitmap(), 0, 2, Bits, Info.Get(), DIB_PAL_COLORS), 0);
  EXPECT_EQ(GetDIBits(Screen, nullptr, 0, 2, Bits, Info.Get(), DIB_RGB_COLORS), 0);
  Info.Ask(4, 2, 8);
  // A compression other than BI_RGB is refused even at a depth that is otherwise supported.
  Info.Header.biCompression = 1;
  EXPECT_EQ(GetDIBits(Screen, Picture.Bitmap(), 0, 2, Bits, Info.Get(), DIB_RGB_COLORS), 0);
}

TEST_F(DIBits, DIBSectionsKeepDepthTableAndRowOrder) {
  TInfo Made;
  Made.Ask(3, 2, 4);
  Made.Header.biClrUsed = 2;  // a short table: the rest is black
  // The members run blue, green, red: entry 0 is red and entry 1 is blue.
  Made.Colors[0] = RGBQUAD{0, 0, 255, 0};
  Made.Colors[1] = RGBQUAD{255, 0, 0, 0};
  void* Bits = nullptr;
  HBITMAP Section = CreateDIBSection(Screen, Made.Get(), DIB_RGB_COLORS, &Bits);
  ASSERT_NE(Section, nullptr);
  // The first stored row is the bottom row.
  static_cast<uint8_t*>(Bits)[0] = 0x10;
  BITMAP Description;
  ASSERT_EQ(GetObject(Section, sizeof Description, &Description), static_cast<int>(sizeof Description));
  EXPECT_EQ(Description.bmBitsPixel, 4);
  // Three 4-bit pixels take two bytes, padded to a row of four.
  EXPECT_EQ(Description.bmWidthBytes, 4);
  TCanvasFixture View(Section);
  // The byte 0x10 holds index 1 and then index 0, so the bottom row begins blue, red. The top row
  // was never written and reads as index 0, red.
  EXPECT_EQ(GetPixel(View.DC(), 0, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(View.DC(), 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(View.DC(), 0, 0), RGB(255, 0, 0));
  RGBQUAD Table[16];
  // All 16 entries that four bits can address are returned, although only two were supplied.
  EXPECT_EQ(GetDIBColorTable(View.DC(), 0, 16, Table), 16u);
  EXPECT_EQ(Table[2].rgbRed, 0);
}

TEST_F(DIBits, CompatibleBitmapsFollowTheSelectedBitmap) {
  HDC Memory = CreateCompatibleDC(nullptr);
  HBITMAP Mono = CreateCompatibleBitmap(Memory, 2, 2);  // the default bitmap is monochrome
  BITMAP Description;
  GetObject(Mono, sizeof Description, &Description);
  EXPECT_EQ(Description.bmBitsPixel, 1);
  HBITMAP Display = CreateCompatibleBitmap(Screen, 2, 2);
  GetObject(Display, sizeof Description, &Description);
  EXPECT_EQ(Description.bmBitsPixel, 32);
  HBITMAP Indexed = gditest::MakeDIB(2, 2, 8, {RGB(1, 2, 3)});
  // From here the memory context holds an 8-bit bitmap, so a bitmap made compatible with it takes
  // over both the depth and the colour table.
  HGDIOBJ Old = SelectObject(Memory, Indexed);
  HBITMAP Like = CreateCompatibleBitmap(Memory, 5, 5);
  TBitmapView View;
  ASSERT_TRUE(GetBitmapView(Like, View));
  EXPECT_EQ(View.BitsPixel, 8);
  EXPECT_EQ(View.Colors[0].rgbBlue, 3);
  // Indexed must be out of the context before the loop below deletes it.
  SelectObject(Memory, Old);
  for (HBITMAP Bitmap : {Mono, Display, Indexed, Like}) DeleteObject(Bitmap);
  DeleteDC(Memory);
}

}  // namespace
