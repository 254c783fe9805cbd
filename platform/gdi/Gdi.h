#pragma once
// The software raster graphics layer: bitmaps of 1, 4, 8, 24 and 32 bits,
// device contexts, palettes, brushes, pens, fonts, raster operations and
// text. The names at this boundary are the classic raster API's, so the
// layers above read like the code they were written as.
//
// Colours (COLORREF) are 0x00BBGGRR. A high byte of 0x01 names a palette
// index (PALETTEINDEX), 0x02 a palette-relative colour (PALETTERGB); both
// resolve through the device context's selected palette. A value with the
// top bit set is a system colour, index = -value - 1 (so the window colour
// is -6), and resolves to GetSysColor of that index.
//
// Pixels of 32-bit bitmaps are 0x00RRGGBB words (bytes B, G, R, 0 in
// memory); 24-bit pixels are bytes B, G, R; 1, 4 and 8-bit pixels are
// indices into the bitmap's colour table, packed from the most significant
// bits of each byte.
//
// Everything is deterministic; handles are checked on every call, so a
// stale or foreign handle makes a call fail instead of touching freed memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/Rop3.h"

// ---------------------------------------------------------------------------
// Plain types.

using COLORREF = uint32_t;

struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct POINT {
  int32_t x = 0;
  int32_t y = 0;
};

struct SIZE {
  int32_t cx = 0;
  int32_t cy = 0;
};

struct BITMAP {
  int32_t bmType = 0;
  int32_t bmWidth = 0;
  int32_t bmHeight = 0;
  int32_t bmWidthBytes = 0;  // word-aligned for device bitmaps, 4-byte aligned for DIB sections
  uint16_t bmPlanes = 1;
  uint16_t bmBitsPixel = 0;
  void* bmBits = nullptr;    // DIB sections only (bottom row first for a positive height)
};

#pragma pack(push, 1)
struct BITMAPFILEHEADER {
  uint16_t bfType;
  uint32_t bfSize;
  uint16_t bfReserved1;
  uint16_t bfReserved2;
  uint32_t bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

// The colour table follows the header; callers allocate room for
// 2^biBitCount entries (or biClrUsed when given) after it.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct PALETTEENTRY {
  uint8_t peRed;
  uint8_t peGreen;
  uint8_t peBlue;
  uint8_t peFlags;
};

// palNumEntries entries follow in place of palPalEntry.
struct LOGPALETTE {
  uint16_t palVersion;
  uint16_t palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

struct LOGBRUSH {
  uint32_t lbStyle = 0;
  COLORREF lbColor = 0;
  int32_t lbHatch = 0;
};

struct LOGPEN {
  uint32_t lopnStyle = 0;
  POINT lopnWidth;
  COLORREF lopnColor = 0;
};

constexpr int LF_FACESIZE = 32;

struct LOGFONT {
  int32_t lfHeight = 0;  // > 0 cell height, < 0 character height, 0 default
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};

struct TEXTMETRIC {
  int32_t tmHeight = 0;
  int32_t tmAscent = 0;
  int32_t tmDescent = 0;
  int32_t tmInternalLeading = 0;
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0;
  int32_t tmMaxCharWidth = 0;
  int32_t tmWeight = 0;
  uint8_t tmItalic = 0;
  uint8_t tmUnderlined = 0;
  uint8_t tmStruckOut = 0;
  char tmFirstChar = 0x20;
  char tmLastChar = static_cast<char>(0xFF);
  char tmDefaultChar = '?';
  char tmBreakChar = ' ';
  uint8_t tmPitchAndFamily = 0;
  uint8_t tmCharSet = 0;
};

// ---------------------------------------------------------------------------
// Handles: pointers to objects only this layer can make or look into.

class TGdiObject {
 public:
  virtual ~TGdiObject() = default;
  TGdiObject(const TGdiObject&) = delete;
  TGdiObject& operator=(const TGdiObject&) = delete;

 protected:
  TGdiObject() = default;
};

class TGdiBitmap : public TGdiObject {
 protected:
  TGdiBitmap() = default;
};
class TGdiPalette : public TGdiObject {
 protected:
  TGdiPalette() = default;
};
class TGdiBrush : public TGdiObject {
 protected:
  TGdiBrush() = default;
};
class TGdiPen : public TGdiObject {
 protected:
  TGdiPen() = default;
};
class TGdiFont : public TGdiObject {
 protected:
  TGdiFont() = default;
};

class TGdiDC {
 public:
  virtual ~TGdiDC() = default;
  TGdiDC(const TGdiDC&) = delete;
  TGdiDC& operator=(const TGdiDC&) = delete;

 protected:
  TGdiDC() = default;
};

using HGDIOBJ = TGdiObject*;
using HBITMAP = TGdiBitmap*;
using HPALETTE = TGdiPalette*;
using HBRUSH = TGdiBrush*;
using HPEN = TGdiPen*;
using HFONT = TGdiFont*;
using HDC = TGdiDC*;

// ---------------------------------------------------------------------------
// Colour values.

constexpr COLORREF RGB(uint8_t R, uint8_t G, uint8_t B) {
  return static_cast<COLORREF>(R) | (static_cast<COLORREF>(G) << 8) |
         (static_cast<COLORREF>(B) << 16);
}
constexpr uint8_t GetRValue(COLORREF Color) { return static_cast<uint8_t>(Color); }
constexpr uint8_t GetGValue(COLORREF Color) { return static_cast<uint8_t>(Color >> 8); }
constexpr uint8_t GetBValue(COLORREF Color) { return static_cast<uint8_t>(Color >> 16); }
constexpr COLORREF PALETTERGB(uint8_t R, uint8_t G, uint8_t B) { return 0x02000000u | RGB(R, G, B); }
constexpr COLORREF PALETTEINDEX(uint16_t Index) { return 0x01000000u | Index; }

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------
// Constants.

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t DIB_RGB_COLORS = 0;
constexpr uint32_t DIB_PAL_COLORS = 1;
constexpr uint32_t CBM_INIT = 4;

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

// Only MM_TEXT maps coordinates; the others are remembered and reported.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_ENDCOLORS = COLOR_INFOBK;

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

constexpr uint32_t OBJ_PEN = 1;
constexpr uint32_t OBJ_BRUSH = 2;
constexpr uint32_t OBJ_DC = 3;
constexpr uint32_t OBJ_PAL = 5;
constexpr uint32_t OBJ_FONT = 6;
constexpr uint32_t OBJ_BITMAP = 7;
constexpr uint32_t OBJ_MEMDC = 10;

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

constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// Device capabilities.
constexpr int TECHNOLOGY = 2;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;

constexpr int DT_RASDISPLAY = 1;

constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;

// Text alignment (SetTextAlign).
constexpr uint32_t TA_NOUPDATECP = 0;
constexpr uint32_t TA_UPDATECP = 1;
constexpr uint32_t TA_LEFT = 0;
constexpr uint32_t TA_RIGHT = 2;
constexpr uint32_t TA_CENTER = 6;
constexpr uint32_t TA_TOP = 0;
constexpr uint32_t TA_BOTTOM = 8;
constexpr uint32_t TA_BASELINE = 24;

constexpr uint32_t ETO_OPAQUE = 0x0002;
constexpr uint32_t ETO_CLIPPED = 0x0004;

constexpr uint32_t DT_TOP = 0x0000;
constexpr uint32_t DT_LEFT = 0x0000;
constexpr uint32_t DT_CENTER = 0x0001;
constexpr uint32_t DT_RIGHT = 0x0002;
constexpr uint32_t DT_VCENTER = 0x0004;
constexpr uint32_t DT_BOTTOM = 0x0008;
constexpr uint32_t DT_WORDBREAK = 0x0010;
constexpr uint32_t DT_SINGLELINE = 0x0020;
constexpr uint32_t DT_EXPANDTABS = 0x0040;
constexpr uint32_t DT_NOCLIP = 0x0100;
constexpr uint32_t DT_CALCRECT = 0x0400;
constexpr uint32_t DT_NOPREFIX = 0x0800;

// ---------------------------------------------------------------------------
// Direct pixel access for the layers that move whole images (the picture
// framework, the window system's image transfer). Row(0) is the top row;
// Stride is negative when the rows are stored bottom row first.

struct TBitmapView {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPixel = 0;     // 1, 4, 8, 24 or 32
  ptrdiff_t Stride = 0;      // bytes from one row to the row below it
  uint8_t* Bits = nullptr;   // first byte of the top row
  const RGBQUAD* Colors = nullptr;  // 2^BitsPixel entries for 1, 4 and 8 bits
  int32_t ColorCount = 0;
  bool Monochrome = false;   // a device monochrome bitmap (mask rules apply)

  uint8_t* Row(int32_t Y) const { return Bits + Y * Stride; }
};

// False (and an empty view) for a handle that is not a live bitmap.
bool GetBitmapView(HBITMAP Bitmap, TBitmapView& View);

// ---------------------------------------------------------------------------
// System colours.

COLORREF GetSysColor(int Index);
// A colour value made plain: system colours (negative values) become their
// red-green-blue value; everything else is returned as it is.
COLORREF ResolveColor(int32_t Color);

// ---------------------------------------------------------------------------
// Device contexts.

// A memory context compatible with Reference (or with the display for
// null); it starts with a 1x1 monochrome bitmap selected.
HDC CreateCompatibleDC(HDC Reference);
// A display context drawing into Surface, a 32-bit bitmap the window system
// owns (a window's surface). With Bounds, drawing is confined to that part
// of the surface and logical (0, 0) is its top-left corner. The surface's
// bitmap cannot be exchanged with SelectObject.
HDC CreateSurfaceDC(HBITMAP Surface, const RECT* Bounds = nullptr);
// A display context that draws nowhere: for queries, compatible objects and
// GetDIBits when there is no window at hand.
HDC CreateDisplayDC();
bool DeleteDC(HDC DC);

// The display that display contexts describe (HORZRES, VERTRES).
void SetScreenSize(int32_t Width, int32_t Height);

int SaveDC(HDC DC);
// Level > 0 restores that level; a negative level counts back from the top.
bool RestoreDC(HDC DC, int Level);

int GetDeviceCaps(HDC DC, int Index);

// ---------------------------------------------------------------------------
// Objects.

HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object);
// An object still selected somewhere lives on until it is deselected; its
// handle is dead at once. Stock objects are never deleted.
bool DeleteObject(HGDIOBJ Object);
HGDIOBJ GetStockObject(int Index);
HGDIOBJ GetCurrentObject(HDC DC, uint32_t Type);
uint32_t GetObjectType(HGDIOBJ Object);
// BITMAP for bitmaps, a 16-bit entry count for palettes, LOGBRUSH, LOGPEN,
// LOGFONT. With a null Buffer returns the size needed.
int GetObject(HGDIOBJ Object, int BufferSize, void* Buffer);

// ---------------------------------------------------------------------------
// Bitmaps.

// A device bitmap: bits (may be null) are rows top first, each padded to a
// multiple of 2 bytes. 1 bit is monochrome; 4 and 8 bits get the default
// tables of GetDIBits; 24 and 32 bits are true colour.
HBITMAP CreateBitmap(int32_t Width, int32_t Height, uint32_t Planes, uint32_t BitsPixel,
                     const void* Bits);
// A 32-bit bitmap, rows top first, over pixels the caller provides: Stride
// bytes from one row to the next (at least Width * 4, a multiple of 4). The
// bitmap keeps Keeper, the owner of that memory, until the bitmap itself is
// gone, so the memory outlives every context that draws into it. For window
// surfaces that live in memory shared with a display server. Null for an
// impossible size or stride.
HBITMAP CreateBitmapOverPixels(int32_t Width, int32_t Height, void* Bits, ptrdiff_t Stride,
                               std::shared_ptr<void> Keeper);
// 32 bits for display contexts; for a memory context the format of its
// selected bitmap (monochrome stays monochrome, a DIB section's depth and
// table are kept). A zero size gives a 1x1 monochrome bitmap.
HBITMAP CreateCompatibleBitmap(HDC DC, int32_t Width, int32_t Height);
// A bitmap compatible with DC (as above), filled from the DIB when Init has
// CBM_INIT.
HBITMAP CreateDIBitmap(HDC DC, const BITMAPINFOHEADER* Header, uint32_t Init, const void* Bits,
                       const BITMAPINFO* Info, uint32_t Usage);
// A bitmap of the DIB's own depth (1, 4, 8, 24 or 32) and colour table;
// *Bits receives its pixel rows in DIB order. Section and Offset must be
// null and 0.
HBITMAP CreateDIBSection(HDC DC, const BITMAPINFO* Info, uint32_t Usage, void** Bits,
                         void* Section = nullptr, uint32_t Offset = 0);

// Lines counts rows from scan line Start (the bottom row for a positive
// biHeight). Output depths 1, 4, 8, 24 and 32:
// - a request at the bitmap's own depth of 1, 4 or 8 bits copies the
//   indices and the colour table exactly;
// - 8 bits: nearest entry of the DC's selected palette when it has one, else
//   the fixed table (6x6x6 cube, index 36r+6g+b of levels 0, 51, ..., 255,
//   then 40 greys i*255/41 for i = 1..40, rounded);
// - 4 bits: nearest of the 16 classic VGA colours;
// - 1 bit: black, or white when the luminance (299R + 587G + 114B) / 1000
//   is 128 or more;
// - nearest is the least squared RGB distance, the lower index on a tie.
// With null Bits only the header (biBitCount 0: from the bitmap) and the
// colour table are filled. Returns the lines copied, 0 on failure.
int GetDIBits(HDC DC, HBITMAP Bitmap, uint32_t Start, uint32_t Lines, void* Bits, BITMAPINFO* Info,
              uint32_t Usage);
int SetDIBits(HDC DC, HBITMAP Bitmap, uint32_t Start, uint32_t Lines, const void* Bits,
              const BITMAPINFO* Info, uint32_t Usage);
uint32_t GetDIBColorTable(HDC DC, uint32_t Start, uint32_t Count, RGBQUAD* Colors);
uint32_t SetDIBColorTable(HDC DC, uint32_t Start, uint32_t Count, const RGBQUAD* Colors);

// ---------------------------------------------------------------------------
// Palettes. A context starts with DEFAULT_PALETTE, which counts as no
// palette: palette-relative colours are then plain colours.

HPALETTE CreatePalette(const LOGPALETTE* Palette);
HPALETTE SelectPalette(HDC DC, HPALETTE Palette, bool ForceBackground);
uint32_t RealizePalette(HDC DC);
uint32_t GetPaletteEntries(HPALETTE Palette, uint32_t Start, uint32_t Count, PALETTEENTRY* Entries);
uint32_t SetPaletteEntries(HPALETTE Palette, uint32_t Start, uint32_t Count,
                           const PALETTEENTRY* Entries);
uint32_t GetNearestPaletteIndex(HPALETTE Palette, COLORREF Color);
// The colour DC would really show for Color: resolved through its palette,
// then the nearest colour of a palettised target's table.
COLORREF GetNearestColor(HDC DC, COLORREF Color);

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
// Coordinates and clipping. Device = logical - window origin + viewport
// origin. Clip rectangles are given in logical coordinates and kept in
// device coordinates, so later origin moves do not move them.

bool SetViewportOrgEx(HDC DC, int X, int Y, POINT* Old);
bool GetViewportOrgEx(HDC DC, POINT* Origin);
bool OffsetViewportOrgEx(HDC DC, int DX, int DY, POINT* Old);
bool SetWindowOrgEx(HDC DC, int X, int Y, POINT* Old);
bool GetWindowOrgEx(HDC DC, POINT* Origin);
bool LPtoDP(HDC DC, POINT* Points, int Count);
bool DPtoLP(HDC DC, POINT* Points, int Count);

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
// Null removes the clip; a rectangle replaces it.
int SelectClipRect(HDC DC, const RECT* Rect);
// The bounding box of what can be drawn, in logical coordinates.
int GetClipBox(HDC DC, RECT* Rect);
bool RectVisible(HDC DC, const RECT* Rect);
bool PtVisible(HDC DC, int X, int Y);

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

// ---------------------------------------------------------------------------
// Fonts and text. Strings are UTF-8; a byte that is not part of a valid
// sequence stands for the Latin-1 character of its value. Glyphs come from
// the glyph source (GlyphSource.h). Text blends its coverage over 24 and
// 32-bit targets and is thresholded at half coverage on palettised ones.

HFONT CreateFontIndirect(const LOGFONT* Font);
HFONT CreateFont(int Height, int Width, int Escapement, int Orientation, int Weight,
                 uint32_t Italic, uint32_t Underline, uint32_t StrikeOut, uint32_t CharSet,
                 uint32_t OutPrecision, uint32_t ClipPrecision, uint32_t Quality,
                 uint32_t PitchAndFamily, const char* Face);
HFONT CreateFont(int Height, int Weight, bool Italic, const std::string& Face);

bool TextOut(HDC DC, int X, int Y, const char* Text, int Count);
bool ExtTextOut(HDC DC, int X, int Y, uint32_t Options, const RECT* Rect, const char* Text,
                uint32_t Count, const int* Dx);
// Count -1: Text is NUL-terminated. Returns the height of the text.
int DrawText(HDC DC, const char* Text, int Count, RECT* Rect, uint32_t Format);
bool GetTextExtentPoint32(HDC DC, const char* Text, int Count, SIZE* Size);
bool GetTextExtentPoint(HDC DC, const char* Text, int Count, SIZE* Size);
bool GetTextMetrics(HDC DC, TEXTMETRIC* Metrics);
