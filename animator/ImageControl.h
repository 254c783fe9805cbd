#pragma once
// TImageControl: a control without a window of its own that shows a graphic
// it does not own. It keeps the paint guard (Drawing), tells the active form
// when the graphic's palette wants realising, and turns every change of what
// it shows into a repaint.
#include <string>

#include "platform/classes/Graphic.h"
#include "platform/controls/GraphicControl.h"

class TImageControl : public TGraphicControl {
 public:
  // Captures the mouse while a button is held, makes click and double-click
  // events, paints its whole area itself; 105 x 105, in the parent's colour.
  explicit TImageControl(TComponent* AOwner);
  std::string ClassName() const override { return "TImageControl"; }

  // True while the control's paint runs.
  bool Drawing() const { return FDrawing; }
  // The graphic shown; set by the descendant, not owned.
  TGraphic* Graphic() const { return FGraphic; }

 protected:
  // Sets Drawing for its life and puts the previous value back, also when
  // the paint fails.
  class TDrawingScope {
   public:
    explicit TDrawingScope(TImageControl& Control) : FControl(Control), FPrevious(Control.FDrawing) {
      FControl.FDrawing = true;
    }
    ~TDrawingScope() { FControl.FDrawing = FPrevious; }
    TDrawingScope(const TDrawingScope&) = delete;
    TDrawingScope& operator=(const TDrawingScope&) = delete;

   private:
    TImageControl& FControl;
    bool FPrevious;
  };

  void SetGraphic(TGraphic* Value) { FGraphic = Value; }
  // Paints the control's content onto its canvas.
  virtual void PaintImage() = 0;
  // What the control shows changed: palette notification, then (outside a
  // paint) an invalidation; inside a paint a notified palette is painted at once.
  void GraphicChanged();
  // Sends the active form WM_QUERYNEWPALETTE when the graphic has a palette:
  // directly during a paint, posted otherwise. True when it sent one.
  bool NotifyPaletteChange();

 private:
  bool FDrawing = false;
  TGraphic* FGraphic = nullptr;
};
