#pragma once
// Window surfaces whose pixels live in a System V segment the X server has
// attached (MIT-SHM), so a present sends a rectangle, not the pixels.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <map>
#include <memory>

#include "platform/gdi/GdiTypes.h"
#include "platform/user/x11/X11Connection.h"

namespace platform::x11 {

// The surface's 0x00RRGGBB words, least significant byte first, are the
// server's pixels only for this visual; others take the copying path, and
// pixmaps cannot be read back into a surface.
bool SurfaceMatchesVisual(Display* D, int Screen);

class TX11SharedSurfaces {
 public:
  // Probes the extension once: missing, or a server that cannot attach our
  // memory (another machine, segment limits), leaves it unavailable.
  explicit TX11SharedSurfaces(std::shared_ptr<TX11Connection> Connection);
  TX11SharedSurfaces(const TX11SharedSurfaces&) = delete;
  TX11SharedSurfaces& operator=(const TX11SharedSurfaces&) = delete;

  bool Available() const { return FAvailable; }
  // A zeroed 32-bit surface over a new attached segment; null when shared
  // memory cannot be had, and the caller makes an ordinary bitmap.
  HBITMAP Create(int32_t Width, int32_t Height);
  // Shows the part Left, Top, Width, Height of Surface at the same place of
  // Target (at ToLeft, ToTop where given) and returns once the server has
  // read the pixels, so drawing the next frame cannot tear this one. False
  // when Surface is not ours.
  bool Put(HBITMAP Surface, ::Drawable Target, GC Gc, int Left, int Top, int Width, int Height);
  bool Put(HBITMAP Surface, ::Drawable Target, GC Gc, int Left, int Top, int Width, int Height, int ToLeft, int ToTop);

  struct TSegment;

 private:
  std::shared_ptr<TSegment> Attach(int32_t Width, int32_t Height);

  std::shared_ptr<TX11Connection> FConnection;
  bool FAvailable = false;
  // Surfaces handed out; a handle whose bitmap is gone has an expired entry.
  std::map<HBITMAP, std::weak_ptr<TSegment>> FSurfaces;
};

}  // namespace platform::x11
