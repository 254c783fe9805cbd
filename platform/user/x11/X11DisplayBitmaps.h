#pragma once
// Display bitmaps as server pixmaps of the screen's depth: uploaded once
// (through shared memory where the server takes it), copied to a window
// inside the server at every show, read back only when a surface needs
// their pixels.
#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <set>

#include "platform/gdi/GdiTypes.h"
#include "platform/user/x11/X11Connection.h"
#include "platform/user/x11/X11SharedSurfaces.h"

namespace platform::x11 {

class TX11DisplayBitmaps {
 public:
  TX11DisplayBitmaps(std::shared_ptr<TX11Connection> Connection, TX11SharedSurfaces& Shared);
  ~TX11DisplayBitmaps();
  TX11DisplayBitmaps(const TX11DisplayBitmaps&) = delete;
  TX11DisplayBitmaps& operator=(const TX11DisplayBitmaps&) = delete;

  // A pixmap of the screen's depth; 0 when the server refuses one that
  // large (BadAlloc) or its visual is not the surfaces' own.
  uint64_t Create(int32_t Width, int32_t Height);
  // Rows of Count from Top on, from the top of the 32-bit bitmap Rows.
  bool Fill(uint64_t Bitmap, HBITMAP Rows, int32_t Top, int32_t Count);
  void Delete(uint64_t Bitmap);
  // False for a bitmap that is not one of ours.
  bool Copy(uint64_t Bitmap, ::Window Target, POINT From, const RECT& To);
  bool Read(uint64_t Bitmap, const RECT& From, HBITMAP Into, POINT To);

 private:

  std::shared_ptr<TX11Connection> FConnection;
  TX11SharedSurfaces& FShared;
  bool FAvailable = false;
  GC FGC = nullptr;  // no exposure events: copies from pixmaps never miss pixels
  std::set<::Pixmap> FPixmaps;
};

}  // namespace platform::x11
