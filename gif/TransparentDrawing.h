#pragma once
// Drawing a bitmap over other content with one of its colours, or one of its
// colour indices, or the pixels of a given mask left out.
// The destination is written once, so a screen never shows the
// intermediate black areas of the mask steps.
#include <memory>

#include "platform/classes/Bitmap.h"
#include "platform/classes/Canvas.h"
#include "platform/classes/Graphics.h"
#include "platform/gdi/GdiTypes.h"

// The colour's red-green-blue value (system colours resolved) with 0x02 in
// the high byte, which a context with a selected palette matches to its
// nearest entry.
TColor PaletteRelativeColor(TColor Color);

// DrawBitmapMasked with the source position and size taken from Source.
void DrawBitmapRectMasked(TCanvas& Canvas, int DstX, int DstY, int DstW, int DstH, const TRect& Source,
                          TBitmap& Bitmap, TColor TransparentColor);

// Stretches the source part of Bitmap onto the destination rectangle of
// Canvas, leaving out every pixel of TransparentColor (none for NoColor; the
// white pixels of a monochrome bitmap whatever colour is asked for).
// Destination sizes of 0 or less become the bitmap's; a source size of 0 or
// less makes the source the whole bitmap.
void DrawBitmapMasked(TCanvas& Canvas, int DstX, int DstY, int DstW, int DstH, TBitmap& Bitmap,
                      TColor TransparentColor, int SrcX, int SrcY, int SrcW, int SrcH);

// The context-level operation behind DrawBitmapMasked: the source part of
// Source stretched onto Dest without the pixels of TransparentRGB. Palette
// (may be null) is the source's. Fails with EOutOfResources when a memory
// context or bitmap cannot be made; draws nothing for an empty extent.
void MaskedStretchBlt(HDC Dest, int DstX, int DstY, int DstW, int DstH, HDC Source, int SrcX, int SrcY,
                      int SrcW, int SrcH, HPALETTE Palette, COLORREF TransparentRGB);

// The mask of the source part of Bitmap (1, 4 or 8 bits a pixel) whose
// pixels hold colour index Index: a monochrome bitmap of SrcW x SrcH, white
// there and black elsewhere. Pixels outside the bitmap are black.
std::unique_ptr<TBitmap> MakeIndexMask(TBitmap& Bitmap, int Index, int SrcX, int SrcY, int SrcW, int SrcH);
// The same for the pixels of the colour TransparentRGB (the white pixels
// of a monochrome bitmap), by the colour-to-monochrome copy through a copy
// compatible with Reference, the canvas the bitmap is to be drawn on.
std::unique_ptr<TBitmap> MakeColorMask(TCanvas& Reference, TBitmap& Bitmap, COLORREF TransparentRGB, int SrcX,
                                       int SrcY, int SrcW, int SrcH);

// Stretches the source part of Bitmap onto the destination rectangle of
// Canvas, leaving out the pixels that Mask (monochrome, SrcW x SrcH) has
// white. Sizes as for DrawBitmapMasked.
void DrawBitmapThroughMask(TCanvas& Canvas, int DstX, int DstY, int DstW, int DstH, TBitmap& Bitmap, int SrcX,
                           int SrcY, int SrcW, int SrcH, TBitmap& Mask);

// DrawBitmapRectMasked for a bitmap whose pixels are colour indices: the
// pixels holding Index are left out, whatever colour their table gives them.
void DrawBitmapRectMaskedByIndex(TCanvas& Canvas, int DstX, int DstY, int DstW, int DstH, const TRect& Source,
                                 TBitmap& Bitmap, int Index);

// The context-level operation behind DrawBitmapThroughMask: MaskedStretchBlt
// with the mask given in MaskDC (monochrome, SrcW x SrcH at its origin).
void StretchBltThroughMask(HDC Dest, int DstX, int DstY, int DstW, int DstH, HDC Source, int SrcX, int SrcY,
                           int SrcW, int SrcH, HPALETTE Palette, HDC MaskDC);
