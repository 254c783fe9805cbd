/*
 * Keeps the tree of windows and carries out creating, showing, moving, stacking and destroying
 * them. Records live in FWindows by handle; top-level windows also stand in FTopLevels, and
 * children in their parent's list, both with the topmost last. A top-level window has a native
 * window and a surface bitmap, while its children are rectangles drawn into that surface. Moving
 * or resizing updates the record, then the driver, then sends WM_SIZE and WM_MOVE. Handlers run
 * inside Send and may destroy the window, so code that goes on afterwards looks the handle up
 * again or holds a shared pointer.
 */
#include "platform/user/WindowManager.h"

#include <algorithm>

#include "platform/classes/Exceptions.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/kernel/ScopeGuards.h"
#include "platform/user/RectMath.h"

void TBitmapDeleter::operator()(TGdiBitmap* Bitmap) const noexcept { DeleteObject(Bitmap); }

TWindowManager::TWindowManager(std::unique_ptr<TWindowSystemDriver> Driver)
    : FDriver(std::move(Driver)), FDisplayBitmaps(std::make_shared<TDisplayBitmap::TOwner>()) {
  FDisplayBitmaps->Driver = FDriver.get();
  FDriver->Attach(*this);
  FClockBase = FDriver->Now();
  const SIZE Screen = FDriver->ScreenSize();
  SetScreenSize(Screen.cx, Screen.cy);
}

TWindowManager::~TWindowManager() {
  // The contexts draw on surfaces that the window records own, so they go first; the records are
  // freed with the members, after this body.
  for (auto& [DC, Owner] : FWindowDCs) DeleteDC(DC);
  for (auto& [DC, Owner] : FPaintDCs) DeleteDC(DC);
  for (HWND TopLevel : FTopLevels) FDriver->DestroyNativeWindow(TopLevel);
  // A negative count means the cursor is hidden, and that must not outlast the manager.
  if (FCursorCount < 0) FDriver->SetCursorHidden(false);
}

std::shared_ptr<TWindow> TWindowManager::Shared(HWND Wnd) const {
  auto It = FWindows.find(Wnd);
  if (It == FWindows.end()) return nullptr;
  return It->second;
}

TWindow* TWindowManager::Find(HWND Wnd) const {
  auto It = FWindows.find(Wnd);
  return It == FWindows.end() ? nullptr : It->second.get();
}

HWND TWindowManager::Create(const TCreateParams& Params) {
  const bool Child = (Params.Style & WS_CHILD) != 0;
  TWindow* Parent = Find(Params.Parent);
  // A child cannot exist without a living parent. For other windows Params.Parent is only the
  // owner and may be null.
  if (Child && Parent == nullptr) throw EOutOfResources("Error creating window");

  auto Window = std::make_shared<TWindow>();
  // Handles count up from 1 and are not reused, so a stale handle finds nothing instead of a newer
  // window, and null is never a window.
  Window->Handle = reinterpret_cast<HWND>(FNextHandle++);
  Window->Style = Params.Style;
  Window->ExStyle = Params.ExStyle;
  Window->Caption = Params.Caption;
  // Negative sizes count as zero, so right and bottom never lie before left and top.
  Window->Bounds = RECT{Params.X, Params.Y, Params.X + std::max(Params.Width, 0),
                        Params.Y + std::max(Params.Height, 0)};
  Window->Proc = Params.Proc;
  Window->Owner = Params.Owner;
  Window->DoubleClicks = Params.DoubleClicks;
  Window->Enabled = (Params.Style & WS_DISABLED) == 0;
  const HWND Handle = Window->Handle;

  if (Child) {
    Window->Parent = Params.Parent;
    Parent->Children.push_back(Handle);
    FWindows[Handle] = Window;
  } else if (Params.HostWindow != 0) {
    Window->Hosted = true;
    // The host decides the bounds, so the requested ones are overwritten with what the driver
    // reports.
    Window->Bounds = FDriver->AdoptNativeWindow(Handle, Params.HostWindow);
    {
      // ResizeSurface throws when no surface can be made, and by then the driver has adopted the
      // window; the undo gives it up again.
      TUndoOnFailure letGo([&] { FDriver->DestroyNativeWindow(Handle); });
      ResizeSurface(*Window);
    }
    FWindows[Handle] = Window;
    FTopLevels.push_back(Handle);
  } else {
    Window->OwnerWindow = Params.Parent;
    // Made before the record is entered and the native window exists, so a failure here leaves
    // nothing to undo.
    ResizeSurface(*Window);
    TWindowSystemDriver::TNativeWindowParams Native;
    Native.Caption = Params.Caption;
    Native.Style = Params.Style;
    Native.ExStyle = Params.ExStyle;
    Native.ClientOnScreen = Window->Bounds;
    // Entered before the native window is created, so a notification arriving during that call
    // finds the window. If creation fails, the entry is taken out again and FTopLevels was never
    // touched.
    FWindows[Handle] = Window;
    {
      TUndoOnFailure forget([&] { FWindows.erase(Handle); });
      FDriver->CreateNativeWindow(Handle, Native);
    }
    FTopLevels.push_back(Handle);
  }
  Send(Handle, WM_CREATE, 0, 0);
  // The WM_CREATE handler may have destroyed the window, in which case the handle returned below
  // is already dead.
  if ((Params.Style & WS_VISIBLE) != 0 && Find(Handle) != nullptr) {
    Find(Handle)->Style &= ~WS_VISIBLE;
    Show(Handle, SW_SHOW);
  }
  return Handle;
}

void TWindowManager::ResizeSurface(TWindow& TopLevel) {
  // A window may have no area, but its surface is at least one pixel each way.
  const int Width = std::max(TopLevel.Width(), 1);
  const int Height = std::max(TopLevel.Height(), 1);
  // The new surface is made before the old one is touched, so a failure leaves the window with
  // what it had.
  TOwnedBitmap Surface(FDriver->CreateSurface(Width, Height));
  if (!Surface) throw EOutOfResources("Error creating window surface");
  if (TopLevel.Surface) {
    // Owed parts must be in the old surface before it is copied, since the list is cleared next
    // and refers to a surface about to be replaced. Only what fits the new size is paid.
    PayOwed(TopLevel, RECT{0, 0, Width, Height});
    TopLevel.Owed.clear();
    // Keep what is already painted; the paint that follows fixes the rest.
    HDC From = CreateSurfaceDC(TopLevel.Surface.get());
    HDC To = CreateSurfaceDC(Surface.get());
    BitBlt(To, 0, 0, Width, Height, From, 0, 0, SRCCOPY);
    DeleteDC(To);
    DeleteDC(From);
  }
  TopLevel.Surface = std::move(Surface);
}

bool TWindowManager::Destroy(HWND Wnd) {
  TWindow* Window = Find(Wnd);
  // The Destroying mark stops a second Destroy of the same window from within its own WM_DESTROY
  // handler.
  if (Window == nullptr || Window->Destroying) return false;
  // DestroyTree removes the record from FWindows, and Unlink still reads it afterwards.
  std::shared_ptr<TWindow> Keep = Shared(Wnd);
  // Hiding comes first, while the window is still known, so that the capture is released and the
  // activation passes to another window.
  if (Window->Visible && !Window->IsChild()) Show(Wnd, SW_HIDE);
  DestroyTree(Wnd);
  Unlink(*Window);
  return true;
}

// The window hears WM_DESTROY before its children do, while the whole tree still stands. Its
// record is removed only after theirs.
void TWindowManager::DestroyTree(HWND Wnd) {
  std::shared_ptr<TWindow> Window = Shared(Wnd);
  if (!Window) return;
  Window->Destroying = true;
  Send(Wnd, WM_DESTROY, 0, 0);
  // Copied because a handler that destroys a child changes the original list. A child already gone
  // is skipped by the null check above.
  const std::vector<HWND> Children = Window->Children;
  for (HWND Child : Children) DestroyTree(Child);

  if (FFocus == Wnd) FFocus = nullptr;
  // Done while the record still exists, so the window still gets WM_CAPTURECHANGED.
  if (FCapture == Wnd) ReleaseCapture();
  if (FActive == Wnd) FActive = nullptr;
  FTimers.KillAllOf(Wnd);
  // Messages still queued for the window would otherwise come up for a handle that no longer
  // exists.
  std::erase_if(FQueue, [&](const TMsg& M) { return M.hwnd == Wnd; });
  for (auto It = FWindowDCs.begin(); It != FWindowDCs.end();) {
    if (It->second.Wnd == Wnd) {
      DeleteDC(It->first);
      It = FWindowDCs.erase(It);
    } else {
      ++It;
    }
  }
  // Otherwise a later Activate would look for the focus in a window that is gone.
  for (auto& [Handle, Other] : FWindows)
    if (Other->LastFocus == Wnd) Other->LastFocus = nullptr;
  if (!Window->IsChild()) {
    FDriver->DestroyNativeWindow(Wnd);
    std::erase(FTopLevels, Wnd);
  }
  // Callers may still hold the record through a shared pointer; without Proc it can no longer lead
  // into the window's code.
  Window->Proc = nullptr;
  FWindows.erase(Wnd);
}

void TWindowManager::Unlink(TWindow& Window) {
  // Only the root of a destroyed tree needs this, as the parents further down vanish too. A
  // top-level window has no parent to find.
  if (TWindow* Parent = Find(Window.Parent)) std::erase(Parent->Children, Window.Handle);
}

// A window counts as part of its own tree. Only Parent links are followed, so an owned window is
// not in its owner's tree.
bool TWindowManager::InTree(HWND Root, HWND Wnd) const {
  for (const TWindow* W = Find(Wnd); W != nullptr; W = Find(W->Parent))
    if (W->Handle == Root) return true;
  return false;
}

// The result is null if Wnd, or a parent on the way up, is unknown.
HWND TWindowManager::TopLevelOf(HWND Wnd) const {
  const TWindow* W = Find(Wnd);
  while (W != nullptr && W->IsChild()) W = Find(W->Parent);
  return W == nullptr ? nullptr : W->Handle;
}

// One hidden ancestor is enough to make the window invisible, whatever its own flag says.
bool TWindowManager::IsEffectivelyVisible(const TWindow& Window) const {
  for (const TWindow* W = &Window; W != nullptr; W = Find(W->Parent))
    if (!W->Visible) return false;
  return true;
}

bool TWindowManager::IsVisible(HWND Wnd) const {
  const TWindow* Window = Find(Wnd);
  return Window != nullptr && IsEffectivelyVisible(*Window);
}

// A child's bounds are relative to its parent and a top-level window's are on screen, so the sum
// over the chain is the screen position. An unknown handle gives (0,0).
POINT TWindowManager::ClientOriginOnScreen(HWND Wnd) const {
  POINT Origin{};
  for (const TWindow* W = Find(Wnd); W != nullptr; W = Find(W->Parent)) {
    Origin.x += W->Bounds.left;
    Origin.y += W->Bounds.top;
  }
  return Origin;
}

// The top-level window's own position is left out. A child at (20,10) in a panel at (5,30) starts
// at (25,40); a top-level window gets its client rectangle from (0,0).
RECT TWindowManager::RectInTopLevel(const TWindow& Window) const {
  RECT R{0, 0, Window.Width(), Window.Height()};
  for (const TWindow* W = &Window; W->IsChild();) {
    R = OffsetRectBy(R, W->Bounds.left, W->Bounds.top);
    W = Find(W->Parent);
    if (W == nullptr) break;
  }
  return R;
}

RECT TWindowManager::VisibleRectInTopLevel(const TWindow& Window) const {
  RECT Visible = RectInTopLevel(Window);
  // Each ancestor cuts off what sticks out of it, so the result may be empty.
  for (const TWindow* W = Find(Window.Parent); W != nullptr; W = Find(W->Parent))
    Visible = IntersectRects(Visible, RectInTopLevel(*W));
  return Visible;
}

void TWindowManager::PlaceMaximized(TWindow& Window) {
  // Maximizing twice must not overwrite the bounds to restore with the maximized ones.
  if (!Window.Maximized) Window.RestoreBounds = Window.Bounds;
  Window.Maximized = true;
  const SIZE Screen = FDriver->ScreenSize();
  Window.Bounds = RECT{0, 0, Screen.cx, Screen.cy};
}

void TWindowManager::SendSizeAndMove(TWindow& Window) {
  const HWND Wnd = Window.Handle;
  Send(Wnd, WM_SIZE, Window.Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
       MAKELPARAM(Window.Width(), Window.Height()));
  // The WM_SIZE handler may have moved or destroyed the window, so the position is read afresh.
  if (TWindow* Still = Find(Wnd)) Send(Wnd, WM_MOVE, 0, MAKELPARAM(Still->Bounds.left, Still->Bounds.top));
}

// The result is whether the window was visible before; it is also false if the window is missing
// or is destroyed by its WM_SHOWWINDOW handler.
bool TWindowManager::Show(HWND Wnd, int Command) {
  std::shared_ptr<TWindow> Window = Shared(Wnd);
  if (!Window) return false;
  const bool WasVisible = Window->Visible;
  if (Command == SW_HIDE) {
    if (!WasVisible) return false;
    Send(Wnd, WM_SHOWWINDOW, 0, 0);
    Window->Visible = false;
    if (Window->IsChild()) {
      if (TWindow* Parent = Find(Window->Parent)) {
        // The parent has to repaint what the child covered, as both share one surface.
        RECT Area = Window->Bounds;
        Invalidate(Parent->Handle, &Area, true);
      }
      if (FFocus != nullptr && InTree(Wnd, FFocus)) SetFocus(Window->Parent);
      if (FCapture != nullptr && InTree(Wnd, FCapture)) ReleaseCapture();
    } else {
      FDriver->ShowNativeWindow(Wnd, false);
      if (FCapture != nullptr && InTree(Wnd, FCapture)) ReleaseCapture();
      if (FActive == Wnd) ActivateAnotherThan(Wnd);
    }
    return true;
  }

  // A host's window keeps the place and size the host gives it.
  const bool Maximize = Command == SW_SHOWMAXIMIZED && !Window->Hosted;
  // Plain SW_SHOW does not restore: a maximized window stays so when it is shown again.
  const bool Restore = (Command == SW_SHOWNORMAL || Command == SW_RESTORE) && Window->Maximized;
  if (!WasVisible) {
    Send(Wnd, WM_SHOWWINDOW, 1, 0);
    if (!Find(Wnd)) return false;
  }
  if (!Window->IsChild() && (Maximize || Restore)) {
    if (Maximize && !Window->Maximized) {
      PlaceMaximized(*Window);
    } else if (Restore) {
      Window->Maximized = false;
      Window->Bounds = Window->RestoreBounds;
    }
    // The surface has its new size before the native window does, and the handlers run after both.
    ResizeSurface(*Window);
    FDriver->SetNativeBounds(Wnd, Window->Bounds);
    SendSizeAndMove(*Window);
  }
  Window->Visible = true;
  Invalidate(Wnd, nullptr, true);
  if (Window->IsChild()) return WasVisible;
  if (!WasVisible) FDriver->ShowNativeWindow(Wnd, true);
  const bool Activates = Command != SW_SHOWNA && Command != SW_SHOWNOACTIVATE;
  // The activation a showing causes is sent, not queued: a message hook
  // watching for activation changes must not see its own window's showing.
  if (Activates && Window->Enabled) Activate(Wnd, WA_ACTIVE);
  return WasVisible;
}

bool TWindowManager::SetPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height,
                            uint32_t Flags) {
  std::shared_ptr<TWindow> Window = Shared(Wnd);
  if (!Window) return false;
  // The host alone places its window, but stacking and showing still go through.
  if (Window->Hosted) Flags |= SWP_NOMOVE | SWP_NOSIZE;
  RECT Old = Window->Bounds;
  RECT New = Old;
  // The move is applied first, and the size is then measured from the new corner. Bounds
  // (10,10,110,60) set to position (30,20) and size 50 by 40 become (30,20,130,70) and then
  // (30,20,80,60).
  if ((Flags & SWP_NOMOVE) == 0) New = OffsetRectBy(New, X - New.left, Y - New.top);
  if ((Flags & SWP_NOSIZE) == 0) {
    New.right = New.left + std::max(Width, 0);
    New.bottom = New.top + std::max(Height, 0);
  }
  const bool Moved = New.left != Old.left || New.top != Old.top;
  const bool Sized = New.right - New.left != Old.right - Old.left ||
                     New.bottom - New.top != Old.bottom - Old.top;
  if (Moved || Sized) {
    Window->Bounds = New;
    if (!Window->IsChild()) {
      // An explicit place or size ends the maximized state, so a later restore does not bring the
      // old bounds back.
      Window->Maximized = false;
      if (Sized) ResizeSurface(*Window);
      FDriver->SetNativeBounds(Wnd, New);
    } else if (TWindow* Parent = Find(Window->Parent)) {
      // The old place is uncovered and the new one newly covered, so the parent repaints the
      // rectangle around both.
      RECT Both = UnionRects(Old, New);
      Invalidate(Parent->Handle, &Both, true);
    }
    if ((Flags & SWP_NOREDRAW) == 0) Invalidate(Wnd, nullptr, true);
    if (Sized) {
      Send(Wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(New.right - New.left, New.bottom - New.top));
    }
    if (Moved && Find(Wnd)) Send(Wnd, WM_MOVE, 0, MAKELPARAM(New.left, New.top));
  }
  // A handler destroyed the window; the move itself was done, so this still counts as success.
  if (!Find(Wnd)) return true;
  if ((Flags & SWP_NOZORDER) == 0) {
    if (InsertAfter == HWND_TOPMOST) Window->ExStyle |= WS_EX_TOPMOST;
    if (InsertAfter == HWND_NOTOPMOST) Window->ExStyle &= ~WS_EX_TOPMOST;
    BringToTop(Wnd);
  }
  if ((Flags & SWP_SHOWWINDOW) != 0)
    Show(Wnd, (Flags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW);
  if ((Flags & SWP_HIDEWINDOW) != 0) Show(Wnd, SW_HIDE);
  return true;
}

bool TWindowManager::SetCaption(HWND Wnd, const std::string& Text) {
  TWindow* Window = Find(Wnd);
  if (Window == nullptr) return false;
  Window->Caption = Text;
  if (!Window->IsChild()) FDriver->SetNativeCaption(Wnd, Text);
  return true;
}

bool TWindowManager::Enable(HWND Wnd, bool Enable) {
  TWindow* Window = Find(Wnd);
  if (Window == nullptr) return false;
  // The result tells whether the window was disabled before the call, not whether the call
  // succeeded.
  const bool WasDisabled = !Window->Enabled;
  if (Window->Enabled != Enable) {
    Window->Enabled = Enable;
    // The focus leaves before WM_ENABLE is sent, so a disabled window does not go on receiving
    // keys.
    if (!Enable && FFocus != nullptr && InTree(Wnd, FFocus)) SetFocus(nullptr);
    Send(Wnd, WM_ENABLE, Enable ? 1 : 0, 0);
  }
  return WasDisabled;
}

bool TWindowManager::BringToTop(HWND Wnd) {
  TWindow* Window = Find(Wnd);
  if (Window == nullptr) return false;
  if (Window->IsChild()) {
    TWindow* Parent = Find(Window->Parent);
    // The last entry is the topmost one, so moving the handle to the end raises it.
    std::erase(Parent->Children, Wnd);
    Parent->Children.push_back(Wnd);
    RECT Area = Window->Bounds;
    Invalidate(Parent->Handle, &Area, false);
    return true;
  }
  std::erase(FTopLevels, Wnd);
  FTopLevels.push_back(Wnd);
  FDriver->RaiseNativeWindow(Wnd);
  return true;
}

HWND TWindowManager::ChildAt(HWND Parent, POINT Client) const {
  const TWindow* Window = Find(Parent);
  if (Window == nullptr) return nullptr;
  // Walked from the topmost child down, so the first hit is the one seen. Disabled children are
  // not skipped, which leaves that decision to the caller.
  for (auto It = Window->Children.rbegin(); It != Window->Children.rend(); ++It) {
    const TWindow* Child = Find(*It);
    if (Child == nullptr || !Child->Visible || !RectContains(Child->Bounds, Client)) continue;
    // Each level shifts the point into the child's own coordinates; where no child is hit, the
    // window itself is the answer.
    return ChildAt(Child->Handle, POINT{Client.x - Child->Bounds.left, Client.y - Child->Bounds.top});
  }
  return Parent;
}

HWND TWindowManager::WindowAt(POINT ScreenPos) const {
  // Stay-on-top windows first, then the ordinary stacking order.
  for (int Pass = 0; Pass < 2; ++Pass) {
    for (auto It = FTopLevels.rbegin(); It != FTopLevels.rend(); ++It) {
      const TWindow* Window = Find(*It);
      if (Window == nullptr || !Window->Visible) continue;
      // The first pass accepts only windows with WS_EX_TOPMOST, the second only those without it.
      if (((Window->ExStyle & WS_EX_TOPMOST) != 0) != (Pass == 0)) continue;
      if (!RectContains(Window->Bounds, ScreenPos)) continue;
      return ChildAt(Window->Handle,
                     POINT{ScreenPos.x - Window->Bounds.left, ScreenPos.y - Window->Bounds.top});
    }
  }
  return nullptr;
}
