// Update rectangles, paint and window device contexts, and presenting the
// surfaces through the driver.
#include "platform/gdi/DeviceContexts.h"
#include "platform/user/RectMath.h"
#include "platform/user/WindowManager.h"

namespace {

// What of A is left once B is taken away, where that is one rectangle; else A.
RECT RemainderOf(const RECT& A, const RECT& B) {
  // Taking (0,0,100,40) from (0,0,100,100) leaves (0,40,100,100). Taking (0,0,50,50) leaves an L
  // shape that no single rectangle describes, so all of A is returned and a little too much is
  // shown.
  const std::vector<RECT> Pieces = SubtractRects(A, B);
  if (Pieces.empty()) return RECT{};
  return Pieces.size() == 1 ? Pieces.front() : A;
}

}  // namespace

bool TWindowManager::Invalidate(HWND Wnd, const RECT* Rect, bool Erase) {
  TWindow* Window = Find(Wnd);
  if (Window == nullptr) return false;
  const RECT Client{0, 0, Window->Width(), Window->Height()};
  // Cut to the client area; a rectangle wholly outside it changes nothing and still succeeds.
  const RECT Area = Rect == nullptr ? Client : IntersectRects(*Rect, Client);
  if (IsEmptyRect(Area)) return true;
  // One rectangle holds everything to be repainted: (0,0,10,10) and (90,90,100,100) together make
  // (0,0,100,100).
  Window->Update = Window->Update ? UnionRects(*Window->Update, Area) : Area;
  // Once asked for, erasing stays asked for until a paint or a full validation.
  Window->Erase = Window->Erase || Erase;
  // Children are not clipped out of their parent's paint, so whatever the
  // parent repaints the children above it paint again afterwards.
  InvalidateChildrenUnder(*Window, Area, Erase);
  return true;
}

void TWindowManager::InvalidateChildrenUnder(TWindow& Window, const RECT& Client, bool Erase) {
  for (HWND ChildHandle : Window.Children) {
    TWindow* Child = Find(ChildHandle);
    // Hidden children can be passed over because Show invalidates them whole when they appear.
    if (Child == nullptr || !Child->Visible) continue;
    const RECT Overlap = IntersectRects(Client, Child->Bounds);
    if (IsEmptyRect(Overlap)) continue;
    // Moved from the parent's coordinates to the child's. For a child at (20,10,70,60), an invalid
    // (0,0,30,30) overlaps in (20,10,30,30), which is (0,0,10,20) inside the child. Invalidate
    // then carries it on to the child's own children.
    RECT InChild = OffsetRectBy(Overlap, -Child->Bounds.left, -Child->Bounds.top);
    Invalidate(ChildHandle, &InChild, Erase);
  }
}

bool TWindowManager::Validate(HWND Wnd, const RECT* Rect) {
  TWindow* Window = Find(Wnd);
  if (Window == nullptr) return false;
  if (!Window->Update) return true;
  // A rectangle union cannot be punched: only covering all of it validates.
  const RECT& U = *Window->Update;
  if (Rect == nullptr ||
      (Rect->left <= U.left && Rect->top <= U.top && Rect->right >= U.right && Rect->bottom >= U.bottom)) {
    Window->Update.reset();
    Window->Erase = false;
  }
  return true;
}

bool TWindowManager::TreeHasUpdate(HWND Wnd) const {
  const TWindow* Window = Find(Wnd);
  // A hidden window hides its whole subtree, so updates kept there wait until it is shown.
  if (Window == nullptr || !Window->Visible) return false;
  if (Window->Update) return true;
  for (HWND Child : Window->Children)
    if (TreeHasUpdate(Child)) return true;
  return false;
}

HWND TWindowManager::FirstInvalid(HWND Wnd) const {
  const TWindow* Window = Find(Wnd);
  if (Window == nullptr || !Window->Visible) return nullptr;
  // A parent comes before its children, which then paint over what it drew beneath them.
  if (Window->Update) return Wnd;
  for (HWND Child : Window->Children)
    if (HWND Found = FirstInvalid(Child)) return Found;
  return nullptr;
}

HWND TWindowManager::NextWindowToPaint() const {
  // Goes from the bottom of the stacking order to the top.
  for (HWND TopLevel : FTopLevels)
    if (HWND Found = FirstInvalid(TopLevel)) return Found;
  return nullptr;
}

bool TWindowManager::UpdateNow(HWND Wnd) {
  if (Find(Wnd) == nullptr) return false;
  // The search starts over after each paint, since a handler may invalidate or destroy windows.
  // The loop ends only if handling WM_PAINT clears the update rectangle, as BeginPaint does.
  while (HWND Next = FirstInvalid(Wnd)) {
    TMsg Paint{};
    Paint.hwnd = Next;
    Paint.message = WM_PAINT;
    Dispatch(&Paint);
  }
  // This shows what is pending for all top-level windows, not just for Wnd's tree.
  FlushPresents();
  return true;
}

HDC TWindowManager::BeginPaint(HWND Wnd, PAINTSTRUCT* Paint) {
  TWindow* Window = Find(Wnd);
  TWindow* TopLevel = Find(TopLevelOf(Wnd));
  if (Window == nullptr || TopLevel == nullptr || Paint == nullptr) return nullptr;
  const RECT InTopLevel = RectInTopLevel(*Window);
  // All painting goes into the top-level window's surface; a child's rectangle there is passed
  // along, while a top-level window needs none.
  HDC DC = CreateSurfaceDC(TopLevel->Surface.get(), Window->IsChild() ? &InTopLevel : nullptr);
  if (DC == nullptr) return nullptr;
  // Shifted back into the window's own coordinates, in which the update rectangle is kept.
  const RECT Visible = OffsetRectBy(VisibleRectInTopLevel(*Window), -InTopLevel.left, -InTopLevel.top);
  // With nothing to update the area is empty, and the clip below then lets no drawing through.
  const RECT Area = Window->Update ? IntersectRects(*Window->Update, Visible) : RECT{};
  IntersectClipRect(DC, Area.left, Area.top, Area.right, Area.bottom);
  Paint->hdc = DC;
  Paint->fErase = Window->Erase;
  Paint->rcPaint = Area;
  // Cleared before the handler draws, so an Invalidate made during the painting stays and causes
  // another paint.
  Window->Update.reset();
  Window->Erase = false;
  FPaintDCs[DC] = TWindowDC{Wnd, Area, std::nullopt};
  return DC;
}

bool TWindowManager::EndPaint(HWND Wnd, const PAINTSTRUCT* Paint) {
  if (Paint == nullptr) return false;
  auto It = FPaintDCs.find(Paint->hdc);
  if (It == FPaintDCs.end()) return false;
  // Copied out because the entry is erased before the value is used.
  const std::optional<RECT> Shown = It->second.ShownDirectly;
  FPaintDCs.erase(It);
  DeleteDC(Paint->hdc);
  // What the display already shows through this context need not be presented again, as far as the
  // remainder is one rectangle.
  if (TWindow* Window = Find(Wnd)) AddPendingPresent(*Window, Shown ? RemainderOf(Paint->rcPaint, *Shown) : Paint->rcPaint);
  return true;
}

HDC TWindowManager::GetDC(HWND Wnd) {
  const TWindow* Window = Find(Wnd);
  if (Window == nullptr) return nullptr;
  return GetDCWithin(Wnd, RECT{0, 0, Window->Width(), Window->Height()});
}

// Area is in Wnd's client coordinates and is cut to the client rectangle. The part left is kept
// with the context, because ReleaseDC presents exactly that.
HDC TWindowManager::GetDCWithin(HWND Wnd, const RECT& Area) {
  TWindow* Window = Find(Wnd);
  TWindow* TopLevel = Find(TopLevelOf(Wnd));
  if (Window == nullptr || TopLevel == nullptr) return nullptr;
  const RECT InTopLevel = RectInTopLevel(*Window);
  const RECT Client{0, 0, Window->Width(), Window->Height()};
  const RECT Within = IntersectRects(Area, Client);
  // The limit is given in the surface's coordinates, unlike the clip rectangle below, which is in
  // the window's.
  const RECT Limit = OffsetRectBy(Within, InTopLevel.left, InTopLevel.top);
  HDC DC = CreateSurfaceDC(TopLevel->Surface.get(), Window->IsChild() ? &InTopLevel : nullptr, &Limit);
  if (DC == nullptr) return nullptr;
  const RECT Visible = OffsetRectBy(VisibleRectInTopLevel(*Window), -InTopLevel.left, -InTopLevel.top);
  // Keeps a child from drawing where its ancestors cut it off.
  IntersectClipRect(DC, Visible.left, Visible.top, Visible.right, Visible.bottom);
  FWindowDCs[DC] = TWindowDC{Wnd, Within, std::nullopt};
  return DC;
}

// The window is taken from the context's own entry, not from the argument. A context that is
// unknown or already released gives 0.
int TWindowManager::ReleaseDC(HWND, HDC DC) {
  auto It = FWindowDCs.find(DC);
  if (It == FWindowDCs.end()) return 0;
  const TWindowDC Owner = It->second;
  FWindowDCs.erase(It);
  DeleteDC(DC);
  // Nothing outside its area can have been drawn through it.
  if (TWindow* Window = Find(Owner.Wnd))
    AddPendingPresent(*Window, Owner.ShownDirectly ? RemainderOf(Owner.Area, *Owner.ShownDirectly) : Owner.Area);
  return 1;
}

HBITMAP TWindowManager::Surface(HWND Wnd) {
  TWindow* TopLevel = Find(TopLevelOf(Wnd));
  if (TopLevel == nullptr) return nullptr;
  // Callers read the bitmap directly, so nothing may be left owing in it.
  PayOwed(*TopLevel, RECT{0, 0, TopLevel->Width(), TopLevel->Height()});
  return TopLevel->Surface.get();
}

void TWindowManager::AddPendingPresent(const TWindow& Window, const RECT& Client) {
  TWindow* TopLevel = Find(TopLevelOf(Window.Handle));
  if (TopLevel == nullptr) return;
  const RECT InTopLevel = RectInTopLevel(Window);
  // Converted to surface coordinates and cut to what is visible; a window that its ancestors cover
  // nothing of adds nothing.
  const RECT Area = IntersectRects(OffsetRectBy(Client, InTopLevel.left, InTopLevel.top),
                                   VisibleRectInTopLevel(Window));
  if (IsEmptyRect(Area)) return;
  // Only collected here; FlushPresents shows the combined area in one go.
  TopLevel->PendingPresent = TopLevel->PendingPresent ? UnionRects(*TopLevel->PendingPresent, Area) : Area;
}

void TWindowManager::FlushPresents() {
  for (HWND Handle : FTopLevels) {
    TWindow* TopLevel = Find(Handle);
    if (TopLevel == nullptr || !TopLevel->PendingPresent) continue;
    const RECT Area = *TopLevel->PendingPresent;
    // Taken off before the visibility check, so a hidden window drops its pending area. Showing it
    // invalidates all of it anyway.
    TopLevel->PendingPresent.reset();
    if (!TopLevel->Visible) continue;
    // The display shows the owed parts already; the surface must hold them
    // before it is shown over them.
    PayOwed(*TopLevel, Area);
    FDriver->Present(Handle, TopLevel->Surface.get(), Area);
  }
}

// An exposed area is painted anew, by the window and by the children within it, and reaches the
// display with the next flush. No erase is requested.
void TWindowManager::Exposed(HWND TopLevel, const RECT& Client) { Invalidate(TopLevel, &Client, false); }
