/*
 * Lends the DC carried in WM_PAINT's WParam to the canvas while Paint runs; other messages, and a
 * WM_PAINT with zero there, go to TControl.
 */
#include "platform/controls/GraphicControl.h"

#include "platform/user/Messages.h"

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(*this)) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::WndProc(TMessage& Message) {
  if (Message.Msg != WM_PAINT || Message.WParam == 0) {
    TControl::WndProc(Message);
    return;
  }
  const TLentPaintDC Lent(*FCanvas, reinterpret_cast<HDC>(Message.WParam));
  Paint();
}

void TGraphicControl::Paint() {}
