#pragma once
// The raster layer's plain types: colours, points and rectangles, the DIB
// headers and colour tables, the logical descriptions of palettes, brushes,
// pens and fonts, and the handles of the objects only this layer makes.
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

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t DIB_RGB_COLORS = 0;
constexpr uint32_t DIB_PAL_COLORS = 1;
constexpr uint32_t CBM_INIT = 4;

constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr uint32_t OBJ_PEN = 1;
constexpr uint32_t OBJ_BRUSH = 2;
constexpr uint32_t OBJ_DC = 3;
constexpr uint32_t OBJ_PAL = 5;
constexpr uint32_t OBJ_FONT = 6;
constexpr uint32_t OBJ_BITMAP = 7;
constexpr uint32_t OBJ_MEMDC = 10;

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

// ---------------------------------------------------------------------------
// System colours.

COLORREF GetSysColor(int Index);
// A colour value made plain: system colours (negative values) become their
// red-green-blue value; everything else is returned as it is.
COLORREF ResolveColor(int32_t Color);
