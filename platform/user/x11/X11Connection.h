#pragma once
// The X connection shared by the X11 backend's parts. Includes Xlib, so only
// files of this folder include it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform::x11 {

struct TDisplayCloser {
  void operator()(Display* Connection) const noexcept { XCloseDisplay(Connection); }
};

class TX11Connection {
 public:
  // Null when no display can be opened.
  static std::unique_ptr<TX11Connection> Open();
  explicit TX11Connection(Display* Connection);

  Display* Dpy() const { return FDisplay.get(); }
  ::Window Root() const { return FRoot; }
  int Screen() const { return FScreen; }
  Atom Intern(const char* Name) const { return XInternAtom(Dpy(), Name, False); }
  std::string AtomName(Atom A) const;

  // Waits until the connection is readable or TimeoutMs passes (negative:
  // without limit). False on timeout.
  bool WaitReadable(int TimeoutMs) const;
  // A server timestamp, for selection ownership (ICCCM forbids CurrentTime).
  Time ServerTime(::Window On);
  // The largest property chunk one request may carry, in bytes.
  size_t MaxPropertyBytes() const;

  // Errors of requests made since the last call, collected instead of
  // ending the program (a window that vanished, a refused focus).
  int TakeErrorCount();

  Atom WM_PROTOCOLS, WM_DELETE_WINDOW, UTF8_STRING, NET_WM_NAME, NET_WM_WINDOW_TYPE,
      NET_WM_WINDOW_TYPE_DIALOG, NET_WM_WINDOW_TYPE_NORMAL, NET_WM_STATE, NET_WM_STATE_ABOVE,
      NET_WM_STATE_FULLSCREEN, NET_ACTIVE_WINDOW, NET_SUPPORTING_WM_CHECK, MOTIF_WM_HINTS, CLIPBOARD,
      TARGETS, TIMESTAMP, MULTIPLE, INCR, TEXT, STRING_ATOM, TEXT_PLAIN_UTF8, TRANSFER, TIME_PROBE;

 private:
  std::unique_ptr<Display, TDisplayCloser> FDisplay;
  ::Window FRoot = 0;
  int FScreen = 0;
};

// Milliseconds of the monotonic clock.
uint64_t MonotonicMilliseconds();

}  // namespace platform::x11
