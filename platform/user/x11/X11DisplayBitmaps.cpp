/*
 * Uses server pixmap ids as bitmap handles and checks them against FPixmaps, so an unknown id
 * makes a call fail or do nothing. Create reserves the pixmap, Fill uploads rows to it, Copy draws
 * from it to a window and Read fetches pixels back into a 32-bit surface. Create and Fill end in
 * TakeErrorCount, a round trip, since the server's refusals arrive late; Copy only flushes and
 * does not wait.
 */
#include "platform/user/x11/X11DisplayBitmaps.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/Bitmaps.h"

namespace platform::x11 {

namespace {

// Right and bottom are exclusive, so a rectangle may end exactly at Width and Height. Empty and
// inverted ones are refused too, which spares Read a separate size test.
bool InsideView(const TBitmapView& View, const RECT& R) {
  return R.left >= 0 && R.top >= 0 && R.right <= View.Width && R.bottom <= View.Height && R.right > R.left &&
         R.bottom > R.top;
}

}  // namespace

TX11DisplayBitmaps::TX11DisplayBitmaps(std::shared_ptr<TX11Connection> Connection, TX11SharedSurfaces& Shared)
    : FConnection(std::move(Connection)), FShared(Shared) {
  Display* D = FConnection->Dpy();
  // When this is false, Create returns 0 and FPixmaps stays empty, so the other methods refuse
  // whatever they are given.
  FAvailable = SurfaceMatchesVisual(D, FConnection->Screen());
  XGCValues Values{};
  Values.graphics_exposures = False;
  FGC = XCreateGC(D, FConnection->Root(), GCGraphicsExposures, &Values);
}

// The display is still open here: FConnection is a member and lets go of it only after this body.
TX11DisplayBitmaps::~TX11DisplayBitmaps() {
  Display* D = FConnection->Dpy();
  for (::Pixmap P : FPixmaps) XFreePixmap(D, P);
  XFreeGC(D, FGC);
}

uint64_t TX11DisplayBitmaps::Create(int32_t Width, int32_t Height) {
  // X coordinates are signed 16-bit numbers, hence the limit of 32767.
  if (!FAvailable || Width <= 0 || Height <= 0 || Width > 32767 || Height > 32767) return 0;
  Display* D = FConnection->Dpy();
  // Clears errors of earlier requests, so that the count below speaks for this pixmap alone.
  FConnection->TakeErrorCount();
  const ::Pixmap Made = XCreatePixmap(D, FConnection->Root(), static_cast<unsigned>(Width),
                                      static_cast<unsigned>(Height),
                                      static_cast<unsigned>(DefaultDepth(D, FConnection->Screen())));
  // The server's refusal (BadAlloc) arrives as an error, not as a null id.
  if (Made == 0) return 0;
  if (FConnection->TakeErrorCount() != 0) {
    // Freeing an id the server refused may raise an error of its own; the next call removes it, so
    // that it is not blamed on a later operation.
    XFreePixmap(D, Made);
    FConnection->TakeErrorCount();
    return 0;
  }
  FPixmaps.insert(Made);
  return Made;
}

// Large bitmaps can be uploaded in bands: Rows is read from its own first row, while Top says
// where the band lands in the pixmap. Count 64 at Top 128 fills rows 128 to 191.
bool TX11DisplayBitmaps::Fill(uint64_t Bitmap, HBITMAP Rows, int32_t Top, int32_t Count) {
  TBitmapView View;
  if (FPixmaps.count(static_cast<::Pixmap>(Bitmap)) == 0 || !GetBitmapView(Rows, View) || View.BitsPixel != 32 ||
      Count <= 0 || Count > View.Height || View.Stride <= 0)
    return false;
  const auto Target = static_cast<::Pixmap>(Bitmap);
  Display* D = FConnection->Dpy();
  // Shared memory is tried first; when it is not taken, the pixels go through the connection with
  // XPutImage.
  if (!FShared.Put(Rows, Target, FGC, 0, 0, View.Width, Count, 0, Top)) {
    const int Screen = FConnection->Screen();
    XImage* Image = XCreateImage(D, DefaultVisual(D, Screen), static_cast<unsigned>(DefaultDepth(D, Screen)),
                                 ZPixmap, 0, reinterpret_cast<char*>(View.Bits), static_cast<unsigned>(View.Width),
                                 static_cast<unsigned>(Count), 32, static_cast<int>(View.Stride));
    if (Image == nullptr) return false;
    // States the order of the bytes in our memory, so that Xlib swaps them for a server that uses
    // the other one.
    Image->byte_order = LSBFirst;
    XPutImage(D, Target, FGC, Image, 0, 0, 0, Top, static_cast<unsigned>(View.Width), static_cast<unsigned>(Count));
    Image->data = nullptr;  // the pixels belong to the bitmap
    XDestroyImage(Image);
  }
  return FConnection->TakeErrorCount() == 0;
}

// An id that is unknown or already deleted is ignored, so a second Delete does not reach the
// server.
void TX11DisplayBitmaps::Delete(uint64_t Bitmap) {
  auto It = FPixmaps.find(static_cast<::Pixmap>(Bitmap));
  if (It == FPixmaps.end()) return;
  XFreePixmap(FConnection->Dpy(), *It);
  FPixmaps.erase(It);
  // Let the server give the memory back now, not at the next request.
  XFlush(FConnection->Dpy());
}

// The size comes from To alone: From (5, 5) with To (10, 20)-(110, 70) copies 100 by 50 pixels to
// (10, 20). True means the copy was sent, not that the server has done it.
bool TX11DisplayBitmaps::Copy(uint64_t Bitmap, ::Window Target, POINT From, const RECT& To) {
  if (FPixmaps.count(static_cast<::Pixmap>(Bitmap)) == 0 || To.right <= To.left || To.bottom <= To.top) return false;
  Display* D = FConnection->Dpy();
  XCopyArea(D, static_cast<::Pixmap>(Bitmap), Target, FGC, From.x, From.y, static_cast<unsigned>(To.right - To.left),
            static_cast<unsigned>(To.bottom - To.top), To.left, To.top);
  XFlush(D);
  return true;
}

// Only the destination is checked here; a From that leaves the pixmap is refused by the server,
// and XGetImage then returns null.
bool TX11DisplayBitmaps::Read(uint64_t Bitmap, const RECT& From, HBITMAP Into, POINT To) {
  TBitmapView View;
  const int Width = From.right - From.left, Height = From.bottom - From.top;
  if (FPixmaps.count(static_cast<::Pixmap>(Bitmap)) == 0 || !GetBitmapView(Into, View) || View.BitsPixel != 32 ||
      !InsideView(View, RECT{To.x, To.y, To.x + Width, To.y + Height}))
    return false;
  Display* D = FConnection->Dpy();
  XImage* Image = XGetImage(D, static_cast<::Pixmap>(Bitmap), From.left, From.top, static_cast<unsigned>(Width),
                            static_cast<unsigned>(Height), AllPlanes, ZPixmap);
  if (Image == nullptr) return false;
  // The loop copies whole 32-bit words, which is right only for this layout. Any other one leaves
  // Into untouched and returns false.
  const bool Fits = Image->bits_per_pixel == 32 && Image->byte_order == LSBFirst;
  for (int Y = 0; Fits && Y < Height; ++Y) {
    // Rows are found by the image's own bytes_per_line, which may include padding beyond Width *
    // 4.
    const auto* Source = reinterpret_cast<const uint32_t*>(Image->data + static_cast<ptrdiff_t>(Y) * Image->bytes_per_line);
    auto* Target = reinterpret_cast<uint32_t*>(View.Row(To.y + Y)) + To.x;
    // A depth-24 pixmap leaves the top byte to the server; surfaces keep it clear.
    for (int X = 0; X < Width; ++X) Target[X] = Source[X] & 0xFFFFFFu;
  }
  XDestroyImage(Image);
  return Fits;
}

}  // namespace platform::x11
