/*
 * Acts as a second X client over one display connection: it makes and changes windows, tries input
 * grabs and reads pixels back from the root window. The constructor opens the connection and the
 * window, grab and capture methods use it unchecked, so Connected must be true before they are
 * called. Requests that change something are followed by XSync, so the server has processed them
 * before the method returns.
 */
#include "tests/shell/XPeer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <thread>

namespace shelltest {

// Dpy stays null when the display could not be opened, and Root is set only together with it.
struct TXPeer::TState {
  Display* Dpy = nullptr;
  ::Window Root = 0;
};

TXPeer::TXPeer(const std::string& DisplayName) : F(std::make_unique<TState>()) {
  F->Dpy = XOpenDisplay(DisplayName.c_str());
  if (F->Dpy != nullptr) F->Root = DefaultRootWindow(F->Dpy);
}

TXPeer::~TXPeer() {
  if (F->Dpy != nullptr) XCloseDisplay(F->Dpy);
}

bool TXPeer::Connected() const { return F->Dpy != nullptr; }

uint64_t TXPeer::CreateWindow(int X, int Y, int Width, int Height, uint32_t Background) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = Background;
  // No window manager runs: the window stays where it is put.
  attributes.override_redirect = True;
  const ::Window id = XCreateWindow(F->Dpy, F->Root, X, Y, static_cast<unsigned>(Width), static_cast<unsigned>(Height),
                                    0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect,
                                    &attributes);
  XMapRaised(F->Dpy, id);
  XSync(F->Dpy, False);
  // Looks up to 200 times, 5 ms apart, so about one second at most; the id is returned even if the
  // window never became viewable.
  for (int i = 0; i < 200; ++i) {
    XWindowAttributes state;
    if (XGetWindowAttributes(F->Dpy, id, &state) && state.map_state == IsViewable) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return id;
}

void TXPeer::DestroyWindow(uint64_t Id) {
  XDestroyWindow(F->Dpy, static_cast<::Window>(Id));
  XSync(F->Dpy, False);
}

void TXPeer::ResizeWindow(uint64_t Id, int Width, int Height) {
  XResizeWindow(F->Dpy, static_cast<::Window>(Id), static_cast<unsigned>(Width), static_cast<unsigned>(Height));
  XSync(F->Dpy, False);
}

TScreenShot TXPeer::Capture(int X, int Y, int Width, int Height) {
  TScreenShot shot;
  XImage* image = XGetImage(F->Dpy, F->Root, X, Y, static_cast<unsigned>(Width), static_cast<unsigned>(Height),
                            AllPlanes, ZPixmap);
  // A failed read gives an empty shot with Width and Height 0.
  if (image == nullptr) return shot;
  shot.Width = Width;
  shot.Height = Height;
  shot.Rgb.reserve(static_cast<size_t>(Width) * Height * 3);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      // The shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: pixel
      // 0x336699 gives the bytes 0x33, 0x66, 0x99.
      const unsigned long pixel = XGetPixel(image, x, y);
      shot.Rgb.push_back(static_cast<uint8_t>((pixel & image->red_mask) >> 16));
      shot.Rgb.push_back(static_cast<uint8_t>((pixel & image->green_mask) >> 8));
      shot.Rgb.push_back(static_cast<uint8_t>(pixel & image->blue_mask));
    }
  XDestroyImage(image);
  return shot;
}

bool TXPeer::CanGrabInput() {
  // Both grabs are tried and both are released whatever they return; an ungrab has no effect when
  // this client holds nothing.
  const bool keyboard = XGrabKeyboard(F->Dpy, F->Root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  const bool pointer = XGrabPointer(F->Dpy, F->Root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                    CurrentTime) == GrabSuccess;
  XUngrabKeyboard(F->Dpy, CurrentTime);
  XUngrabPointer(F->Dpy, CurrentTime);
  XSync(F->Dpy, False);
  return keyboard && pointer;
}

bool TXPeer::CursorVisibleAt(int X, int Y) {
  XWarpPointer(F->Dpy, None, F->Root, 0, 0, 0, 0, X, Y);
  XSync(F->Dpy, False);
  XFixesCursorImage* cursor = XFixesGetCursorImage(F->Dpy);
  if (cursor == nullptr) return false;
  bool visible = false;
  // The cursor's pixels are ARGB with alpha in the top byte, so a single pixel such as 0xFF000000
  // counts as visible and a fully transparent image does not.
  for (size_t i = 0; i < static_cast<size_t>(cursor->width) * cursor->height; ++i)
    if ((cursor->pixels[i] >> 24) != 0) visible = true;
  XFree(cursor);
  return visible;
}

}  // namespace shelltest
