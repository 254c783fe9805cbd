// The four-context masked stretch the animator draws transparent frames
// with, run step by step on this layer: the mask conversions, the stretch
// of a monochrome mask over colour and the palette-relative background must
// all agree for the transparent pixels to vanish exactly.
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Palettes.h"

using gditest::Stored;
using gditest::TCanvasFixture;

namespace {

// Draws a source frame stretched onto a destination while one colour lets the destination through;
// the tests compare the result pixel by pixel. The frame is first copied into a context compatible
// with the destination, a monochrome mask is taken from that copy, and the inverse from the mask.
// The mask then clears the opaque area of a work copy of the destination, the inverse clears the
// transparent area of the frame copy, and an OR joins the two. The destination is written once, by
// the last blit, so each earlier step must be finished by then.
void MaskedStretch(HDC Dest, int DstX, int DstY, int DstW, int DstH, HDC Source, int SrcW, int SrcH,
                   HPALETTE Palette, COLORREF Transparent) {
  HDC InverseDC = CreateCompatibleDC(Dest), MaskDC = CreateCompatibleDC(Dest);
  HDC WorkDC = CreateCompatibleDC(Dest), CopyDC = CreateCompatibleDC(Dest);
  HBITMAP Inverse = CreateBitmap(SrcW, SrcH, 1, 1, nullptr), Mask = CreateBitmap(SrcW, SrcH, 1, 1, nullptr);
  HBITMAP Work = CreateCompatibleBitmap(Dest, DstW, DstH), Copy = CreateCompatibleBitmap(Dest, SrcW, SrcH);
  HGDIOBJ OldInverse = SelectObject(InverseDC, Inverse), OldMask = SelectObject(MaskDC, Mask);
  HGDIOBJ OldWork = SelectObject(WorkDC, Work), OldCopy = SelectObject(CopyDC, Copy);
  HPALETTE OldDestPal = SelectPalette(Dest, Palette, true);
  RealizePalette(Dest);
  HPALETTE OldCopyPal = SelectPalette(CopyDC, Palette, false);
  RealizePalette(CopyDC);
  HPALETTE OldMaskPal = SelectPalette(MaskDC, Palette, false);
  RealizePalette(MaskDC);
  HPALETTE OldWorkPal = SelectPalette(WorkDC, Palette, true);
  RealizePalette(WorkDC);
  SetMapMode(CopyDC, GetMapMode(Dest));
  BitBlt(CopyDC, 0, 0, SrcW, SrcH, Source, 0, 0, SRCCOPY);
  // The high byte 0x02 makes this a palette-relative colour, resolved through the palette selected
  // into CopyDC above. The next blit sets a mask bit to 1 where the copy equals that background
  // colour and to 0 elsewhere.
  const COLORREF OldBack = SetBkColor(CopyDC, 0x02000000 | Transparent);
  BitBlt(MaskDC, 0, 0, SrcW, SrcH, CopyDC, 0, 0, SRCCOPY);
  // Must come before the SRCAND into CopyDC below: there CopyDC is the destination, and a set mask
  // bit expands to its background colour. Only a white background keeps the opaque pixels
  // unchanged.
  SetBkColor(CopyDC, OldBack);
  BitBlt(InverseDC, 0, 0, SrcW, SrcH, MaskDC, 0, 0, NOTSRCCOPY);
  BitBlt(WorkDC, 0, 0, DstW, DstH, Dest, DstX, DstY, SRCCOPY);
  StretchBlt(WorkDC, 0, 0, DstW, DstH, MaskDC, 0, 0, SrcW, SrcH, SRCAND);
  BitBlt(CopyDC, 0, 0, SrcW, SrcH, InverseDC, 0, 0, SRCAND);
  // Opaque pixels are black in WorkDC and transparent ones are black in CopyDC, so OR keeps
  // whichever side has a picture. Both stretches use the same rectangles, which keeps the hole and
  // the frame aligned.
  StretchBlt(WorkDC, 0, 0, DstW, DstH, CopyDC, 0, 0, SrcW, SrcH, SRCPAINT);
  BitBlt(Dest, DstX, DstY, DstW, DstH, WorkDC, 0, 0, SRCCOPY);
  SelectPalette(WorkDC, OldWorkPal, true);
  SelectPalette(MaskDC, OldMaskPal, false);
  SelectPalette(CopyDC, OldCopyPal, false);
  SelectPalette(Dest, OldDestPal, true);
  SelectObject(InverseDC, OldInverse);
  SelectObject(MaskDC, OldMask);
  SelectObject(WorkDC, OldWork);
  SelectObject(CopyDC, OldCopy);
  for (HBITMAP Bitmap : {Inverse, Mask, Work, Copy}) DeleteObject(Bitmap);
  for (HDC DC : {InverseDC, MaskDC, WorkDC, CopyDC}) DeleteDC(DC);
}

TEST(MaskedDraw, TransparentPixelsShowTheDestinationThroughAStretch) {
  // A 2x2 GIF-like frame: index 2 is the transparent colour (magenta).
  const std::vector<COLORREF> Table = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 0)};
  TCanvasFixture Frame(gditest::MakeDIB(2, 2, 8, Table));
  Frame.SetPixels({0, 2,  //
                   2, 1});
  HPALETTE Palette = gditest::MakePalette(Table);
  TCanvasFixture Buffer(6, 4);
  Buffer.Fill(Stored(RGB(7, 7, 7)));
  SetStretchBltMode(Buffer.DC(), COLORONCOLOR);
  // Each frame pixel becomes a 2x2 block and the block of four starts at x = 1, so columns 0 and 5
  // keep the grey fill.
  MaskedStretch(Buffer.DC(), 1, 0, 4, 4, Frame.DC(), 2, 2, Palette, RGB(255, 0, 255));
  const uint32_t R = Stored(RGB(255, 0, 0)), B = Stored(RGB(0, 0, 255)), G = Stored(RGB(7, 7, 7));
  EXPECT_EQ(Buffer.Pixels(), (std::vector<uint32_t>{G, R, R, G, G, G,  //
                                                    G, R, R, G, G, G,  //
                                                    G, G, G, B, B, G,  //
                                                    G, G, G, B, B, G}));
  DeleteObject(Palette);
}

TEST(MaskedDraw, ANearlyTransparentColourStaysOpaque) {
  // (254, 0, 255) is its own palette entry, so it must not vanish with magenta.
  const std::vector<COLORREF> Table = {RGB(255, 0, 255), RGB(254, 0, 255)};
  TCanvasFixture Frame(gditest::MakeDIB(2, 1, 8, Table));
  Frame.SetPixels({0, 1});
  HPALETTE Palette = gditest::MakePalette(Table);
  TCanvasFixture Buffer(2, 1);
  MaskedStretch(Buffer.DC(), 0, 0, 2, 1, Frame.DC(), 2, 1, Palette, RGB(255, 0, 255));
  EXPECT_EQ(Buffer.Pixels(), (std::vector<uint32_t>{0, Stored(RGB(254, 0, 255))}));
  DeleteObject(Palette);
}

}  // namespace
