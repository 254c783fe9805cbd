#pragma once
// Small RAII helpers over the raster layer for painting controls, and the
// classic 3D look: silver faces, white highlight, dark grey shadow.
#include <string>

#include "platform/classes/Font.h"
#include "platform/classes/Graphics.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/GdiGuards.h"

void FillSolid(HDC DC, const RECT& Rect, TColor Color);
// A one-pixel frame: top and left edges in TopLeft, bottom and right in BottomRight.
void Frame3D(HDC DC, RECT& Rect, TColor TopLeft, TColor BottomRight);
// The sunken field of an edit: grey and white outside, black and silver inside.
void DrawSunkenField(HDC DC, RECT& Rect);
// A raised button face: white and black outside, silver and grey inside.
void DrawButtonFace(HDC DC, RECT& Rect, bool Pushed);
void ShiftRect(RECT& Rect, int DX, int DY);
void IntersectRectInPlace(RECT& Rect, const RECT& Limit);
// A font handle for Font: the face by name, height in pixels, bold and italic.
HFONT CreateFontHandle(const TFont& Font);
TColor FontColor(const TFont& Font);
void SetFontColor(TFont& Font, TColor Color);
// The font's style as the bits of fsBold, fsItalic, fsUnderline, fsStrikeOut (0 to 3).
unsigned FontStyleBits(const TFont& Font);
void SetFontStyleBits(TFont& Font, unsigned Bits);
// Draws Text with DrawText in Font and its colour, background transparent.
int DrawTextIn(HDC DC, const TFont& Font, const std::string& Text, RECT& Rect, unsigned Format);
// The text's width and the font's line height, measured with Font on DC.
SIZE MeasureText(HDC DC, const TFont& Font, const std::string& Text);
