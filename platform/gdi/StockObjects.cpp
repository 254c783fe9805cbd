/*
 * Builds the shared default drawing objects on first request and hands them out by index. Each
 * accessor keeps its objects in function-local statics, so they are made once and every later call
 * returns the same ones. The Make helpers fill in a description and pass it through Registered.
 * GetStockObject picks the accessor from the index range and gives out a raw pointer, which stays
 * valid because the statics keep their share of ownership.
 */
#include "platform/gdi/ColorTables.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Text.h"

namespace {

template <class T>
std::shared_ptr<T> Registered(std::shared_ptr<T> Object) {
  // The mark is set before registration, so the object is never registered without it.
  Object->FStock = true;
  RegisterObject(Object);
  return Object;
}

std::shared_ptr<TBrushObject> MakeStockBrush(uint32_t Style, COLORREF Color) {
  auto Brush = std::make_shared<TBrushObject>();
  Brush->FLog.lbStyle = Style;
  Brush->FLog.lbColor = Color;
  return Registered(Brush);
}

std::shared_ptr<TPenObject> MakeStockPen(int Style, COLORREF Color) {
  auto Pen = std::make_shared<TPenObject>();
  Pen->FLog.lopnStyle = static_cast<uint32_t>(Style);
  Pen->FLog.lopnWidth.x = 1;
  Pen->FLog.lopnColor = Color;
  return Registered(Pen);
}

std::shared_ptr<TFontObject> MakeStockFont(const char* Face, int Height, int Weight) {
  auto Font = std::make_shared<TFontObject>();
  Font->FLog.lfHeight = Height;
  Font->FLog.lfWeight = Weight;
  // Stops one short of LF_FACESIZE, leaving the last element for the terminator.
  for (int I = 0; Face[I] != 0 && I < LF_FACESIZE - 1; ++I) Font->FLog.lfFaceName[I] = Face[I];
  return Registered(Font);
}

}  // namespace

std::shared_ptr<TBitmapObject> DefaultBitmap() {
  static const std::shared_ptr<TBitmapObject> Bitmap = [] {
    auto Made = MakeBitmap(1, 1, 1, false);
    Made->FMonochrome = true;
    return Registered(Made);
  }();
  return Bitmap;
}

std::shared_ptr<TBrushObject> StockBrush(int Index) {
  // Index subscripts this table directly, so the entries must stay in the order of the brush
  // constants, starting at WHITE_BRUSH.
  static const std::shared_ptr<TBrushObject> Brushes[] = {
      MakeStockBrush(BS_SOLID, RGB(255, 255, 255)), MakeStockBrush(BS_SOLID, RGB(192, 192, 192)),
      MakeStockBrush(BS_SOLID, RGB(128, 128, 128)), MakeStockBrush(BS_SOLID, RGB(64, 64, 64)),
      MakeStockBrush(BS_SOLID, RGB(0, 0, 0)),       MakeStockBrush(BS_NULL, 0)};
  if (Index < WHITE_BRUSH || Index > NULL_BRUSH) return nullptr;
  return Brushes[Index];
}

std::shared_ptr<TPenObject> StockPen(int Index) {
  // The order follows the pen constants, counted from WHITE_PEN: the entry after it, at offset 1,
  // is the black pen.
  static const std::shared_ptr<TPenObject> Pens[] = {MakeStockPen(PS_SOLID, RGB(255, 255, 255)),
                                                     MakeStockPen(PS_SOLID, RGB(0, 0, 0)),
                                                     MakeStockPen(PS_NULL, 0)};
  if (Index < WHITE_PEN || Index > NULL_PEN) return nullptr;
  return Pens[Index - WHITE_PEN];
}

std::shared_ptr<TFontObject> StockFont(int Index) {
  // In a LOGFONT a positive height means the whole cell and a negative one the character height
  // without internal leading.
  static const std::shared_ptr<TFontObject> System = MakeStockFont("System", 16, FW_BOLD);
  static const std::shared_ptr<TFontObject> Fixed = MakeStockFont("Courier", 12, FW_NORMAL);
  static const std::shared_ptr<TFontObject> Variable = MakeStockFont("MS Sans Serif", -11, FW_NORMAL);
  switch (Index) {
    case SYSTEM_FONT: return System;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT: return Fixed;
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: return Variable;
    default: return nullptr;
  }
}

std::shared_ptr<TPaletteObject> StockPalette() {
  static const std::shared_ptr<TPaletteObject> Palette = [] {
    auto Made = std::make_shared<TPaletteObject>();
    std::vector<PALETTEENTRY> Entries;
    for (const RGBQUAD& Quad : DefaultPaletteTable())
      Entries.push_back(PALETTEENTRY{Quad.rgbRed, Quad.rgbGreen, Quad.rgbBlue, 0});
    Made->SetEntries(std::move(Entries));
    return Registered(Made);
  }();
  return Palette;
}

HGDIOBJ GetStockObject(int Index) {
  if (Index >= WHITE_BRUSH && Index <= NULL_BRUSH) return StockBrush(Index).get();
  if (Index >= WHITE_PEN && Index <= NULL_PEN) return StockPen(Index).get();
  if (Index == DEFAULT_PALETTE) return StockPalette().get();
  // An index outside the ranges above ends here, where an unknown one gives null.
  return StockFont(Index).get();
}
