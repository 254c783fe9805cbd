#pragma once
// The canvas of a control: during a paint its DC is the paint DC, already
// offset to the control and clipped to it; outside a paint it takes a DC of
// the control's window the same way and gives it back with FreeHandle.
#include "platform/classes/Canvas.h"
#include "platform/gdi/GdiTypes.h"

class TControl;

class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TControl& Control) : FControl(Control) {}
  ~TControlCanvas() override;
  // Lends the canvas a DC for one paint; null takes it back.
  void SetPaintDC(HDC DC);

 protected:
  void CreateHandle() override;
  void FreeHandle() override;

 private:
  TControl& FControl;
  HDC FWindowDC = nullptr;  // taken by CreateHandle outside a paint
};

// Lends Canvas the paint DC for the guard's life, also when the paint throws.
class TLentPaintDC {
 public:
  TLentPaintDC(TControlCanvas& Canvas, HDC DC) : FCanvas(Canvas) { FCanvas.SetPaintDC(DC); }
  ~TLentPaintDC() { FCanvas.SetPaintDC(nullptr); }
  TLentPaintDC(const TLentPaintDC&) = delete;
  TLentPaintDC& operator=(const TLentPaintDC&) = delete;

 private:
  TControlCanvas& FCanvas;
};
