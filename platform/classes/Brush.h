/*
 * Declares a brush as a colour and a style, from which the GDI handle is made through the base
 * class's CachedHandle.
 */
#pragma once
// TBrush: the fill of shapes and the background of text.
#include "platform/classes/Graphics.h"
#include "platform/classes/GraphicsObject.h"
#include "platform/gdi/GdiTypes.h"

// From bsHorizontal on, the order must match the HS_ hatch constants, because MakeHandle computes
// the hatch by offset.
enum TBrushStyle : uint8_t {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross,
};

class TBrush : public TGraphicsObject {
 public:
  TBrush() = default;
  std::string ClassName() const override { return "TBrush"; }
  void Assign(TPersistent* Source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  HBRUSH Handle() { return static_cast<HBRUSH>(CachedHandle()); }

 protected:
  HGDIOBJ MakeHandle() override;

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};
