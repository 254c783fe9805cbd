#pragma once
// TGraphicControl: a control without a window of its own. Its parent paints
// it on the parent's surface, in stacking order, by sending it WM_PAINT with a
// DC already offset to the control and clipped to it.
#include <memory>

#include "platform/controls/Control.h"
#include "platform/controls/ControlCanvas.h"

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  std::string ClassName() const override { return "TGraphicControl"; }
  TCanvas& Canvas() { return *FCanvas; }
  void WndProc(TMessage& Message) override;

 protected:
  // Paints the control onto Canvas.
  virtual void Paint();

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};
