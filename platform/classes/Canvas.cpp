/*
 * Draws on a device context through GDI, selecting the canvas's font, pen and brush only when a
 * call needs them. FState records which of these the context currently holds: a drawing method
 * names its needs to RequiredState, which creates the handle and selects what is missing. A change
 * to a tool runs its callback, which puts a stock object in its place and clears its bit, so the
 * next call that needs it selects it anew. Methods that alter pixels wrap the work in Changing and
 * Changed; queries and MoveTo do not.
 */
#include "platform/classes/Canvas.h"

#include "platform/classes/Exceptions.h"
#include "platform/classes/Graphic.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Text.h"

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  FFont->SetOnChange([this](TObject*) { FontChanged(); });
  FPen->SetOnChange([this](TObject*) { PenChanged(); });
  FBrush->SetOnChange([this](TObject*) { BrushChanged(); });
}

// A derived class that owns the context has to call SetHandle(nullptr) before deleting it, as
// TBitmapCanvas does; FHandle is then null and nothing is left to do here.
TCanvas::~TCanvas() { DeselectHandles(); }

HDC TCanvas::Handle() {
  RequiredState(csHandleValid);
  return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
  if (Value == FHandle) return;
  // Must run before FHandle is replaced, because the stock objects go into the old context. The
  // new state has no tool bits, so the tools are selected afresh.
  DeselectHandles();
  FHandle = Value;
  FState = Value != nullptr ? static_cast<unsigned>(csHandleValid) : 0u;
}

TPoint TCanvas::PenPos() {
  RequiredState(csHandleValid);
  POINT position;
  GetCurrentPositionEx(FHandle, &position);
  return TPoint{position.x, position.y};
}

void TCanvas::FillRect(const TRect& Rect) {
  RequiredState(csHandleValid | csBrushValid);
  Changing();
  const RECT r = ToRECT(Rect);
  ::FillRect(FHandle, &r, FBrush->Handle());
  Changed();
}

void TCanvas::FrameRect(const TRect& Rect) {
  RequiredState(csHandleValid | csBrushValid);
  Changing();
  const RECT r = ToRECT(Rect);
  ::FrameRect(FHandle, &r, FBrush->Handle());
  Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  Changing();
  ::Rectangle(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  Changing();
  ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
  Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  Changing();
  ::Ellipse(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::MoveTo(int X, int Y) {
  RequiredState(csHandleValid);
  MoveToEx(FHandle, X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y) {
  // The brush is needed too, since its colour and style set the background that fills the gaps of
  // a dashed pen.
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  Changing();
  ::LineTo(FHandle, X, Y);
  Changed();
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (Graphic == nullptr || Graphic->Empty()) return;
  StretchDraw(Bounds(X, Y, Graphic->Width(), Graphic->Height()), Graphic);
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (Graphic == nullptr) return;
  RequiredState(csHandleValid | csPenValid | csBrushValid | csFontValid);
  Changing();
  Graphic->Draw(*this, Rect);
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas& Canvas, const TRect& Source) {
  RequiredState(csHandleValid | csBrushValid);
  // Fetched before Changing, so a source canvas that cannot give a context throws before the
  // handler runs.
  HDC source = Canvas.Handle();
  Changing();
  StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), source, Source.Left, Source.Top,
             Source.Width(), Source.Height(), FCopyMode);
  Changed();
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  Changing();
  ::TextOut(FHandle, X, Y, Text.data(), static_cast<int>(Text.size()));
  Changed();
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const std::string& Text) {
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  Changing();
  uint32_t options = ETO_CLIPPED;
  // With a clear brush the text is still clipped to Rect, but the rectangle is not filled behind
  // it.
  if (FBrush->Style() != bsClear) options |= ETO_OPAQUE;
  const RECT r = ToRECT(Rect);
  ExtTextOut(FHandle, X, Y, options, &r, Text.data(), static_cast<uint32_t>(Text.size()), nullptr);
  Changed();
}

TSize TCanvas::TextExtent(const std::string& Text) {
  RequiredState(csHandleValid | csFontValid);
  SIZE size;
  GetTextExtentPoint32(FHandle, Text.data(), static_cast<int>(Text.size()), &size);
  return TSize{size.cx, size.cy};
}

TColor TCanvas::Pixels(int X, int Y) {
  RequiredState(csHandleValid);
  // For a point outside the clipping region GetPixel gives CLR_INVALID, which is passed on as it
  // is.
  return static_cast<TColor>(GetPixel(FHandle, X, Y));
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
  RequiredState(csHandleValid | csPenValid);
  Changing();
  SetPixel(FHandle, X, Y, static_cast<COLORREF>(ColorToRGB(Value)));
  Changed();
}

TRect TCanvas::ClipRect() {
  RequiredState(csHandleValid);
  RECT box;
  GetClipBox(FHandle, &box);
  return FromRECT(box);
}

void TCanvas::Changing() {
  if (FOnChanging) FOnChanging(this);
}

void TCanvas::Changed() {
  if (FOnChange) FOnChange(this);
}

// Asked for handle and brush while only the handle is valid, missing holds just the brush bit and
// only SelectBrush runs. The handle comes first because the tools are selected into it; a
// CreateHandle that leaves FHandle null ends in the exception.
void TCanvas::RequiredState(unsigned State) {
  const unsigned missing = State & ~FState;
  if (missing == 0) return;
  if ((missing & csHandleValid) != 0) {
    CreateHandle();
    if (FHandle == nullptr) throw EInvalidOperation("Canvas does not allow drawing");
  }
  if ((missing & csFontValid) != 0) SelectFont();
  if ((missing & csPenValid) != 0) SelectPen();
  if ((missing & csBrushValid) != 0) SelectBrush();
}

void TCanvas::SelectFont() {
  SelectObject(FHandle, FFont->Handle());
  SetTextColor(FHandle, static_cast<COLORREF>(ColorToRGB(FFont->Color())));
  FState |= csFontValid;
}

void TCanvas::SelectPen() {
  SelectObject(FHandle, FPen->Handle());
  // The pen's mode counts from R2_BLACK, so its values must keep the order of the R2_ codes.
  SetROP2(FHandle, R2_BLACK + FPen->Mode());
  FState |= csPenValid;
}

// The brush's colour is also the background of text, hatches and
// monochrome-to-colour copies; a clear brush leaves the background alone.
void TCanvas::SelectBrush() {
  SelectObject(FHandle, FBrush->Handle());
  SetBkColor(FHandle, static_cast<COLORREF>(ColorToRGB(FBrush->Color())));
  SetBkMode(FHandle, FBrush->Style() == bsClear ? TRANSPARENT : OPAQUE);
  FState |= csBrushValid;
}

// Puts stock objects back, so our own handles can die while the context lives on.
void TCanvas::DeselectHandles() {
  if (FHandle == nullptr) return;
  if ((FState & csFontValid) != 0) SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  if ((FState & csPenValid) != 0) SelectObject(FHandle, GetStockObject(BLACK_PEN));
  if ((FState & csBrushValid) != 0) SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
  // Only the handle bit survives, so later drawing on the same context selects the tools again.
  FState &= csHandleValid;
}

void TCanvas::FontChanged() {
  // A font that is not selected needs no work, as SelectFont will fetch its current handle and
  // colour.
  if ((FState & csFontValid) == 0) return;
  SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  FState &= ~csFontValid;
}

void TCanvas::PenChanged() {
  if ((FState & csPenValid) == 0) return;
  SelectObject(FHandle, GetStockObject(BLACK_PEN));
  FState &= ~csPenValid;
}

void TCanvas::BrushChanged() {
  if ((FState & csBrushValid) == 0) return;
  SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
  FState &= ~csBrushValid;
}
