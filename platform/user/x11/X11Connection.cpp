/*
 * Opens and owns the Xlib connection and supplies what the other X11 code builds on: atoms
 * interned once, a bounded wait on the socket, server timestamps and the size one request may
 * have. X errors arrive later than the requests that caused them, so a handler counts them and
 * TakeErrorCount collects the sum after a round trip.
 */
#include "platform/user/x11/X11Connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace platform::x11 {

namespace {

// Shared by the whole process, as Xlib's error handler is, and not kept per connection.
int ErrorCount = 0;

// Replaces Xlib's default handler, which would end the program.
int CountError(Display*, XErrorEvent*) {
  ++ErrorCount;
  return 0;
}

}  // namespace

uint64_t MonotonicMilliseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::unique_ptr<TX11Connection> TX11Connection::Open() {
  Display* Connection = XOpenDisplay(nullptr);
  if (Connection == nullptr) return nullptr;
  return std::make_unique<TX11Connection>(Connection);
}

// Takes ownership of Connection, which FDisplay closes at the end. The handler is installed before
// the requests below, so their errors are counted as well.
TX11Connection::TX11Connection(Display* Connection) : FDisplay(Connection) {
  XSetErrorHandler(CountError);
  FScreen = DefaultScreen(Connection);
  FRoot = RootWindow(Connection, FScreen);
  WM_PROTOCOLS = Intern("WM_PROTOCOLS");
  WM_DELETE_WINDOW = Intern("WM_DELETE_WINDOW");
  UTF8_STRING = Intern("UTF8_STRING");
  NET_WM_NAME = Intern("_NET_WM_NAME");
  NET_WM_WINDOW_TYPE = Intern("_NET_WM_WINDOW_TYPE");
  NET_WM_WINDOW_TYPE_DIALOG = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
  NET_WM_WINDOW_TYPE_NORMAL = Intern("_NET_WM_WINDOW_TYPE_NORMAL");
  NET_WM_STATE = Intern("_NET_WM_STATE");
  NET_WM_STATE_ABOVE = Intern("_NET_WM_STATE_ABOVE");
  NET_WM_STATE_FULLSCREEN = Intern("_NET_WM_STATE_FULLSCREEN");
  NET_ACTIVE_WINDOW = Intern("_NET_ACTIVE_WINDOW");
  NET_SUPPORTING_WM_CHECK = Intern("_NET_SUPPORTING_WM_CHECK");
  MOTIF_WM_HINTS = Intern("_MOTIF_WM_HINTS");
  CLIPBOARD = Intern("CLIPBOARD");
  TARGETS = Intern("TARGETS");
  TIMESTAMP = Intern("TIMESTAMP");
  MULTIPLE = Intern("MULTIPLE");
  INCR = Intern("INCR");
  TEXT = Intern("TEXT");
  STRING_ATOM = XA_STRING;
  TEXT_PLAIN_UTF8 = Intern("text/plain;charset=utf-8");
  TRANSFER = Intern("PLUMAVEX_TRANSFER");
  TIME_PROBE = Intern("PLUMAVEX_TIME");
}

std::string TX11Connection::AtomName(Atom A) const {
  if (A == 0) return {};
  char* Name = XGetAtomName(Dpy(), A);
  if (Name == nullptr) return {};
  std::string Result(Name);
  XFree(Name);
  return Result;
}

// Flushes first, because the server cannot answer requests that still sit in the output buffer.
// Poll sees only the socket, so callers must look through Xlib's own event queue before waiting
// here.
bool TX11Connection::WaitReadable(int TimeoutMs) const {
  XFlush(Dpy());
  pollfd Poll{ConnectionNumber(Dpy()), POLLIN, 0};
  for (;;) {
    const int Ready = poll(&Poll, 1, TimeoutMs);
    if (Ready >= 0) return Ready > 0;
    if (errno != EINTR) return false;
  }
}

// On must have PropertyChangeMask selected, or no notice comes and the result after one second is
// CurrentTime.
Time TX11Connection::ServerTime(::Window On) {
  // A zero-length append makes the server report its time in PropertyNotify.
  unsigned char Nothing = 0;
  XChangeProperty(Dpy(), On, TIME_PROBE, XA_STRING, 8, PropModeAppend, &Nothing, 0);
  XEvent Event;
  const uint64_t Deadline = MonotonicMilliseconds() + 1000;
  for (;;) {
    if (XCheckTypedWindowEvent(Dpy(), On, PropertyNotify, &Event) && Event.xproperty.atom == TIME_PROBE)
      return Event.xproperty.time;
    const uint64_t Now = MonotonicMilliseconds();
    if (Now >= Deadline) return CurrentTime;
    WaitReadable(static_cast<int>(Deadline - Now));
    XEventsQueued(Dpy(), QueuedAfterReading);
  }
}

size_t TX11Connection::MaxPropertyBytes() const {
  long Units = XExtendedMaxRequestSize(Dpy());
  // Zero means that the server lacks big requests, so the ordinary limit applies. Units are four
  // bytes: 65535 of them give 262140 - 1024 = 261116.
  if (Units == 0) Units = XMaxRequestSize(Dpy());
  // A request's header and the property's fields take some of it.
  return static_cast<size_t>(std::max<long>(Units * 4 - 1024, 4096));
}

int TX11Connection::TakeErrorCount() {
  // Waits until the server has handled all earlier requests, so that their errors are in the
  // count. Calling this before an operation clears old errors, and calling it after tells whether
  // the operation failed.
  XSync(Dpy(), False);
  const int Count = ErrorCount;
  ErrorCount = 0;
  return Count;
}

}  // namespace platform::x11
