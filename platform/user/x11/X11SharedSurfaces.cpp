#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/user/x11/X11SharedSurfaces.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

namespace platform::x11 {

struct TX11SharedSurfaces::TSegment {
  // Weak: a surface may outlive the backend; closing the display detaches
  // the server's side by itself.
  std::weak_ptr<TX11Connection> Connection;
  XShmSegmentInfo Info{};
  XImage* Image = nullptr;  // header describing the segment, for XShmPutImage
  bool ServerAttached = false;

  TSegment() { Info.shmid = -1; Info.shmaddr = reinterpret_cast<char*>(-1); }
  ~TSegment() {
    if (auto C = Connection.lock(); C && ServerAttached) {
      XShmDetach(C->Dpy(), &Info);
      XSync(C->Dpy(), False);
    }
    if (Image != nullptr) {
      Image->data = nullptr;  // the segment is not Xlib's to free
      XDestroyImage(Image);
    }
    if (Info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(Info.shmaddr);
    if (Info.shmid >= 0) shmctl(Info.shmid, IPC_RMID, nullptr);
  }
};

bool SurfaceMatchesVisual(Display* D, int Screen) {
  const Visual* V = DefaultVisual(D, Screen);
  const int Depth = DefaultDepth(D, Screen);
  return (Depth == 24 || Depth == 32) && V->red_mask == 0xFF0000 && V->green_mask == 0xFF00 &&
         V->blue_mask == 0xFF && ImageByteOrder(D) == LSBFirst;
}

TX11SharedSurfaces::TX11SharedSurfaces(std::shared_ptr<TX11Connection> Connection)
    : FConnection(std::move(Connection)) {
  Display* D = FConnection->Dpy();
  if (std::getenv("PLUMAVEX_NO_SHM") != nullptr) return;
  if (!XShmQueryExtension(D) || !SurfaceMatchesVisual(D, FConnection->Screen())) return;
  // A server on another machine reports the extension yet refuses to attach.
  FAvailable = true;
  FAvailable = Attach(1, 1) != nullptr;
}

std::shared_ptr<TX11SharedSurfaces::TSegment> TX11SharedSurfaces::Attach(int32_t Width, int32_t Height) {
  Display* D = FConnection->Dpy();
  const int Screen = FConnection->Screen();
  auto Segment = std::make_shared<TSegment>();
  Segment->Connection = FConnection;
  Segment->Image = XShmCreateImage(D, DefaultVisual(D, Screen), static_cast<unsigned>(DefaultDepth(D, Screen)),
                                   ZPixmap, nullptr, &Segment->Info, static_cast<unsigned>(Width),
                                   static_cast<unsigned>(Height));
  if (Segment->Image == nullptr || Segment->Image->bits_per_pixel != 32) return nullptr;
  const size_t Bytes = static_cast<size_t>(Segment->Image->bytes_per_line) * static_cast<size_t>(Height);
  Segment->Info.shmid = shmget(IPC_PRIVATE, Bytes, IPC_CREAT | 0600);
  if (Segment->Info.shmid < 0) return nullptr;
  void* Address = shmat(Segment->Info.shmid, nullptr, 0);
  if (Address == reinterpret_cast<void*>(-1)) return nullptr;
  Segment->Info.shmaddr = Segment->Image->data = static_cast<char*>(Address);
  Segment->Info.readOnly = True;
  FConnection->TakeErrorCount();
  XShmAttach(D, &Segment->Info);
  XSync(D, False);
  if (FConnection->TakeErrorCount() != 0) return nullptr;
  Segment->ServerAttached = true;
  // Both sides hold it now; marked for removal, it goes when both let go,
  // even if we crash.
  shmctl(Segment->Info.shmid, IPC_RMID, nullptr);
  Segment->Info.shmid = -1;
  return Segment;
}

HBITMAP TX11SharedSurfaces::Create(int32_t Width, int32_t Height) {
  if (!FAvailable || Width <= 0 || Height <= 0) return nullptr;
  std::shared_ptr<TSegment> Segment = Attach(Width, Height);
  if (!Segment) return nullptr;
  HBITMAP Surface = CreateBitmapOverPixels(Width, Height, Segment->Info.shmaddr, Segment->Image->bytes_per_line,
                                           Segment);
  if (Surface == nullptr) return nullptr;
  for (auto It = FSurfaces.begin(); It != FSurfaces.end();)
    It = It->second.expired() ? FSurfaces.erase(It) : std::next(It);
  FSurfaces[Surface] = Segment;
  return Surface;
}

bool TX11SharedSurfaces::Put(HBITMAP Surface, ::Drawable Target, GC Gc, int Left, int Top, int Width,
                             int Height) {
  return Put(Surface, Target, Gc, Left, Top, Width, Height, Left, Top);
}

bool TX11SharedSurfaces::Put(HBITMAP Surface, ::Drawable Target, GC Gc, int Left, int Top, int Width, int Height,
                             int ToLeft, int ToTop) {
  auto It = FSurfaces.find(Surface);
  if (It == FSurfaces.end()) return false;
  std::shared_ptr<TSegment> Segment = It->second.lock();
  TBitmapView View;
  // A dead handle may come back for another bitmap: the pixels must be ours.
  if (!Segment || !GetBitmapView(Surface, View) || View.Bits != reinterpret_cast<uint8_t*>(Segment->Info.shmaddr))
    return false;
  Display* D = FConnection->Dpy();
  XShmPutImage(D, Target, Gc, Segment->Image, Left, Top, ToLeft, ToTop, static_cast<unsigned>(Width),
               static_cast<unsigned>(Height), False);
  // The server reads the segment while it carries out the request; once the
  // round trip returns it has finished with these pixels.
  XSync(D, False);
  return true;
}

}  // namespace platform::x11
