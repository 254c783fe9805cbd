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
  FCanvas->SetPaintDC(reinterpret_cast<HDC>(Message.WParam));
  try {
    Paint();
  } catch (...) {
    FCanvas->SetPaintDC(nullptr);
    throw;
  }
  FCanvas->SetPaintDC(nullptr);
}

void TGraphicControl::Paint() {}
