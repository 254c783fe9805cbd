#pragma once
// TCustomControl: a windowed control that paints itself on a canvas.
#include <memory>

#include "platform/controls/ControlCanvas.h"
#include "platform/controls/WinControl.h"
#include "platform/gdi/GdiTypes.h"

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  std::string ClassName() const override { return "TCustomControl"; }
  TCanvas& Canvas() { return *FCanvas; }
  void PaintWindow(HDC DC) override;

 protected:
  // Paints the control's own content onto Canvas.
  virtual void Paint();

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};
