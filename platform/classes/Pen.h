/*
 * Describes a pen by colour, width, style and mix mode, and hands out a GDI pen made from the
 * first three.
 */
#pragma once
// TPen: the outline of shapes and lines.
#include "platform/classes/Graphics.h"
#include "platform/classes/GraphicsObject.h"
#include "platform/gdi/GdiTypes.h"

// Keep the order of the PS_ constants: MakeHandle adds the value to PS_SOLID.
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// The binary raster operations in the raster layer's R2_ order, less one.
enum TPenMode : uint8_t {
  pmBlack,
  pmNotMerge,
  pmMaskNotPen,
  pmNotCopy,
  pmMaskPenNot,
  pmNot,
  pmXor,
  pmNotMask,
  pmMask,
  pmNotXor,
  pmNop,
  pmMergeNotPen,
  // 12 here, against 13 for R2_COPYPEN.
  pmCopy,
  pmMergePenNot,
  pmMerge,
  pmWhite,
};

class TPen : public TGraphicsObject {
 public:
  TPen() = default;
  std::string ClassName() const override { return "TPen"; }
  void Assign(TPersistent* Source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode Value);
  // The cast relies on MakeHandle returning a pen.
  HPEN Handle() { return static_cast<HPEN>(CachedHandle()); }

 protected:
  HGDIOBJ MakeHandle() override;

 private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  // Not carried by the handle: drawing code must apply it to the device context itself.
  TPenMode FMode = pmCopy;
};
