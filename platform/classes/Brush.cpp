/*
 * Keeps a brush's colour and style, reports each real change through Changed, and turns the
 * current values into a GDI brush in MakeHandle.
 */
#include "platform/classes/Brush.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiTypes.h"

void TBrush::Assign(TPersistent* Source) {
  if (auto* brush = dynamic_cast<TBrush*>(Source)) {
    FColor = brush->FColor;
    FStyle = brush->FStyle;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TBrush::SetColor(TColor Value) {
  // Setting the same colour again does nothing, so a clear brush stays clear.
  if (Value == FColor) return;
  FColor = Value;
  // A colour on a clear brush makes it solid again, as users expect.
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

HGDIOBJ TBrush::MakeHandle() {
  LOGBRUSH brush;
  brush.lbColor = static_cast<COLORREF>(ColorToRGB(FColor));
  switch (FStyle) {
    case bsSolid: brush.lbStyle = BS_SOLID; break;
    case bsClear: brush.lbStyle = BS_NULL; break;
    default:
      brush.lbStyle = BS_HATCHED;
      // Maps by offset: bsVertical is one past bsHorizontal, giving HS_HORIZONTAL + 1, which is
      // HS_VERTICAL.
      brush.lbHatch = HS_HORIZONTAL + (FStyle - bsHorizontal);
      break;
  }
  return CreateBrushIndirect(&brush);
}
