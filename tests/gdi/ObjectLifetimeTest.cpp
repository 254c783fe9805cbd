// Handles: what GetObject reports, and what happens to deleted, stale and
// foreign handles.
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"

using gditest::TCanvasFixture;

namespace {

// Follows handles from creation to deletion: the description a bitmap gives of itself, the sizes
// it refuses, and what each call returns once a handle is dead or was never valid. Failures are
// expected as return values such as null, zero, false or CLR_INVALID. Selection matters to
// lifetime, because a context keeps a deleted bitmap alive until another one is selected. The last
// test covers a display context, which reports its properties but stores no pixels.
TEST(ObjectLifetime, GetObjectDescribesBitmapsOfEveryDepth) {
  struct TCase {
    uint32_t BitsPixel;
    int WidthBytes;  // device bitmaps report rows padded to 2 bytes
  };
  // Widths are 10 pixels: at 1 bit that is 10 bits, rounded up to 2 bytes, and at 4 bits it is 5
  // bytes, rounded up to 6. The deeper formats give an even count already.
  for (TCase Case : {TCase{1, 2}, TCase{4, 6}, TCase{8, 10}, TCase{24, 30}, TCase{32, 40}}) {
    HBITMAP Bitmap = CreateBitmap(10, 3, 1, Case.BitsPixel, nullptr);
    BITMAP Description;
    ASSERT_EQ(GetObject(Bitmap, sizeof Description, &Description), static_cast<int>(sizeof Description));
    EXPECT_EQ(Description.bmWidth, 10);
    EXPECT_EQ(Description.bmHeight, 3);
    EXPECT_EQ(Description.bmPlanes, 1);
    EXPECT_EQ(Description.bmBitsPixel, Case.BitsPixel);
    EXPECT_EQ(Description.bmWidthBytes, Case.WidthBytes);
    EXPECT_EQ(GetObjectType(Bitmap), OBJ_BITMAP);
    DeleteObject(Bitmap);
  }
}

TEST(ObjectLifetime, CreateBitmapReadsWordAlignedRows) {
  // 3 pixels of 8 bits: rows of 4 bytes, the last one padding.
  const uint8_t Bits[] = {1, 2, 3, 0xEE, 4, 5, 6, 0xEE};
  TCanvasFixture Canvas(CreateBitmap(3, 2, 1, 8, Bits));
  EXPECT_EQ(Canvas.Pixels(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(ObjectLifetime, ImpossibleSizesAreRefused) {
  EXPECT_EQ(CreateBitmap(-1, 5, 1, 32, nullptr), nullptr);
  // At 4 bytes a pixel this would take 40,000,000,000 bytes, more than a 32-bit size can express.
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);
  // 16 bits per pixel is not among the depths this layer creates.
  EXPECT_EQ(CreateBitmap(4, 4, 1, 16, nullptr), nullptr);
  HBITMAP Empty = CreateCompatibleBitmap(nullptr, 0, 0);  // the classic 1x1 monochrome
  BITMAP Description;
  GetObject(Empty, sizeof Description, &Description);
  EXPECT_EQ(Description.bmWidth, 1);
  EXPECT_EQ(Description.bmBitsPixel, 1);
  DeleteObject(Empty);
}

TEST(ObjectLifetime, DeletingASelectedBitmapKeepsItUsableUntilDeselected) {
  HDC DC = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = CreateBitmap(2, 1, 1, 32, nullptr);
  HGDIOBJ Old = SelectObject(DC, Bitmap);
  EXPECT_TRUE(DeleteObject(Bitmap));
  // The handle is dead at once ...
  BITMAP Description;
  EXPECT_EQ(GetObject(Bitmap, sizeof Description, &Description), 0);
  EXPECT_FALSE(DeleteObject(Bitmap));
  // ... while the context still draws into the bitmap.
  EXPECT_EQ(SetPixel(DC, 1, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(DC, 1, 0), RGB(1, 2, 3));
  // Selecting the old bitmap drops the last hold on the deleted one. The context is back on its
  // 1x1 bitmap, where x = 1 lies outside.
  SelectObject(DC, Old);
  EXPECT_EQ(GetPixel(DC, 1, 0), CLR_INVALID);  // the 1x1 default bitmap
  DeleteDC(DC);
}

TEST(ObjectLifetime, StaleAndForeignHandlesFailQuietly) {
  HDC DC = CreateCompatibleDC(nullptr);
  DeleteDC(DC);
  EXPECT_FALSE(DeleteDC(DC));
  EXPECT_EQ(SetBkColor(DC, 0), CLR_INVALID);
  // BLACKNESS reads no source, so the null source is not what makes this fail; the deleted
  // destination is.
  EXPECT_FALSE(BitBlt(DC, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
  int NotAHandle = 0;
  // The address of a local integer is a non-null pointer that names no object, so it must be
  // rejected rather than used as one.
  EXPECT_EQ(SelectObject(CreateDisplayDC(), reinterpret_cast<HGDIOBJ>(&NotAHandle)), nullptr);
  EXPECT_EQ(GetObject(reinterpret_cast<HGDIOBJ>(&NotAHandle), 0, nullptr), 0);
}

TEST(ObjectLifetime, StockObjectsSurviveDeletion) {
  HGDIOBJ White = GetStockObject(WHITE_BRUSH);
  // Deleting a stock object reports success but has no effect, and the brush still describes
  // itself afterwards.
  EXPECT_TRUE(DeleteObject(White));
  LOGBRUSH Log;
  ASSERT_EQ(GetObject(White, sizeof Log, &Log), static_cast<int>(sizeof Log));
  EXPECT_EQ(Log.lbColor, RGB(255, 255, 255));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), OBJ_PAL);
}

TEST(ObjectLifetime, DisplayContextsDescribeTheTrueColourScreen) {
  HDC Screen = CreateDisplayDC();
  // The size is set after the context was created, and the context must report the new values.
  SetScreenSize(800, 600);
  EXPECT_EQ(GetDeviceCaps(Screen, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(Screen, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(Screen, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(Screen, VERTRES), 600);
  EXPECT_EQ(GetDeviceCaps(Screen, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(Screen, SIZEPALETTE), 0);
  EXPECT_EQ(GetMapMode(Screen), MM_TEXT);
  // SetMapMode returns the mode it replaces, hence MM_TEXT here and the new mode from the query
  // after it.
  EXPECT_EQ(SetMapMode(Screen, MM_ANISOTROPIC), MM_TEXT);
  EXPECT_EQ(GetMapMode(Screen), MM_ANISOTROPIC);
  // Drawing on it goes nowhere and does not fail.
  EXPECT_TRUE(PatBlt(Screen, 0, 0, 10, 10, BLACKNESS));
  EXPECT_EQ(GetPixel(Screen, 0, 0), CLR_INVALID);
  DeleteDC(Screen);
}

}  // namespace
