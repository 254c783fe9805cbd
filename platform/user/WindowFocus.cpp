// Focus, activation and capture of the window manager.
#include "platform/user/WindowManager.h"

// Whatever path is taken, the result is the window that was active before the call. Wnd may be a
// child: its top-level window is what gets activated, and the focus then goes to the child that
// window remembers, not to Wnd itself.
HWND TWindowManager::Activate(HWND Wnd, uint32_t How) {
  const HWND Old = FActive;
  const HWND TopLevel = TopLevelOf(Wnd);
  if (TopLevel == nullptr) return Old;
  if (TopLevel == FActive) {
    FDriver->FocusNativeWindow(TopLevel);
    return Old;
  }
  if (FActive != nullptr) Deactivate(false);
  // FActive changes before any message goes out, so handlers already see the new state. As a
  // handler may activate another window, FActive is compared again after the sends, and a stale
  // activation stops there.
  FActive = TopLevel;
  if (!FAppActive) {
    FAppActive = true;
    Send(TopLevel, WM_ACTIVATEAPP, 1, 0);
  }
  if (FActive != TopLevel) return Old;  // a handler moved the activation on
  Send(TopLevel, WM_NCACTIVATE, 1, 0);
  Send(TopLevel, WM_ACTIVATE, How, 0);
  Send(TopLevel, WM_QUERYNEWPALETTE, 0, 0);
  if (FActive != TopLevel) return Old;
  FDriver->FocusNativeWindow(TopLevel);
  TWindow* Window = Find(TopLevel);
  if (Window == nullptr) return Old;
  const HWND Remembered = Window->LastFocus;
  // A focus that a handler already placed inside this window is left alone.
  if (FFocus == nullptr || !InTree(TopLevel, FFocus))
    SetFocus(Remembered != nullptr && IsVisible(Remembered) ? Remembered : TopLevel);
  return Old;
}

// Queued (another client took the focus, so a hook must see it) or sent
// (one of our own windows takes over).
void TWindowManager::Deactivate(bool Queued) {
  const HWND Old = FActive;
  if (TWindow* Window = Find(Old)) {
    // Remembered before the focus is cleared, so that Activate can give it back later.
    if (FFocus != nullptr && InTree(Old, FFocus)) Window->LastFocus = FFocus;
  }
  FActive = nullptr;
  if (FFocus != nullptr && InTree(Old, FFocus)) {
    const HWND Lost = FFocus;
    FFocus = nullptr;
    Send(Lost, WM_KILLFOCUS, 0, 0);
  }
  if (Queued) {
    Post(Old, WM_NCACTIVATE, 0, 0);
    Post(Old, WM_ACTIVATE, WA_INACTIVE, 0);
    Post(Old, WM_ACTIVATEAPP, 0, 0);
  } else {
    Send(Old, WM_NCACTIVATE, 0, 0);
    Send(Old, WM_ACTIVATE, WA_INACTIVE, 0);
  }
}

void TWindowManager::ActivateAnotherThan(HWND Hidden) {
  const TWindow* Window = Find(Hidden);
  HWND Next = nullptr;
  // A visible owner comes first; otherwise the topmost visible, enabled window is taken, walking
  // the stacking order from its end.
  if (Window != nullptr && IsVisible(Window->OwnerWindow)) Next = TopLevelOf(Window->OwnerWindow);
  for (auto It = FTopLevels.rbegin(); Next == nullptr && It != FTopLevels.rend(); ++It)
    if (*It != Hidden && IsVisible(*It) && Find(*It)->Enabled) Next = *It;
  if (Next != nullptr) {
    Activate(Next, WA_ACTIVE);
    return;
  }
  Deactivate(false);
  if (FAppActive) {
    FAppActive = false;
    Send(Hidden, WM_ACTIVATEAPP, 0, 0);
  }
}

HWND TWindowManager::SetFocus(HWND Wnd) {
  const HWND Old = FFocus;
  if (Wnd == FFocus) return Old;
  TWindow* Window = Find(Wnd);
  // Null is a valid request meaning no focus; a missing or disabled window is refused and the
  // focus stays where it is.
  if (Wnd != nullptr && (Window == nullptr || !Window->Enabled)) return nullptr;
  if (Wnd != nullptr && TopLevelOf(Wnd) != FActive) {
    Activate(Wnd, WA_ACTIVE);
    // Activate may already have focused Wnd through LastFocus, or a handler may have activated
    // another window; both end the call.
    if (FFocus == Wnd || TopLevelOf(Wnd) != FActive) return Old;
  }
  FFocus = nullptr;
  if (Old != nullptr && Find(Old) != nullptr) Send(Old, WM_KILLFOCUS, 0, 0);
  // Looked up again because the WM_KILLFOCUS handler may have destroyed Wnd.
  if (Wnd != nullptr && Find(Wnd) != nullptr) {
    FFocus = Wnd;
    if (TWindow* TopLevel = Find(TopLevelOf(Wnd))) TopLevel->LastFocus = Wnd;
    Send(Wnd, WM_SETFOCUS, 0, 0);
  }
  return Old;
}

HWND TWindowManager::SetCapture(HWND Wnd) {
  const HWND Old = FCapture;
  if (Find(Wnd) == nullptr) return Old;
  FCapture = Wnd;
  FDriver->SetPointerGrab(TopLevelOf(Wnd));
  return Old;
}

bool TWindowManager::ReleaseCapture() {
  const HWND Old = FCapture;
  if (Old == nullptr) return true;
  // Cleared before the message, so a handler that calls ReleaseCapture again returns at once.
  FCapture = nullptr;
  FDriver->SetPointerGrab(nullptr);
  if (Find(Old) != nullptr) Send(Old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

int16_t TWindowManager::KeyState(int VirtualKey) const {
  if (VirtualKey < 0 || VirtualKey > 255) return 0;
  return (FKeys[VirtualKey] & 0x80) != 0 ? static_cast<int16_t>(0x8000) : 0;
}

void TWindowManager::FocusGained(HWND TopLevel) {
  TWindow* Window = Find(TopLevel);
  if (Window == nullptr || !Window->Visible || TopLevel == FActive) return;
  Activate(TopLevel, WA_ACTIVE);
}

void TWindowManager::FocusLostToOtherClient() {
  if (FActive == nullptr) return;
  Deactivate(true);
  // Deactivate has queued WM_ACTIVATEAPP already; the cleared flag makes the next Activate
  // announce the application again.
  FAppActive = false;
}
