/*
 * Supplies a control's canvas with a device context, either one lent for a paint or one taken from
 * the form's window on demand.
 */
#include "platform/controls/ControlCanvas.h"

#include "platform/controls/Form.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/user/WindowSystem.h"

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetPaintDC(HDC DC) {
  // A DC that CreateHandle took must go back to the window before the lent one replaces it.
  if (FWindowDC != nullptr) FreeHandle();
  SetHandle(DC);
}

void TControlCanvas::CreateHandle() {
  TForm* form = GetParentForm(&FControl);
  if (form == nullptr || !form->HandleAllocated()) return;
  HDC dc = GetDC(form->Handle());
  if (dc == nullptr) return;
  const TPoint offset = form == &FControl ? TPoint{0, 0} : FControl.FormOffset();
  // The origin moves first because the clip below is in logical coordinates: for a control at
  // 10,20 the clip starts at window point 10,20.
  SetViewportOrgEx(dc, offset.X, offset.Y, nullptr);
  IntersectClipRect(dc, 0, 0, FControl.Width(), FControl.Height());
  FWindowDC = dc;
  SetHandle(dc);
}

void TControlCanvas::FreeHandle() {
  SetHandle(nullptr);
  if (FWindowDC == nullptr) return;
  TForm* form = GetParentForm(&FControl);
  HDC dc = FWindowDC;
  FWindowDC = nullptr;
  ReleaseDC(form != nullptr && form->HandleAllocated() ? form->Handle() : nullptr, dc);
}
