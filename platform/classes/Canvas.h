#pragma once
// TCanvas: a drawing surface over a device context, with the brush, pen and
// font that its operations use. A plain canvas draws on whatever context it
// is given (SetHandle); subclasses supply one on demand by overriding
// CreateHandle (a bitmap's memory context, a control's window context) and
// give it back in FreeHandle.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/classes/Brush.h"
#include "platform/classes/Font.h"
#include "platform/classes/Graphics.h"
#include "platform/classes/Object.h"
#include "platform/classes/Pen.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiTypes.h"

class TGraphic;

// A raster operation for block copies.
using TCopyMode = uint32_t;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmDstInvert = DSTINVERT;
constexpr TCopyMode cmMergeCopy = MERGECOPY;
constexpr TCopyMode cmMergePaint = MERGEPAINT;
constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
constexpr TCopyMode cmPatCopy = PATCOPY;
constexpr TCopyMode cmPatInvert = PATINVERT;
constexpr TCopyMode cmPatPaint = PATPAINT;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcErase = SRCERASE;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmWhiteness = WHITENESS;

class TCanvas : public TPersistent {
 public:
  TCanvas();
  // Subclasses give their context back in their own destructor: FreeHandle
  // is virtual and cannot reach them from here.
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  std::string ClassName() const override { return "TCanvas"; }

  // The device context, asking CreateHandle for one when there is none;
  // "Canvas does not allow drawing" when none can be had.
  HDC Handle();
  // Lends the canvas a context it does not own (null takes it back); the
  // brush, pen and font are selected into it when first needed.
  void SetHandle(HDC Value);
  bool HandleAllocated() const { return FHandle != nullptr; }

  TBrush& Brush() { return *FBrush; }
  TPen& Pen() { return *FPen; }
  TFont& Font() { return *FFont; }
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
  TPoint PenPos();
  void SetPenPos(TPoint Value) { MoveTo(Value.X, Value.Y); }

  void FillRect(const TRect& Rect);
  void FrameRect(const TRect& Rect);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& Rect) { Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  // Draws Graphic at its own size with its top-left corner at (X, Y).
  void Draw(int X, int Y, TGraphic* Graphic);
  // Draws Graphic scaled to Rect.
  void StretchDraw(const TRect& Rect, TGraphic* Graphic);
  // Stretches Source's Src rectangle onto Dest of this canvas with CopyMode.
  void CopyRect(const TRect& Dest, TCanvas& Canvas, const TRect& Source);

  void TextOut(int X, int Y, const std::string& Text);
  // Text at (X, Y), clipped to Rect, whose background the brush fills
  // unless the brush is clear.
  void TextRect(const TRect& Rect, int X, int Y, const std::string& Text);
  TSize TextExtent(const std::string& Text);
  int TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
  int TextHeight(const std::string& Text) { return TextExtent(Text).cy; }

  TColor Pixels(int X, int Y);
  void SetPixels(int X, int Y, TColor Value);
  // What can be drawn, in logical coordinates.
  TRect ClipRect();

  // One thread only: nothing to lock.
  void Lock() {}
  void Unlock() {}

  // Fired after every drawing operation (a bitmap learns of drawing on its
  // canvas this way); OnChanging before it.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

 protected:
  // Supplies a context through SetHandle; a plain canvas has none to offer.
  virtual void CreateHandle() {}
  // Gives the context back; the default deselects our objects and forgets it.
  virtual void FreeHandle() { SetHandle(nullptr); }
  virtual void Changing();
  virtual void Changed();

 private:
  enum TCanvasState : unsigned { csHandleValid = 1, csFontValid = 2, csPenValid = 4, csBrushValid = 8 };
  // Makes sure the context exists and holds the objects named by State.
  void RequiredState(unsigned State);
  void SelectFont();
  void SelectPen();
  void SelectBrush();
  void DeselectHandles();
  void FontChanged();
  void PenChanged();
  void BrushChanged();

  HDC FHandle = nullptr;
  unsigned FState = 0;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  TCopyMode FCopyMode = cmSrcCopy;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
};
