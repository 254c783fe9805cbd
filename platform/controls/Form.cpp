/*
 * Runs a top-level window: it creates and shows the native window on demand, feeds each message
 * through WindowProc, and passes mouse and key input on to child controls that have no message
 * route of their own here. FHandle, FWindowShown and FActive track the native side, while the
 * stored visible flag tracks what the program asked for; the two can differ while handlers run.
 * FActiveControl and FCaptureControl decide where keys and mouse messages go. Because handlers may
 * hide, destroy or refocus in the middle of an operation, state is usually updated before they are
 * called and checked again afterwards.
 */
#include "platform/controls/Form.h"

#include <algorithm>

#include "platform/controls/Application.h"
#include "platform/controls/Button.h"
#include "platform/controls/DrawingTools.h"
#include "platform/controls/ExceptionReport.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/kernel/ScopeGuards.h"
#include "platform/user/WindowSystem.h"

// StoreVisible sets the flag without going through SetVisible, so construction runs no show or
// hide handler. No window exists yet; SetBounds only stores the size.
TForm::TForm(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(*this)) {
  StoreVisible(false);
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
}

// Neither OnHide nor OnDestroy fires from here. BeforeDestruction has to run earlier, since by now
// the derived part of the object is already gone.
TForm::~TForm() {
  if (Application != nullptr) Application->RemoveForm(this);
  DestroyHandle();
}

void TForm::BeforeDestruction() {
  if (FDestroyPrepared) return;
  RunReported([this] {
    if (Visible()) Hide();
  });
  // Set between the two steps: the hide above still reports true to FormHidden, and a second call
  // made from OnDestroy returns at once instead of firing the event again.
  FDestroyPrepared = true;
  RunReported([this] {
    if (FOnDestroy) FOnDestroy(this);
  });
}

void TForm::DoCreate() {
  RunReported([this] {
    if (FOnCreate) FOnCreate(this);
  });
}

// A borderless form returns before the icons are looked at, and a dialog takes only the system
// menu from them. The defaults, bsSizeable with all three icons, give caption, thick frame, system
// menu, minimize and maximize box.
uint32_t TForm::WindowStyle() const {
  uint32_t style = 0;
  switch (FBorderStyle) {
    case bsNone: return WS_POPUP;
    case bsSingle: style = WS_CAPTION | WS_BORDER; break;
    case bsSizeable: style = WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: style = WS_CAPTION | WS_DLGFRAME; break;
  }
  if (FBorderIcons & (1u << biSystemMenu)) style |= WS_SYSMENU;
  if (FBorderStyle != bsDialog) {
    if (FBorderIcons & (1u << biMinimize)) style |= WS_MINIMIZEBOX;
    if (FBorderIcons & (1u << biMaximize)) style |= WS_MAXIMIZEBOX;
  }
  return style;
}

uint32_t TForm::WindowExStyle() const {
  uint32_t exStyle = FFormStyle == fsStayOnTop ? WS_EX_TOPMOST : 0;
  if (FBorderStyle == bsDialog) exStyle |= WS_EX_DLGMODALFRAME;
  return exStyle;
}

// The window is made on first use, so merely asking for the handle can create it. Code that only
// wants to know whether one exists must test FHandle.
HWND TForm::Handle() {
  if (FHandle == nullptr) CreateHandle();
  return FHandle;
}

void TForm::CreateHandle() {
  TCreateParams params;
  params.Caption = Caption();
  params.Style = WindowStyle();
  params.ExStyle = WindowExStyle();
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  // The procedure holds a plain pointer to this form, which is why DestroyHandle replaces it
  // before the window goes.
  params.Proc = [this](TMsg& Msg) { return WindowProc(Msg); };
  params.Owner = this;
  params.DoubleClicks = true;
  params.HostWindow = FHostWindow;
  FHandle = CreateWindow(params);
  // A hosted form does not choose its own bounds, so it reads the real ones back at once.
  // WindowResized ignores the message, hence the empty one.
  if (FHostWindow != 0) {
    TMsg placed{};
    WindowResized(placed);
  }
}

void TForm::DestroyHandle() {
  if (FHandle == nullptr) return;
  // The fields are cleared before the window is destroyed, so code reached meanwhile sees a form
  // without a window and a nested call returns at the top.
  HWND handle = FHandle;
  FHandle = nullptr;
  FWindowShown = false;
  FActive = false;
  // Whatever the window system still sends while the window goes must not
  // reach a form that is half gone.
  SetWindowProc(handle, [](TMsg& Msg) { return DefWindowProc(Msg); });
  DestroyWindow(handle);
}

// The styles are handed over only when a window is created, so changing one needs a new window.
// Without a window there is nothing to do, as CreateHandle reads the fields later. The shown flag
// is saved first because DestroyHandle clears it; for the same reason ShowWindowNow treats this as
// a first showing and centres a poScreenCenter form again.
void TForm::RecreateHandle() {
  if (FHandle == nullptr) return;
  const bool shown = FWindowShown;
  DestroyHandle();
  CreateHandle();
  if (shown) ShowWindowNow();
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  RecreateHandle();
}

void TForm::SetBorderIcons(TBorderIcons Value) {
  if (Value == FBorderIcons) return;
  FBorderIcons = Value;
  RecreateHandle();
}

void TForm::SetFormStyle(TFormStyle Value) {
  if (Value == FFormStyle) return;
  FFormStyle = Value;
  RecreateHandle();
}

void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // While FSyncingBounds is set the bounds came from the window system, and moving the window
  // would only send them back to it.
  if (FHandle != nullptr && !FSyncingBounds) MoveWindow(FHandle, Left(), Top(), Width(), Height(), true);
}

void TForm::TextChanged() {
  if (FHandle != nullptr) SetWindowText(FHandle, Caption());
}

// False while OnShow runs for a first showing: the visible flag is already set then, but the
// window is not up yet.
bool TForm::Showing() const { return Visible() && FWindowShown; }

// On a form that is already visible SetVisible returns at once, and raising the window is all that
// happens.
void TForm::Show() {
  SetVisible(true);
  if (FHandle != nullptr) BringWindowToTop(FHandle);
}

void TForm::SetVisible(bool Value) {
  if (Value == Visible()) return;
  // Stored before the handlers run, so OnShow and OnHide see the new value, and setting the same
  // value inside them does nothing.
  StoreVisible(Value);
  if (Value) {
    // OnShow runs before the window appears; an exception in it is reported
    // and the form is shown all the same.
    FShowing = true;
    RunReported([this] { DoShow(); });
    FShowing = false;
    // OnShow may have hidden the form again, in which case the window must not appear.
    if (Visible()) ShowWindowNow();
  } else {
    RunReported([this] { DoHide(); });
    HideWindowNow();
  }
}

void TForm::SetWindowState(TWindowState Value) {
  if (Value == FWindowState) return;
  FWindowState = Value;
  // Takes effect at once inside OnShow or when the window is up; otherwise the value waits for the
  // next ShowWindowNow. After a change inside OnShow, the closing ShowWindowNow in SetVisible
  // finds the window already in that state and returns.
  if (Visible() && (FShowing || FWindowShown)) ShowWindowNow();
}

// On a 1920 by 1080 screen a 320 by 240 form goes to (800, 420). A form larger than the screen
// gets a negative position, so it overhangs equally on both sides.
void TForm::PlaceOnScreen() {
  if (FPosition != poScreenCenter || FWindowState == wsMaximized) return;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  SetBounds((screenWidth - Width()) / 2, (screenHeight - Height()) / 2, Width(), Height());
}

void TForm::ShowWindowNow() {
  const bool maximized = FWindowState == wsMaximized;
  // Repeated calls are harmless: only a hidden window or a change into or out of the maximized
  // state gets past this line.
  if (FWindowShown && maximized == FShownMaximized) return;
  if (!FWindowShown) PlaceOnScreen();
  HWND handle = Handle();
  // Both flags are set before ShowWindow, because messages handled during that call can lead back
  // here and must find the window counted as shown.
  FWindowShown = true;
  FShownMaximized = maximized;
  ShowWindow(handle, maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  // Handlers run by the call above may have destroyed or recreated the window. The local handle is
  // then stale and must not be raised or focused.
  if (FHandle != handle) return;
  BringWindowToTop(handle);
  if (GetActiveWindow() != handle) SetActiveWindow(handle);
  ::SetFocus(handle);
}

void TForm::HideWindowNow() {
  // Done even when no window is shown, so a hidden form never keeps a capture target.
  ReleaseMouseCapture();
  if (FHandle == nullptr || !FWindowShown) {
    FWindowShown = false;
    return;
  }
  FWindowShown = false;
  ShowWindow(FHandle, SW_HIDE);
  FActive = false;
  // Comes last, when the form no longer counts as shown or active. The second argument turns false
  // once BeforeDestruction has got past its own hide.
  if (Application != nullptr) Application->FormHidden(this, !FDestroyPrepared);
}

// The modal case is tested first, so even a main form running modally only ends its modal loop.
// Setting the result is enough, since ShowModal does the hiding when its loop stops.
void TForm::Close() {
  if (FModal) {
    FModalResult = mrCancel;
    return;
  }
  if (Application != nullptr && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  Hide();
}

int TForm::ShowModal() {
  if (Visible() || FModal) throw EInvalidOperation("Cannot make a visible window modal");
  FModalResult = mrNone;
  FModal = true;
  // The scope is set up before ModalStart, so FModal is reset and ModalEnd is called however the
  // function is left, an exception included. On the normal path that happens after Hide.
  struct TModalScope {
    TForm& Form;
    ~TModalScope() {
      Form.FModal = false;
      if (Application != nullptr) Application->ModalEnd(Form);
    }
  } scope{*this};
  // A capture held elsewhere (a button still pressed) would take the box's
  // pointer input.
  if (GetCapture() != nullptr) ReleaseCapture();
  if (Application != nullptr) Application->ModalStart(*this);
  Show();
  if (Application != nullptr) Application->ModalBegin(*this);
  // The result is set from outside the loop, by a handler run in DispatchMessage or already by
  // OnShow; in the latter case no message is read at all.
  while (FModalResult == mrNone) {
    if (Application == nullptr || Application->Terminated()) {
      FModalResult = mrCancel;
      break;
    }
    TMsg msg;
    // A false return means the quit message, which this loop has now taken from the queue.
    // Terminate tells the application, so that the loop outside this one can end too.
    if (!GetMessage(&msg)) {
      Application->Terminate();
      FModalResult = mrCancel;
      break;
    }
    // Messages that are not dispatchable are dropped, not kept for later. Reporting around each
    // dispatch lets the modal loop survive an exception in a handler.
    if (Application->Dispatchable(msg)) RunReported([&] { DispatchMessage(&msg); });
  }
  Hide();
  return FModalResult;
}

void TForm::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TForm::DoHide() {
  if (FOnHide) FOnHide(this);
}

void TForm::Activate() {
  if (FOnActivate) FOnActivate(this);
}

void TForm::Deactivate() {
  if (FOnDeactivate) FOnDeactivate(this);
}

// Losing activation only clears the flag. On gaining it, a form without a focused control first
// picks one, so the focus is settled before FormActivated is told. A hidden form ignores
// activation.
void TForm::ActivateByWindow(bool Active) {
  if (!Active) {
    FActive = false;
    return;
  }
  if (!Visible()) return;
  FActive = true;
  if (FActiveControl == nullptr) SelectFirstControl();
  if (Application != nullptr) Application->FormActivated(this);
}

void TForm::SelectFirstControl() {
  if (TWinControl* first = FindNextControl(nullptr, true, true)) SetActiveControl(first);
}

void TForm::SetActiveControl(TWinControl* Control) {
  if (Control == FActiveControl) return;
  // Null is allowed and takes the focus away. The form itself is refused, since keys reach it
  // anyway when no control is active.
  if (Control != nullptr && (Control == this || GetParentForm(Control) != this || !Control->CanFocus()))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  TWinControl* old = FActiveControl;
  // Changed before the messages go out, so both controls' handlers see the new focus.
  FActiveControl = Control;
  if (old != nullptr) old->Perform(WM_KILLFOCUS, 0, 0);
  // The handler for the lost focus may move it again. If A gives way to B and A's handler picks C,
  // the nested call has already told B and C, and B must not get a late WM_SETFOCUS.
  if (Control != nullptr && FActiveControl == Control) Control->Perform(WM_SETFOCUS, 0, 0);
}

void TForm::ControlHidden(TControl* Control) {
  // Walks up from the remembered control, so hiding a panel also covers a focused control deep
  // inside it. The parent links must therefore still be intact when this is called. A null start
  // gives false.
  auto within = [Control](const TControl* c) {
    for (; c != nullptr; c = c->Parent())
      if (c == Control) return true;
    return false;
  };
  if (within(FCaptureControl)) ReleaseMouseCapture();
  // The focus is dropped without a WM_KILLFOCUS to the control.
  if (within(FActiveControl)) FActiveControl = nullptr;
}

void TForm::ReleaseMouseCapture() {
  if (FCaptureControl == nullptr) return;
  // Cleared first, so a WM_CAPTURECHANGED caused by ReleaseCapture finds nothing left to forget.
  // The capture is given up only if this window holds it; another window's stays untouched.
  FCaptureControl = nullptr;
  if (FHandle != nullptr && GetCapture() == FHandle) ReleaseCapture();
}

int32_t TForm::WindowProc(TMsg& Msg) {
  // Remains 0 when a handler throws, because RunReported swallows the exception before a result is
  // assigned.
  int32_t result = 0;
  RunReported([&] {
    switch (Msg.message) {
      case WM_PAINT: PaintNow(); break;
      // Tells the window system that the background is done, so it does not erase before WM_PAINT
      // and cause flicker.
      case WM_ERASEBKGND: result = 1; break;
      case WM_ACTIVATE: ActivateByWindow(LOWORD(Msg.wParam) != WA_INACTIVE); break;
      case WM_CLOSE: Close(); break;
      case WM_SIZE:
      case WM_MOVE: WindowResized(Msg); break;
      case WM_QUERYNEWPALETTE: result = 0; break;
      // The capture is already gone, so only the target is forgotten; releasing here could take it
      // from the new holder.
      case WM_CAPTURECHANGED: FCaptureControl = nullptr; break;
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
      case WM_MBUTTONDBLCLK: RouteMouse(Msg); break;
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP:
      case WM_CHAR: RouteKey(Msg); break;
      default: result = DefWindowProc(Msg); break;
    }
  });
  return result;
}

// Both WM_SIZE and WM_MOVE end here, and the message's own numbers are not used. Position comes
// from the window rectangle, size from the client rectangle. The base SetBounds is called
// directly, because the form's own would move the window again.
void TForm::WindowResized(TMsg&) {
  if (FHandle == nullptr) return;
  RECT window{};
  RECT client{};
  GetWindowRect(FHandle, &window);
  GetClientRect(FHandle, &client);
  TRaisedFlag syncing(FSyncingBounds);
  TWinControl::SetBounds(window.left, window.top, client.right - client.left, client.bottom - client.top);
}

void TForm::PaintNow() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(FHandle, &paint);
  // EndPaint must follow BeginPaint even when painting throws, or the area stays invalid and
  // WM_PAINT keeps coming. The handle is copied so that both calls use the same window.
  struct TEndPaint {
    HWND Handle;
    PAINTSTRUCT& Paint;
    ~TEndPaint() { EndPaint(Handle, &Paint); }
  } endPaint{FHandle, paint};
  if (dc != nullptr) PaintHandler(dc);
}

void TForm::PaintWindow(HDC DC) {
  const TLentPaintDC Lent(*FCanvas, DC);
  TWinControl::PaintWindow(DC);
}

void TForm::RepaintControl(TControl* Control, const TRect* Area) {
  TWinControl* parent = Control->Parent();
  // Only an opaque graphic control covers everything behind it. Any other control needs its
  // background painted first, which takes the slower route through invalidation.
  const bool opaqueGraphic = dynamic_cast<TWinControl*>(Control) == nullptr && parent != nullptr &&
                             (Control->ControlStyle() & csOpaque);
  const TRect client = Control->ClientRect();
  // The requested area is cut to the client area: (90, -5, 120, 10) in a control of 100 by 20
  // becomes (90, 0, 100, 10). If nothing remains, the next line returns before a window is
  // created.
  const TRect area = Area == nullptr ? client
                                     : TRect{std::max(Area->Left, client.Left), std::max(Area->Top, client.Top),
                                             std::min(Area->Right, client.Right), std::min(Area->Bottom, client.Bottom)};
  if (area.Right <= area.Left || area.Bottom <= area.Top) return;
  const TPoint offset = Control->FormOffset();
  const RECT within{area.Left + offset.X, area.Top + offset.Y, area.Right + offset.X, area.Bottom + offset.Y};
  HWND handle = Handle();
  if (!opaqueGraphic) {
    if (Area == nullptr) {
      Control->Invalidate();
    } else {
      ::InvalidateRect(handle, &within, true);
    }
    // Forces the paint now instead of when the message queue runs empty.
    UpdateWindow(handle);
    return;
  }
  // Only that part of the form, so only that is sent to the screen.
  HDC dc = GetDCWithin(handle, within);
  if (dc == nullptr) return;
  struct TRelease {
    HWND Handle;
    HDC DC;
    ~TRelease() { ReleaseDC(Handle, DC); }
  } release{handle, dc};
  // Declared after the release guard and so destroyed before it: the state is restored while the
  // DC is still held.
  TSavedDC state(dc);
  // Clip to every ancestor's client area, then to the control, leaving out the
  // windowed siblings that lie above the parent's surface.
  std::vector<const TControl*> chain;
  // Collected from the parent outwards, then walked backwards, so clipping goes from the outermost
  // ancestor in. Each step moves the origin to that ancestor: with a panel at (10, 20) and the
  // control at (5, 6) on it, drawing starts at form point (15, 26).
  for (const TControl* c = parent; c != nullptr && c != this; c = c->Parent()) chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    OffsetViewportOrgEx(dc, (*it)->Left(), (*it)->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, (*it)->Width(), (*it)->Height());
  }
  IntersectClipRect(dc, Control->Left(), Control->Top(), Control->Left() + Control->Width(),
                    Control->Top() + Control->Height());
  // The origin is now the parent's, the same one that sibling positions are measured from.
  for (int i = 0; i < parent->ControlCount(); ++i) {
    const TControl* sibling = parent->Controls(i);
    if (dynamic_cast<const TWinControl*>(sibling) != nullptr && sibling->Visible())
      ExcludeClipRect(dc, sibling->Left(), sibling->Top(), sibling->Left() + sibling->Width(),
                      sibling->Top() + sibling->Height());
  }
  parent->PaintControls(dc, Control);
}

// Goes down one container at a time, making the point relative to each child. Form point (50, 40)
// over a panel at (30, 10) becomes (20, 30), and over a button at (15, 25) on it (5, 5). It ends
// at a control that cannot contain others or where no child is hit; the form itself is the
// fallback, so the result is never null.
TControl* TForm::MouseTarget(TPoint FormPoint) {
  TControl* target = this;
  TPoint local = FormPoint;
  for (;;) {
    auto* container = dynamic_cast<TWinControl*>(target);
    if (container == nullptr) break;
    TControl* child = container->ControlAtPos(local, false);
    if (child == nullptr) break;
    local.X -= child->Left();
    local.Y -= child->Top();
    target = child;
  }
  return target;
}

namespace {
// A double click counts as a press, since the window system sends it in place of the second
// button-down message.
bool IsButtonDown(uint32_t Message) {
  return Message == WM_LBUTTONDOWN || Message == WM_RBUTTONDOWN || Message == WM_MBUTTONDOWN ||
         Message == WM_LBUTTONDBLCLK || Message == WM_RBUTTONDBLCLK || Message == WM_MBUTTONDBLCLK;
}
bool IsButtonUp(uint32_t Message) {
  return Message == WM_LBUTTONUP || Message == WM_RBUTTONUP || Message == WM_MBUTTONUP;
}
}  // namespace

void TForm::RouteMouse(TMsg& Msg) {
  // The macros keep the sign, which matters because a captured pointer can lie left of or above
  // the window.
  const TPoint point{GET_X_LPARAM(Msg.lParam), GET_Y_LPARAM(Msg.lParam)};
  // A captured control keeps receiving messages wherever the pointer is, so a drag may leave it.
  TControl* target = FCaptureControl != nullptr ? FCaptureControl : MouseTarget(point);
  if (IsButtonDown(Msg.message)) {
    // The focus goes to the nearest control from the target upwards that is a tab stop and can
    // take it. If there is none, it stays where it was.
    for (TControl* c = target; c != nullptr && c != this; c = c->Parent()) {
      auto* windowed = dynamic_cast<TWinControl*>(c);
      if (windowed != nullptr && windowed->TabStop() && windowed->CanFocus()) {
        SetActiveControl(windowed);
        break;
      }
    }
    // A second button pressed during a capture does not change the target.
    if (FCaptureControl == nullptr && (target->ControlStyle() & csCaptureMouse)) {
      FCaptureControl = target;
      SetCapture(FHandle);
    }
  }
  // The last button up ends the capture before the control sees it: a click
  // handler that opens a modal box must leave the pointer to that box.
  if (IsButtonUp(Msg.message) && (Msg.wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0)
    ReleaseMouseCapture();
  // The target was chosen before the capture ended, so it still gets its button-up. Form point
  // (120, 80) reaches a control at offset (100, 50) as (20, 30).
  const TPoint offset = target == this ? TPoint{0, 0} : target->FormOffset();
  target->Perform(Msg.message, Msg.wParam, MAKELPARAM(point.X - offset.X, point.Y - offset.Y));
}

// Searches depth first in control order. Found is both result and stop signal, so it must be null
// on entry and the first match wins. Hidden containers are skipped with everything inside them.
void TForm::FindButtons(const TWinControl& Container, bool Default, TWinControl*& Found) const {
  for (int i = 0; i < Container.ControlCount() && Found == nullptr; ++i) {
    TControl* child = Container.Controls(i);
    if (auto* button = dynamic_cast<TButton*>(child)) {
      if ((Default ? button->Default() : button->Cancel()) && button->CanFocus()) Found = button;
    } else if (auto* windowed = dynamic_cast<TWinControl*>(child)) {
      if (windowed->Visible()) FindButtons(*windowed, Default, Found);
    }
  }
}

// True means the key is used up. Tab with Ctrl or Alt is left to the control, and so are Enter and
// Escape when no usable default or cancel button exists.
bool TForm::NavigationKey(uint16_t Key) {
  const TShiftState shift = KeyboardShiftState();
  if (Key == VK_TAB && !(shift & (ssCtrl | ssAlt))) {
    SelectNext(FActiveControl, !(shift & ssShift), true);
    return true;
  }
  if (Key == VK_RETURN || Key == VK_ESCAPE) {
    TWinControl* button = nullptr;
    FindButtons(*this, Key == VK_RETURN, button);
    if (button == nullptr) return false;
    button->Click();
    return true;
  }
  return false;
}

void TForm::RouteKey(TMsg& Msg) {
  TWinControl* target = FActiveControl != nullptr ? FActiveControl : this;
  const bool down = Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN;
  if (FKeyPreview && target != this) {
    // The form sees the key before the focused control. Setting it to 0 swallows it, and a
    // key-down changed to another key is passed on as that key.
    if (down) {
      uint16_t key = static_cast<uint16_t>(Msg.wParam);
      KeyDown(key, KeyboardShiftState());
      if (key == 0) return;
      Msg.wParam = key;
    } else if (Msg.message == WM_CHAR) {
      char key = static_cast<char>(Msg.wParam);
      KeyPress(key);
      if (key == 0) return;
    }
  }
  if (down) {
    // Read again because the preview may have replaced it. A control that wants the key, such as
    // Enter for its own use, gets it ahead of navigation.
    const uint16_t key = static_cast<uint16_t>(Msg.wParam);
    const bool wanted = target != this && target->WantsKey(key);
    if (!wanted && NavigationKey(key)) return;
  }
  // The control may have gone during the key's handling above.
  if (target != this && FActiveControl != target) return;
  target->Perform(Msg.message, Msg.wParam, Msg.lParam);
}

namespace {
const TIdentTable WindowStateIdents = {{"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}};
const TIdentTable BorderStyleIdents = {{"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsSizeable", bsSizeable},
                                       {"bsDialog", bsDialog}};
const TIdentTable BorderIconIdents = {{"biSystemMenu", biSystemMenu}, {"biMinimize", biMinimize},
                                      {"biMaximize", biMaximize}};
const TIdentTable FormStyleIdents = {{"fsNormal", fsNormal}, {"fsStayOnTop", fsStayOnTop}};
const TIdentTable PositionIdents = {{"poDesigned", poDesigned}, {"poDefault", poDefault},
                                    {"poScreenCenter", poScreenCenter}};
}  // namespace

// The same list serves loading and saving. Events have only a setter here; their names are kept in
// FHandlers, because a callable cannot be turned back into text.
void TForm::DescribeProperties(TPropertyList& L) {
  TWinControl::DescribeProperties(L);
  L.AddInteger("ClientWidth", [this] { return ClientWidth(); },
               [this](int64_t v) { SetClientWidth(static_cast<int>(v)); }, 0, 0, 32767);
  L.AddInteger("ClientHeight", [this] { return ClientHeight(); },
               [this](int64_t v) { SetClientHeight(static_cast<int>(v)); }, 0, 0, 32767);
  L.AddEnum("BorderStyle", BorderStyleIdents, [this] { return FBorderStyle; },
            [this](int v) { SetBorderStyle(static_cast<TFormBorderStyle>(v)); }, bsSizeable);
  L.AddSet("BorderIcons", BorderIconIdents, [this] { return FBorderIcons; },
           [this](unsigned v) { SetBorderIcons(v); }, 7);
  L.AddEnum("FormStyle", FormStyleIdents, [this] { return FFormStyle; },
            [this](int v) { SetFormStyle(static_cast<TFormStyle>(v)); }, fsNormal);
  L.AddEnum("Position", PositionIdents, [this] { return FPosition; },
            [this](int v) { SetPosition(static_cast<TPosition>(v)); }, poDesigned);
  L.AddEnum("WindowState", WindowStateIdents, [this] { return FWindowState; },
            [this](int v) { SetWindowState(static_cast<TWindowState>(v)); }, wsNormal);
  L.AddBoolean("KeyPreview", [this] { return FKeyPreview; }, [this](bool v) { FKeyPreview = v; }, false);
  L.AddEvent("OnCreate", [this](const TNotifyEvent& e) { FOnCreate = e; });
  L.AddEvent("OnDestroy", [this](const TNotifyEvent& e) { FOnDestroy = e; });
  L.AddEvent("OnShow", [this](const TNotifyEvent& e) { FOnShow = e; });
  L.AddEvent("OnHide", [this](const TNotifyEvent& e) { FOnHide = e; });
  L.AddEvent("OnActivate", [this](const TNotifyEvent& e) { FOnActivate = e; });
  L.AddEvent("OnDeactivate", [this](const TNotifyEvent& e) { FOnDeactivate = e; });
}

std::vector<TComponent*> TForm::LayoutChildren(TComponent& Root) {
  // Controls on the form and components without a place (dialogs, timers),
  // in the order they were created.
  std::vector<TComponent*> children;
  for (int i = 0; i < Root.ComponentCount(); ++i) {
    TComponent* c = Root.Components(i);
    auto* control = dynamic_cast<TControl*>(c);
    // A control is included only when it sits directly on this form, so one placed on a panel is
    // left out even though the root owns it. Other components need only be storable.
    if (control != nullptr ? control->Parent() == this : dynamic_cast<TPublished*>(c) != nullptr)
      children.push_back(c);
  }
  return children;
}
