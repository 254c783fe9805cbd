// A top-level window drawing into a window of another program (the
// screen-saver daemon's): the host decides its place and size, and it takes
// neither focus nor a new place from us.
#include <gtest/gtest.h>

#include "platform/classes/Exceptions.h"
#include "platform/gdi/DeviceContexts.h"
#include "tests/user/HeadlessFixture.h"

namespace {

// Hosts are added to the headless Backend under a numeric id, and a window joins one by carrying
// that id in its creation parameters.
class HostWindowTest : public usertest::THeadlessTest {
 protected:
  // Recorder() as the procedure lets ReceivedMessage look up afterwards what reached the window.
  // The 50 by 50 rectangle asked for matches no host used here, so a window that kept it would
  // fail the comparisons.
  HWND MakeHosted(uint64_t Host) {
    TCreateParams Params;
    Params.Style = WS_POPUP;
    // Asked for elsewhere: the host's place wins.
    Params.X = 5;
    Params.Y = 5;
    Params.Width = 50;
    Params.Height = 50;
    Params.Proc = Recorder();
    Params.HostWindow = Host;
    return CreateWindow(Params);
  }

  static RECT ClientOnScreen(HWND Wnd) {
    RECT Rect{};
    GetWindowRect(Wnd, &Rect);
    return Rect;
  }

  bool ReceivedMessage(uint32_t Message) const {
    for (const auto& R : Received)
      if (R.Message == Message) return true;
    return false;
  }
};

bool Same(const RECT& A, const RECT& B) {
  return A.left == B.left && A.top == B.top && A.right == B.right && A.bottom == B.bottom;
}

TEST_F(HostWindowTest, TakesTheHostsPlaceAndKeepsIt) {
  const RECT Host{100, 50, 420, 290};
  HWND Wnd = MakeHosted(Backend->AddHostWindow(Host));
  EXPECT_TRUE(Same(ClientOnScreen(Wnd), Host));
  // The surface must have the host's size: 420 - 100 = 320 wide and 290 - 50 = 240 high.
  BITMAP Surface{};
  ASSERT_NE(GetObject(GetWindowSurface(Wnd), sizeof Surface, &Surface), 0);
  EXPECT_EQ(Surface.bmWidth, 320);
  EXPECT_EQ(Surface.bmHeight, 240);

  // Three different ways to move or resize, none of which may change the window's own rectangle,
  // the native one or the zoomed state.
  MoveWindow(Wnd, 0, 0, 10, 10, true);
  SetWindowPos(Wnd, HWND_TOP, 7, 7, 70, 70, 0);
  ShowWindow(Wnd, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(Same(ClientOnScreen(Wnd), Host));
  EXPECT_TRUE(Same(Backend->NativeBounds(Wnd), Host)) << "asked the host's window to move";
  EXPECT_FALSE(IsZoomed(Wnd));
}

TEST_F(HostWindowTest, TakesNoFocusFromTheHost) {
  HWND Wnd = MakeHosted(Backend->AddHostWindow({0, 0, 320, 240}));
  ShowWindow(Wnd, SW_SHOW);
  // Asking for the focus outright must not move the native focus either.
  SetFocus(Wnd);
  EXPECT_EQ(Backend->NativeFocus(), nullptr);
}

TEST_F(HostWindowTest, FollowsTheHostsSize) {
  const uint64_t Host = Backend->AddHostWindow({0, 0, 320, 240});
  HWND Wnd = MakeHosted(Host);
  ShowWindow(Wnd, SW_SHOW);
  Pump();
  // Drops what creation and showing recorded, so a WM_SIZE found below comes from the host's
  // change.
  Received.clear();
  // No Pump follows, so the new place and WM_SIZE must have arrived by the time this returns. The
  // new size is 650 - 10 = 640 by 500 - 20 = 480.
  Backend->MoveHostWindow(Host, {10, 20, 650, 500});
  EXPECT_TRUE(Same(ClientOnScreen(Wnd), RECT{10, 20, 650, 500}));
  EXPECT_TRUE(ReceivedMessage(WM_SIZE));
  BITMAP Surface{};
  ASSERT_NE(GetObject(GetWindowSurface(Wnd), sizeof Surface, &Surface), 0);
  EXPECT_EQ(Surface.bmWidth, 640);
  EXPECT_EQ(Surface.bmHeight, 480);
}

TEST_F(HostWindowTest, HostGoneMeansClose) {
  const uint64_t Host = Backend->AddHostWindow({0, 0, 320, 240});
  HWND Wnd = MakeHosted(Host);
  ShowWindow(Wnd, SW_SHOW);
  Pump();
  Backend->DestroyHostWindow(Host);
  bool Closed = false;
  // The loss of the host comes through the queue as WM_CLOSE, not as a direct destruction.
  for (const TMsg& Msg : Pump())
    if (Msg.hwnd == Wnd && Msg.message == WM_CLOSE) Closed = true;
  EXPECT_TRUE(Closed);
}

TEST_F(HostWindowTest, RootWindowIsTheWholeScreen) {
  HWND Wnd = MakeHosted(HostRootWindow);
  EXPECT_TRUE(Same(ClientOnScreen(Wnd), RECT{0, 0, ScreenWidth, ScreenHeight}));
}

TEST_F(HostWindowTest, NoSuchHostIsRefused) {
  // No host was added under this id, so creation itself must throw.
  EXPECT_THROW(MakeHosted(0x7ffffff), EOutOfResources);
}

}  // namespace
