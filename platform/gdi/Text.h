#pragma once
// Fonts and text: logical fonts, text output and measurement.
#include <string>

#include "platform/gdi/GdiTypes.h"

constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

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
