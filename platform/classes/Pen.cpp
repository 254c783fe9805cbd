/*
 * Stores a pen's properties and makes the GDI pen from them. Setters call Changed when the value
 * really differs; Assign calls it once after copying.
 */
#include "platform/classes/Pen.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiTypes.h"

void TPen::Assign(TPersistent* Source) {
  if (auto* pen = dynamic_cast<TPen*>(Source)) {
    FColor = pen->FColor;
    FWidth = pen->FWidth;
    FStyle = pen->FStyle;
    FMode = pen->FMode;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TPen::SetWidth(int Value) {
  // Negative widths are ignored without an error.
  if (Value < 0 || Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TPen::SetMode(TPenMode Value) {
  if (Value == FMode) return;
  FMode = Value;
  Changed();
}

HGDIOBJ TPen::MakeHandle() {
  // Works by enum order: psDot is 2, as is PS_DOT. FMode is not part of the handle.
  return CreatePen(PS_SOLID + FStyle, FWidth, static_cast<COLORREF>(ColorToRGB(FColor)));
}
