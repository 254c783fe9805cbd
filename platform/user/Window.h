#pragma once
// One window as the core keeps it. Top-level windows own the surface their
// whole tree paints into; a child's bounds are in its parent's client
// coordinates, a top-level's bounds are its client area on the screen.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/GdiTypes.h"
#include "platform/user/WindowSystem.h"

struct TBitmapDeleter {
  void operator()(TGdiBitmap* Bitmap) const noexcept;
};
using TOwnedBitmap = std::unique_ptr<TGdiBitmap, TBitmapDeleter>;

struct TWindow {
  HWND Handle = nullptr;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  std::string Caption;
  RECT Bounds{};
  HWND Parent = nullptr;        // the containing window of a child
  HWND OwnerWindow = nullptr;   // the owner of a top-level window
  std::vector<HWND> Children;   // bottom of the stacking order first
  TWindowProc Proc;
  void* Owner = nullptr;
  bool Visible = false;
  bool Enabled = true;
  bool Maximized = false;
  bool DoubleClicks = false;
  bool Destroying = false;
  bool Hosted = false;  // draws into another program's window (TCreateParams::HostWindow)
  RECT RestoreBounds{};

  std::optional<RECT> Update;   // client coordinates
  bool Erase = false;

  // Top-level only.
  TOwnedBitmap Surface;
  // Parts of the surface the display shows from a display bitmap but the
  // surface does not hold yet: client coordinates, and where the bitmap's
  // top-left pixel lies. Filled in before anything reads or draws there.
  struct TOwedPixels {
    RECT Area{};
    POINT Origin{};
    std::shared_ptr<TDisplayBitmap> Bitmap;
  };
  std::vector<TOwedPixels> Owed;
  std::optional<RECT> PendingPresent;  // client coordinates of the top-level
  HWND LastFocus = nullptr;            // the focus to give back on activation

  bool IsChild() const { return (Style & WS_CHILD) != 0; }
  int Width() const { return Bounds.right - Bounds.left; }
  int Height() const { return Bounds.bottom - Bounds.top; }
};
