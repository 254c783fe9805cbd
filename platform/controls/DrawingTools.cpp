/*
 * Draws the fills, bevels and text that controls are painted from, and measures text. The frame
 * functions shrink the caller's rectangle as they draw, so nested frames and the final fill follow
 * one another without further arithmetic. The text functions create a font handle for each call
 * and leave the DC's own settings as they were.
 */
#include "platform/controls/DrawingTools.h"

#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Text.h"

#include <algorithm>

void FillSolid(HDC DC, const RECT& Rect, TColor Color) {
  TGdiHandle<HBRUSH> brush(CreateSolidBrush(ColorToRGB(Color)));
  FillRect(DC, &Rect, brush.Get());
}

void Frame3D(HDC DC, RECT& Rect, TColor TopLeft, TColor BottomRight) {
  const int w = Rect.right - Rect.left;
  const int h = Rect.bottom - Rect.top;
  // An empty rectangle is left as it is, neither drawn nor shrunk.
  if (w <= 0 || h <= 0) return;
  FillSolid(DC, RECT{Rect.left, Rect.top, Rect.right - 1, Rect.top + 1}, TopLeft);
  FillSolid(DC, RECT{Rect.left, Rect.top, Rect.left + 1, Rect.bottom - 1}, TopLeft);
  // The top and left strips stop one pixel short, so the bottom-left and top-right corners belong
  // to BottomRight. A rectangle 0,0,10,10 leaves here as 1,1,9,9.
  FillSolid(DC, RECT{Rect.left, Rect.bottom - 1, Rect.right, Rect.bottom}, BottomRight);
  FillSolid(DC, RECT{Rect.right - 1, Rect.top, Rect.right, Rect.bottom}, BottomRight);
  Rect.left += 1;
  Rect.top += 1;
  Rect.right -= 1;
  Rect.bottom -= 1;
}

void DrawSunkenField(HDC DC, RECT& Rect) {
  // Two frames in a row take two pixels off each side, and the caller gets the inner field back in
  // Rect.
  Frame3D(DC, Rect, clGray, clWhite);
  Frame3D(DC, Rect, clBlack, clSilver);
}

void DrawButtonFace(HDC DC, RECT& Rect, bool Pushed) {
  if (Pushed) {
    Frame3D(DC, Rect, clBlack, clWhite);
    Frame3D(DC, Rect, clGray, clBtnFace);
  } else {
    Frame3D(DC, Rect, clWhite, clBlack);
    Frame3D(DC, Rect, clBtnFace, clGray);
  }
  FillSolid(DC, Rect, clBtnFace);
}

HFONT CreateFontHandle(const TFont& Font) {
  return CreateFont(Font.Height(), (Font.Style() & fsBold) ? FW_BOLD : FW_NORMAL, (Font.Style() & fsItalic) != 0,
                    Font.Name());
}

TColor FontColor(const TFont& Font) { return Font.Color(); }

void SetFontColor(TFont& Font, TColor Color) { Font.SetColor(Color); }

unsigned FontStyleBits(const TFont& Font) { return Font.Style(); }

void SetFontStyleBits(TFont& Font, unsigned Bits) { Font.SetStyle(static_cast<TFontStyles>(Bits)); }

int DrawTextIn(HDC DC, const TFont& Font, const std::string& Text, RECT& Rect, unsigned Format) {
  TGdiHandle<HFONT> font(CreateFontHandle(Font));
  // Declared after the font so that it is destroyed first: the DC lets go of the font before the
  // handle is deleted.
  TSavedDC state(DC);
  SelectObject(DC, font.Get());
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, ColorToRGB(Font.Color()));
  // Text wider than its rectangle stays inside it, off the control's frame.
  if (!(Format & (DT_CALCRECT | DT_NOCLIP))) IntersectClipRect(DC, Rect.left, Rect.top, Rect.right, Rect.bottom);
  return DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &Rect, Format | DT_NOPREFIX);
}

SIZE MeasureText(HDC DC, const TFont& Font, const std::string& Text) {
  TGdiHandle<HFONT> font(CreateFontHandle(Font));
  TSavedDC state(DC);
  SelectObject(DC, font.Get());
  SIZE size{};
  GetTextExtentPoint32(DC, Text.c_str(), static_cast<int>(Text.size()), &size);
  // Empty text has no extent of its own, so the height comes from the font and the width stays 0.
  if (Text.empty()) {
    TEXTMETRIC metrics;
    GetTextMetrics(DC, &metrics);
    size.cy = metrics.tmHeight;
  }
  return size;
}

void ShiftRect(RECT& Rect, int DX, int DY) {
  Rect.left += DX;
  Rect.right += DX;
  Rect.top += DY;
  Rect.bottom += DY;
}

void IntersectRectInPlace(RECT& Rect, const RECT& Limit) {
  // Rectangles that don't overlap come out inverted: 0 to 10 limited to 20 to 30 gives left 20 and
  // right 10.
  Rect.left = std::max(Rect.left, Limit.left);
  Rect.top = std::max(Rect.top, Limit.top);
  Rect.right = std::min(Rect.right, Limit.right);
  Rect.bottom = std::min(Rect.bottom, Limit.bottom);
}
