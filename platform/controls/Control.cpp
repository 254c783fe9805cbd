/*
 * Implements what visible controls share: position, colour, font, text, mouse input and the
 * published property list. A control here draws through its form's window, so repaint requests
 * climb the parent chain to the form and shift their rectangle into its coordinates. Messages
 * enter through WndProc, often by way of Perform, and are split into overridable methods that in
 * turn run the event handlers. Colour and font follow the parent until they are set directly, and
 * the two parent flags record which case holds.
 */
#include "platform/controls/Control.h"

#include <algorithm>

#include "platform/controls/DrawingTools.h"
#include "platform/controls/Form.h"
#include "platform/controls/WinControl.h"
#include "platform/kernel/ScopeGuards.h"
#include "platform/user/WindowSystem.h"

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  FFont->SetOnChange([this](TObject*) { HandleFontChange(); });
}

TControl::~TControl() {
  // The callback captures this, so it is cut before the object comes apart. Detaching then keeps
  // the parent from holding a pointer to a destroyed child.
  FFont->SetOnChange(nullptr);
  if (FParent != nullptr) FParent->DetachChild(this);
}

TRect TControl::ClientRect() const { return TRect{0, 0, FWidth, FHeight}; }

// Adds the current difference between outer and client size: with a width of 100 and a client
// width of 96, asking for 200 sets 204.
void TControl::SetClientWidth(int Value) { SetWidth(Value + FWidth - ClientWidth()); }

void TControl::SetClientHeight(int Value) { SetHeight(Value + FHeight - ClientHeight()); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  const bool resized = AWidth != FWidth || AHeight != FHeight;
  // Invalidated both before and after the change, so the old place is redrawn as well as the new
  // one. Moving a control of width 50 from 10 to 30 marks 10 to 60, then 30 to 80.
  Invalidate();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Invalidate();
  // Sent only when the size changed, not for a plain move. WndProc passes it to Resized, which
  // reads the current client size rather than the values packed here.
  if (resized) Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(FWidth, FHeight));
}

// alClient fills the parent at once if there is one; after that, the parent's Resized keeps the
// child filling it.
void TControl::SetAlign(TAlign Value) {
  FAlign = Value;
  if (FAlign == alClient && FParent != nullptr)
    SetBounds(0, 0, FParent->ClientWidth(), FParent->ClientHeight());
}

void TControl::Resized() {
  // Only a TWinControl has children to realign. Each SetBounds that changes a child's size sends
  // that child WM_SIZE, so the new size travels down through nested containers.
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    for (int i = 0; i < self->ControlCount(); ++i) {
      TControl* child = self->Controls(i);
      if (child->Align() == alClient) child->SetBounds(0, 0, ClientWidth(), ClientHeight());
    }
  }
}

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  if (!Value) Invalidate();
  FVisible = Value;
  if (Value) Invalidate();
  if (!Value) {
    if (TForm* form = GetParentForm(this)) form->ControlHidden(this);
  }
}

// False for a control with no parent or with a parent that is not showing, so hiding a container
// stops everything inside it from repainting.
bool TControl::Showing() const { return FVisible && FParent != nullptr && FParent->Showing(); }

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (!Value) {
    // Disabling is reported to the form by the same call as hiding.
    if (TForm* form = GetParentForm(this)) form->ControlHidden(this);
  }
  Invalidate();
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  // Refuses a parent that is the control itself or lies inside it. Such a loop would leave the
  // walks up the parent chain, as in GetParentForm, without an end. The test precedes every
  // change, so the exception leaves the control where it was.
  if (AParent != nullptr && (AParent == this || (dynamic_cast<TWinControl*>(this) != nullptr &&
                                                  static_cast<TWinControl*>(this)->ContainsControl(AParent))))
    throw EInvalidOperation("Control cannot have itself as parent");
  // Must come before detaching, because the form to redraw is found through the old parent.
  Invalidate();
  if (FParent != nullptr) FParent->DetachChild(this);
  if (AParent != nullptr) AParent->AttachChild(this);
  // Run after attaching, since both read the new parent. With no parent they do nothing, and the
  // last colour and font stay.
  if (FParentColor) ParentColorChanged();
  if (FParentFont) ParentFontChanged();
  Invalidate();
}

void TControl::SetColor(TColor Value) {
  // Cleared even when the colour is the same: setting it directly means the control no longer
  // follows its parent.
  FParentColor = false;
  if (Value == FColor) return;
  FColor = Value;
  ColorChanged();
}

void TControl::ColorChanged() { Invalidate(); }

void TControl::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
  if (Value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!FParentColor || FParent == nullptr) return;
  // Written straight to the field, because SetColor would clear FParentColor and end the
  // following.
  FColor = FParent->Color();
  ColorChanged();
}

void TControl::SetParentFont(bool Value) {
  if (Value == FParentFont) return;
  FParentFont = Value;
  if (Value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!FParentFont || FParent == nullptr) return;
  {
    // Assign can fire the font's change callback. The flag makes HandleFontChange ignore it;
    // otherwise copying the parent's font would count as a change of the control's own and clear
    // FParentFont. The flag drops at the end of the block, before FontChanged reports the update.
    TRaisedFlag updating(FUpdatingFont);
    FFont->Assign(&FParent->Font());
  }
  FontChanged();
}

// Reached when code alters the font object itself, which makes the font the control's own.
void TControl::HandleFontChange() {
  if (FUpdatingFont) return;
  FParentFont = false;
  FontChanged();
}

void TControl::FontChanged() { Invalidate(); }

void TControl::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  TextChanged();
}

void TControl::TextChanged() { Invalidate(); }

// Stops at the form without adding the form's own position. A button at 10, 5 in a panel at 100,
// 40 gives 110, 45, and the form itself gives 0, 0.
TPoint TControl::FormOffset() const {
  TPoint offset{0, 0};
  for (const TControl* c = this; c != nullptr && dynamic_cast<const TForm*>(c) == nullptr; c = c->FParent) {
    offset.X += c->FLeft;
    offset.Y += c->FTop;
  }
  return offset;
}

void TControl::InvalidateRect(const TRect& Rect) {
  TForm* form = GetParentForm(this);
  // Without a form or a window there is nothing to redraw, so the setters can be used freely
  // before the window exists.
  if (form == nullptr || !form->HandleAllocated()) return;
  const TPoint offset = FormOffset();
  RECT r{Rect.Left + offset.X, Rect.Top + offset.Y, Rect.Right + offset.X, Rect.Bottom + offset.Y};
  ::InvalidateRect(form->Handle(), &r, true);
}

void TControl::Invalidate() { InvalidateRect(ClientRect()); }

void TControl::Update() {
  TForm* form = GetParentForm(this);
  if (form != nullptr && form->HandleAllocated()) UpdateWindow(form->Handle());
}

void TControl::Repaint() {
  if (!Showing()) return;
  TForm* form = GetParentForm(this);
  if (form == nullptr || !form->HandleAllocated()) return;
  form->RepaintControl(this);
}

void TControl::RepaintRect(const TRect& Rect) {
  if (!Showing()) return;
  TForm* form = GetParentForm(this);
  if (form == nullptr || !form->HandleAllocated()) return;
  form->RepaintControl(this, &Rect);
}

void TControl::BringToFront() {
  if (FParent != nullptr) FParent->MoveControl(this, true);
}

void TControl::SendToBack() {
  if (FParent != nullptr) FParent->MoveControl(this, false);
}

// Calls WndProc directly and returns its result, bypassing the message queue.
intptr_t TControl::Perform(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  TMessage message;
  message.Msg = Msg;
  message.WParam = WParam;
  message.LParam = LParam;
  WndProc(message);
  return message.Result;
}

TShiftState MouseShiftState(uintptr_t WParam) {
  TShiftState shift = 0;
  if (WParam & MK_SHIFT) shift |= ssShift;
  if (WParam & MK_CONTROL) shift |= ssCtrl;
  if (WParam & MK_LBUTTON) shift |= ssLeft;
  if (WParam & MK_RBUTTON) shift |= ssRight;
  if (WParam & MK_MBUTTON) shift |= ssMiddle;
  // Alt is not among the WParam flags of a mouse message, so it is read from the key state, where
  // a negative value means the key is down.
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

TShiftState KeyboardShiftState() {
  TShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

void TControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: HandleMouseButton(Message, mbLeft, true, false); break;
    case WM_LBUTTONDBLCLK: HandleMouseButton(Message, mbLeft, true, true); break;
    case WM_LBUTTONUP: HandleMouseButton(Message, mbLeft, false, false); break;
    case WM_RBUTTONDOWN: HandleMouseButton(Message, mbRight, true, false); break;
    case WM_RBUTTONDBLCLK: HandleMouseButton(Message, mbRight, true, true); break;
    case WM_RBUTTONUP: HandleMouseButton(Message, mbRight, false, false); break;
    case WM_MBUTTONDOWN: HandleMouseButton(Message, mbMiddle, true, false); break;
    case WM_MBUTTONDBLCLK: HandleMouseButton(Message, mbMiddle, true, true); break;
    case WM_MBUTTONUP: HandleMouseButton(Message, mbMiddle, false, false); break;
    case WM_MOUSEMOVE:
      MouseMove(MouseShiftState(Message.WParam), GET_X_LPARAM(static_cast<int32_t>(Message.LParam)),
                GET_Y_LPARAM(static_cast<int32_t>(Message.LParam)));
      break;
    case WM_SIZE: Resized(); break;
    default: break;
  }
}

void TControl::HandleMouseButton(TMessage& Message, TMouseButton Button, bool Down, bool DoubleClick) {
  // The macros read signed 16-bit halves, so a position left of or above the control comes out
  // negative, such as 0xFFFD as -3.
  const int x = GET_X_LPARAM(static_cast<int32_t>(Message.LParam));
  const int y = GET_Y_LPARAM(static_cast<int32_t>(Message.LParam));
  TShiftState shift = MouseShiftState(Message.WParam);
  if (Down) {
    // A control that takes no double clicks sees a second press as a press.
    if (DoubleClick && (FControlStyle & csDoubleClicks)) {
      shift |= ssDouble;
      DblClick();
    }
    // Set for a double-click press too. With both styles on, a left double click runs MouseDown,
    // MouseUp, Click, DblClick, MouseDown, MouseUp, Click.
    if (Button == mbLeft && (FControlStyle & csClickEvents)) FClicking = true;
    MouseDown(Button, shift, x, y);
    return;
  }
  // The pending click is copied and cleared before MouseUp runs its handler, so nothing started
  // from that handler finds it still set.
  const bool click = Button == mbLeft && FClicking;
  if (Button == mbLeft) FClicking = false;
  MouseUp(Button, shift, x, y);
  // A release outside the control drops the click. At a width of 75, x 74 still counts and 75 does
  // not.
  if (click && x >= 0 && y >= 0 && x < FWidth && y < FHeight) Click();
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (FOnMouseMove) FOnMouseMove(this, Shift, X, Y);
}

void TControl::Click() {
  if (FOnClick) FOnClick(this);
}

void TControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

TPoint TControl::ClientOrigin() const {
  const TPoint offset = FormOffset();
  TPoint origin = offset;
  if (const TForm* form = GetParentForm(this)) {
    // With a window, the system supplies the true client origin, past any border and caption.
    // Before one exists, the form's Left and Top stand in.
    if (form->HandleAllocated()) {
      POINT p{offset.X, offset.Y};
      ::ClientToScreen(const_cast<TForm*>(form)->Handle(), &p);
      origin = TPoint{p.x, p.y};
    } else {
      origin.X += form->Left();
      origin.Y += form->Top();
    }
  }
  return origin;
}

TPoint TControl::ClientToScreen(TPoint Point) const {
  const TPoint origin = ClientOrigin();
  return TPoint{Point.X + origin.X, Point.Y + origin.Y};
}

TPoint TControl::ScreenToClient(TPoint Point) const {
  const TPoint origin = ClientOrigin();
  return TPoint{Point.X - origin.X, Point.Y - origin.Y};
}

HPALETTE TControl::GetPalette() { return nullptr; }

// A form is its own parent form. The result is null when the chain ends without one, so callers
// must check it.
TForm* GetParentForm(const TControl* Control) {
  const TControl* c = Control;
  while (c != nullptr && dynamic_cast<const TForm*>(c) == nullptr) c = c->Parent();
  return const_cast<TForm*>(static_cast<const TForm*>(dynamic_cast<const TForm*>(c)));
}

namespace {
const TIdentTable AlignIdents = {{"alNone", alNone}, {"alTop", alTop},     {"alBottom", alBottom},
                                 {"alLeft", alLeft}, {"alRight", alRight}, {"alClient", alClient}};
// These are positions within the set, not masks, which is why fsBold can be 0.
const TIdentTable FontStyleIdents = {{"fsBold", 0}, {"fsItalic", 1}, {"fsUnderline", 2}, {"fsStrikeOut", 3}};
constexpr int64_t MinCoordinate = -32768;
constexpr int64_t MaxCoordinate = 32767;
}  // namespace

// Values are applied through the setters, so loading a layout has the same side effects as code:
// repainting, resizing and the clearing of parent flags.
void TControl::DescribeProperties(TPropertyList& L) {
  L.AddInteger("Left", [this] { return FLeft; }, [this](int64_t v) { SetLeft(static_cast<int>(v)); }, 0,
               MinCoordinate, MaxCoordinate)
      .Stored = nullptr;
  L.AddInteger("Top", [this] { return FTop; }, [this](int64_t v) { SetTop(static_cast<int>(v)); }, 0,
               MinCoordinate, MaxCoordinate)
      .Stored = nullptr;
  L.AddInteger("Width", [this] { return FWidth; }, [this](int64_t v) { SetWidth(static_cast<int>(v)); }, 0,
               0, MaxCoordinate)
      .Stored = nullptr;
  L.AddInteger("Height", [this] { return FHeight; }, [this](int64_t v) { SetHeight(static_cast<int>(v)); },
               0, 0, MaxCoordinate)
      .Stored = nullptr;
  L.AddEnum("Align", AlignIdents, [this] { return FAlign; }, [this](int v) { SetAlign(static_cast<TAlign>(v)); },
            alNone);
  L.AddString("Caption", [this] { return FText; }, [this](const std::string& v) { SetText(v); });
  // Tied to FParentColor, so a colour taken from the parent is not recorded as the control's own.
  L.AddColor("Color", [this] { return FColor; }, [this](int32_t v) { SetColor(v); }, clWindow).Stored =
      [this] { return !FParentColor; };
  L.AddBoolean("ParentColor", [this] { return FParentColor; }, [this](bool v) { SetParentColor(v); }, false);
  L.AddColor("Font.Color", [this] { return FontColor(*FFont); }, [this](int32_t v) { SetFontColor(*FFont, v); },
             clWindowText)
      .Stored = [this] { return !FParentFont; };
  // Changing a part of the font fires HandleFontChange, so loading one is enough to stop the
  // control following its parent's font.
  L.AddInteger("Font.Height", [this] { return FFont->Height(); },
               [this](int64_t v) { FFont->SetHeight(static_cast<int>(v)); }, 0, -1000, 1000)
      .Stored = [this] { return !FParentFont; };
  L.AddString("Font.Name", [this] { return FFont->Name(); }, [this](const std::string& v) { FFont->SetName(v); })
      .Stored = [this] { return !FParentFont; };
  L.AddSet("Font.Style", FontStyleIdents, [this] { return FontStyleBits(*FFont); },
           [this](unsigned v) { SetFontStyleBits(*FFont, v); }, 0)
      .Stored = [this] { return !FParentFont; };
  L.AddBoolean("ParentFont", [this] { return FParentFont; }, [this](bool v) { SetParentFont(v); }, true);
  L.AddBoolean("Enabled", [this] { return FEnabled; }, [this](bool v) { SetEnabled(v); }, true);
  L.AddBoolean("Visible", [this] { return FVisible; }, [this](bool v) { SetVisible(v); }, true);
  L.AddEvent("OnClick", [this](const TNotifyEvent& e) { FOnClick = e; });
  L.AddEvent("OnDblClick", [this](const TNotifyEvent& e) { FOnDblClick = e; });
}
