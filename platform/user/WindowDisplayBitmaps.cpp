// Display-held bitmaps, and the parts of a window's surface that the display
// shows from one of them before the surface holds those pixels itself.
#include <algorithm>

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/kernel/ScopeGuards.h"
#include "platform/user/RectMath.h"
#include "platform/user/WindowManager.h"

TDisplayBitmap::TDisplayBitmap(std::weak_ptr<TOwner> Owner, uint64_t Id, int Width, int Height)
    : FOwner(std::move(Owner)), FId(Id), FWidth(Width), FHeight(Height) {}

bool TDisplayBitmap::Alive() const { return !FOwner.expired(); }

TDisplayBitmap::~TDisplayBitmap() {
  // With the window system gone, its display has let go of everything.
  if (auto Owner = FOwner.lock()) Owner->Driver->DeleteDisplayBitmap(FId);
}

namespace {

// The most a band of rows on its way to the display takes.
constexpr int64_t BandBytes = 1 << 20;

}  // namespace

std::shared_ptr<TDisplayBitmap> TWindowManager::CreateDisplayBitmap(int Width, int Height,
                                                                    const std::function<void(HDC)>& Paint) {
  if (Width <= 0 || Height <= 0) return nullptr;
  const uint64_t Id = FDriver->CreateDisplayBitmap(Width, Height);
  if (Id == 0) return nullptr;
  bool Filled = false;
  TUndoOnFailure letGo([&] { FDriver->DeleteDisplayBitmap(Id); });
  {
    const int Band = static_cast<int>(std::clamp<int64_t>(BandBytes / (int64_t{Width} * 4), 1, Height));
    // A surface of the backend's own, so the rows reach the display as a
    // window's would (through shared memory where it has it).
    TOwnedBitmap Staging(FDriver->CreateSurface(Width, Band));
    Filled = Staging != nullptr;
    for (int Top = 0; Filled && Top < Height; Top += Band) {
      HDC DC = CreateSurfaceDC(Staging.get());
      Filled = DC != nullptr;
      if (!Filled) break;
      {
        TUndoOnFailure deleteDC([DC] { DeleteDC(DC); });
        SetViewportOrgEx(DC, 0, -Top, nullptr);
        Paint(DC);
      }
      DeleteDC(DC);
      Filled = FDriver->FillDisplayBitmap(Id, Staging.get(), Top, std::min(Band, Height - Top));
    }
  }
  if (!Filled) {
    FDriver->DeleteDisplayBitmap(Id);
    return nullptr;
  }
  return std::make_shared<TDisplayBitmap>(FDisplayBitmaps, Id, Width, Height);
}

TWindowManager::TWindowDC* TWindowManager::WindowDCOf(HDC DC) {
  if (auto It = FWindowDCs.find(DC); It != FWindowDCs.end()) return &It->second;
  if (auto It = FPaintDCs.find(DC); It != FPaintDCs.end()) return &It->second;
  return nullptr;
}

bool TWindowManager::DrawDisplayBitmap(HDC DC, int X, int Y, const std::shared_ptr<TDisplayBitmap>& Bitmap) {
  TWindowDC* Owner = WindowDCOf(DC);
  // Another backend's bitmap: its number may name another picture here.
  if (Bitmap == nullptr || Owner == nullptr || !Bitmap->Alive()) return false;
  TWindow* Window = Find(Owner->Wnd);
  TWindow* TopLevel = Find(TopLevelOf(Owner->Wnd));
  if (Window == nullptr || TopLevel == nullptr || !TopLevel->Visible) return false;
  HBITMAP Target = nullptr;
  RECT Drawn{};
  POINT Corner{};
  if (!GetDrawnRect(DC, RECT{X, Y, X + Bitmap->Width(), Y + Bitmap->Height()}, &Target, &Drawn, &Corner) ||
      Target != TopLevel->Surface.get())
    return false;
  // What was drawn there before reaches the screen before this covers it.
  if (TopLevel->PendingPresent && !IsEmptyRect(IntersectRects(*TopLevel->PendingPresent, Drawn))) FlushPresents();
  if (!FDriver->ShowDisplayBitmap(TopLevel->Handle, Bitmap->Id(), POINT{Drawn.left - Corner.x, Drawn.top - Corner.y},
                                  Drawn))
    return false;
  AddOwed(*TopLevel, Drawn, Corner, Bitmap);
  const RECT InTopLevel = RectInTopLevel(*Window);
  const RECT InWindow = OffsetRectBy(Drawn, -InTopLevel.left, -InTopLevel.top);
  Owner->ShownDirectly = Owner->ShownDirectly ? UnionRects(*Owner->ShownDirectly, InWindow) : InWindow;
  return true;
}

void TWindowManager::AddOwed(TWindow& TopLevel, const RECT& Area, POINT Origin,
                             const std::shared_ptr<TDisplayBitmap>& Bitmap) {
  std::vector<TWindow::TOwedPixels> Kept;
  for (const TWindow::TOwedPixels& Owed : TopLevel.Owed)
    for (const RECT& Piece : SubtractRects(Owed.Area, Area)) Kept.push_back({Piece, Owed.Origin, Owed.Bitmap});
  Kept.push_back({Area, Origin, Bitmap});
  TopLevel.Owed = std::move(Kept);
  ArmOwedHook(TopLevel);
}

void TWindowManager::PayOwed(TWindow& TopLevel, const RECT& Area) {
  if (TopLevel.Owed.empty()) return;
  std::vector<TWindow::TOwedPixels> Kept;
  for (const TWindow::TOwedPixels& Owed : TopLevel.Owed) {
    const RECT Part = IntersectRects(Owed.Area, Area);
    if (IsEmptyRect(Part)) {
      Kept.push_back(Owed);
      continue;
    }
    FDriver->ReadDisplayBitmap(Owed.Bitmap->Id(), OffsetRectBy(Part, -Owed.Origin.x, -Owed.Origin.y),
                               TopLevel.Surface.get(), POINT{Part.left, Part.top});
    for (const RECT& Piece : SubtractRects(Owed.Area, Area)) Kept.push_back({Piece, Owed.Origin, Owed.Bitmap});
  }
  TopLevel.Owed = std::move(Kept);
  ArmOwedHook(TopLevel);
}

void TWindowManager::ArmOwedHook(TWindow& TopLevel) {
  if (TopLevel.Owed.empty()) {
    SetBitmapAccessHook(TopLevel.Surface.get(), nullptr);
    return;
  }
  // Weak: a surface kept alive elsewhere may outlive this manager.
  std::weak_ptr<TDisplayBitmap::TOwner> Alive = FDisplayBitmaps;
  SetBitmapAccessHook(TopLevel.Surface.get(), [this, Alive, Handle = TopLevel.Handle](const RECT& Area) {
    if (!Alive.expired()) SurfaceAccessed(Handle, Area);
  });
}

void TWindowManager::SurfaceAccessed(HWND TopLevelHandle, const RECT& Area) {
  TWindow* TopLevel = Find(TopLevelHandle);
  if (TopLevel == nullptr) return;
  PayOwed(*TopLevel, Area);
  // Whatever a context of this window draws from now on is the surface's
  // again, and its release shows all of its area.
  for (auto* DCs : {&FWindowDCs, &FPaintDCs})
    for (auto& [DC, Owner] : *DCs)
      if (TopLevelOf(Owner.Wnd) == TopLevelHandle) Owner.ShownDirectly.reset();
}

std::shared_ptr<TDisplayBitmap> CreateDisplayBitmap(int Width, int Height, const std::function<void(HDC)>& Paint) {
  return WindowManager().CreateDisplayBitmap(Width, Height, Paint);
}

bool DrawDisplayBitmap(HDC DC, int X, int Y, const std::shared_ptr<TDisplayBitmap>& Bitmap) {
  return WindowManager().DrawDisplayBitmap(DC, X, Y, Bitmap);
}
