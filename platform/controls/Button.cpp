/*
 * Turns mouse and keyboard input into one pressed look and one Click. For the mouse, the methods
 * here only track the look, while TControl decides whether a release counts as a click; for the
 * keyboard, Space and Enter call Click directly. FMouseDown and FSpaceDown remember which input
 * began the press, and SetPressed repaints when the look changes.
 */
#include "platform/controls/Button.h"

#include "platform/controls/DrawingTools.h"
#include "platform/controls/Form.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Text.h"
#include "platform/user/WindowSystem.h"

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner) {
  // Without csDoubleClicks a fast second press arrives as an ordinary press, so rapid clicking
  // yields one click for each release.
  SetControlStyle((ControlStyle() | csCaptureMouse | csClickEvents | csSetCaption) & ~csDoubleClicks);
  SetColor(clBtnFace);
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
}

void TButton::Click() {
  // The form's result is set before the inherited Click, so an OnClick handler runs with it in
  // place and can still overrule it.
  if (FModalResult != mrNone) {
    if (TForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  }
  TCustomControl::Click();
}

void TButton::SetPressed(bool Value) {
  if (Value == FPressed) return;
  FPressed = Value;
  Invalidate();
}

void TButton::Paint() {
  HDC dc = Canvas().Handle();
  RECT r{0, 0, Width(), Height()};
  // The classic push button: a black outline, thicker for the default
  // button or the focused one, around a raised silver face.
  const bool emphasised = Focused() || FDefault;
  Frame3D(dc, r, clBlack, clBlack);
  if (emphasised) Frame3D(dc, r, clBlack, clBlack);
  DrawButtonFace(dc, r, FPressed);
  RECT text = r;
  if (FPressed) ShiftRect(text, 1, 1);
  const TColor color = Enabled() ? FontColor(Font()) : clGrayText;
  TFont font;
  font.Assign(&Font());
  font.SetColor(color);
  DrawTextIn(dc, font, Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (Focused()) {
    SIZE extent = MeasureText(dc, Font(), Caption());
    const int cx = (text.left + text.right) / 2;
    const int cy = (text.top + text.bottom) / 2;
    // Centres the focus box on the text with a margin of 2 across and 1 down. An odd pixel goes
    // right or below: with cx 37 and a text width of 31 the box runs from 20 to 55.
    RECT focus{cx - extent.cx / 2 - 2, cy - extent.cy / 2 - 1, cx + (extent.cx + 1) / 2 + 2,
               cy + (extent.cy + 1) / 2 + 1};
    IntersectRectInPlace(focus, r);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &focus);
  }
}

bool TButton::WantsKey(uint16_t Key) const { return Key == VK_SPACE || Key == VK_RETURN; }

void TButton::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // Key is passed by reference and tested after the inherited call, so a change made there decides
  // what the button does. Space only arms the button here; the click waits for KeyUp.
  if (Key == VK_SPACE) {
    FSpaceDown = true;
    SetPressed(true);
  } else if (Key == VK_RETURN) {
    Click();
  }
}

void TButton::KeyUp(uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyUp(Key, Shift);
  // A Space release counts only if its press began here, not when the focus arrived with the key
  // already held.
  if (Key == VK_SPACE && FSpaceDown) {
    FSpaceDown = false;
    SetPressed(false);
    Click();
  }
}

void TButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FMouseDown = true;
  SetPressed(true);
}

void TButton::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // Dragging out lifts the button and dragging back pushes it in again, but only while a press
  // that began here lasts.
  if (FMouseDown) SetPressed(X >= 0 && Y >= 0 && X < Width() && Y < Height());
}

void TButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    // The look is reset before the inherited call, so the button is already up when mouse handlers
    // and the later Click run.
    FMouseDown = false;
    SetPressed(false);
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TButton::DoEnter() { TCustomControl::DoEnter(); }

void TButton::DoExit() {
  // Losing the focus cancels a pending Space click; a mouse press still under way keeps its
  // pushed-in look.
  FSpaceDown = false;
  SetPressed(FMouseDown);
  TCustomControl::DoExit();
}

void TButton::DescribeProperties(TPropertyList& L) {
  TCustomControl::DescribeProperties(L);
  L.AddBoolean("Default", [this] { return FDefault; }, [this](bool v) { FDefault = v; }, false);
  L.AddBoolean("Cancel", [this] { return FCancel; }, [this](bool v) { FCancel = v; }, false);
  L.AddInteger("ModalResult", [this] { return FModalResult; },
               [this](int64_t v) { FModalResult = static_cast<int>(v); }, 0, 0, 100);
  L.AddBoolean("TabStop", [this] { return TabStop(); }, [this](bool v) { SetTabStop(v); }, true);
}
