/*
 * Paints a windowed control by lending its canvas the DC while Paint runs; the default Paint fills
 * the client area with the control's colour.
 */
#include "platform/controls/CustomControl.h"

#include "platform/controls/DrawingTools.h"

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(*this)) {}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow(HDC DC) {
  const TLentPaintDC Lent(*FCanvas, DC);
  Paint();
}

void TCustomControl::Paint() {
  const TRect r = ClientRect();
  FillSolid(FCanvas->Handle(), ToRECT(r), Color());
}
