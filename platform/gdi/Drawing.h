#pragma once
// Drawing: stock objects, brushes, pens and their attributes, block
// transfers with raster operations, lines, shapes and pixels.
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Rop3.h"

constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;
constexpr uint32_t SRCAND = 0x008800C6;
constexpr uint32_t SRCINVERT = 0x00660046;
constexpr uint32_t SRCERASE = 0x00440328;
constexpr uint32_t NOTSRCCOPY = 0x00330008;
constexpr uint32_t NOTSRCERASE = 0x001100A6;
constexpr uint32_t MERGECOPY = 0x00C000CA;
constexpr uint32_t MERGEPAINT = 0x00BB0226;
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t PATPAINT = 0x00FB0A09;
constexpr uint32_t PATINVERT = 0x005A0049;
constexpr uint32_t DSTINVERT = 0x00550009;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;

// Binary raster operations of pens and shape interiors (SetROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;  // accepted; samples like COLORONCOLOR
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_PALETTE = 15;
constexpr int DEFAULT_GUI_FONT = 17;

constexpr uint32_t BS_SOLID = 0;
constexpr uint32_t BS_NULL = 1;
constexpr uint32_t BS_HOLLOW = BS_NULL;
constexpr uint32_t BS_HATCHED = 2;

constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// ---------------------------------------------------------------------------
// Brushes, pens and attributes.

HBRUSH CreateSolidBrush(COLORREF Color);
HBRUSH CreateHatchBrush(int Hatch, COLORREF Color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* Brush);
HPEN CreatePen(int Style, int Width, COLORREF Color);
HPEN CreatePenIndirect(const LOGPEN* Pen);

COLORREF SetBkColor(HDC DC, COLORREF Color);
COLORREF GetBkColor(HDC DC);
COLORREF SetTextColor(HDC DC, COLORREF Color);
COLORREF GetTextColor(HDC DC);
int SetBkMode(HDC DC, int Mode);
int GetBkMode(HDC DC);
int SetROP2(HDC DC, int Mode);
int GetROP2(HDC DC);
int SetStretchBltMode(HDC DC, int Mode);
int GetStretchBltMode(HDC DC);
int SetMapMode(HDC DC, int Mode);
int GetMapMode(HDC DC);
uint32_t SetTextAlign(HDC DC, uint32_t Align);
uint32_t GetTextAlign(HDC DC);

// ---------------------------------------------------------------------------
// Block transfers. Any of the 256 ternary raster operations; the pattern is
// the selected brush. An extent whose sign differs between source and
// destination mirrors; a negative extent -W at X covers the pixels
// X-W+1 .. X (so StretchBlt(D, W-1, 0, -W, ...) flips into 0 .. W-1).
//
// StretchBlt samples the source pixel nearest to each destination pixel's
// centre: sx = SrcX + ((2*dx + 1) * SrcW) / (2 * DstW), integer division,
// dx counted from the destination's left edge (likewise for rows). In
// BLACKONWHITE and WHITEONBLACK modes a shrinking axis combines all source
// pixels of a destination pixel, [dx*SrcW/DstW, (dx+1)*SrcW/DstW), by AND or
// OR of their pixel values; COLORONCOLOR drops them.
//
// Monochrome device bitmaps follow the mask rules: colour to monochrome
// gives 1 (white) where the source pixel equals the source context's
// background colour; monochrome to colour turns 1 into the destination
// context's background colour and 0 into its text colour.

bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SrcX, int SrcY,
            uint32_t Rop);
bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SrcX, int SrcY,
                int SrcWidth, int SrcHeight, uint32_t Rop);
bool PatBlt(HDC DC, int X, int Y, int Width, int Height, uint32_t Rop);

// ---------------------------------------------------------------------------
// Drawing. Outlines use the pen and the binary raster operation; interiors
// the brush. Rectangles exclude their right and bottom edges.

int FillRect(HDC DC, const RECT* Rect, HBRUSH Brush);
int FrameRect(HDC DC, const RECT* Rect, HBRUSH Brush);
bool InvertRect(HDC DC, const RECT* Rect);
bool DrawFocusRect(HDC DC, const RECT* Rect);
bool Rectangle(HDC DC, int Left, int Top, int Right, int Bottom);
bool RoundRect(HDC DC, int Left, int Top, int Right, int Bottom, int EllipseWidth,
               int EllipseHeight);
bool Ellipse(HDC DC, int Left, int Top, int Right, int Bottom);
bool Polygon(HDC DC, const POINT* Points, int Count);
bool MoveToEx(HDC DC, int X, int Y, POINT* Old);
uint32_t MoveTo(HDC DC, int X, int Y);  // old position, x in the low word
bool LineTo(HDC DC, int X, int Y);
bool Polyline(HDC DC, const POINT* Points, int Count);
bool GetCurrentPositionEx(HDC DC, POINT* Position);
COLORREF SetPixel(HDC DC, int X, int Y, COLORREF Color);
COLORREF GetPixel(HDC DC, int X, int Y);
