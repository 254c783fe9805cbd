#pragma once
// The X11 backend on a private Xvfb, with a second connection of the
// test's own that plays the other clients and inspects the server.
// gtest first: X's None and Bool macros would break its templates.
#include <gtest/gtest.h>

// Before Xlib too: it defines Status as a macro.
#include "tests/support/Require.h"
#include "tests/support/XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/user/WindowSystem.h"
#include "platform/user/x11/X11Factory.h"

namespace usertest {

class TX11Test : public ::testing::Test {
 protected:
  static constexpr int ScreenWidth = 640;
  static constexpr int ScreenHeight = 480;

  static void SetUpTestSuite() { StartServer({}); }
  static void StartServer(const std::vector<std::string>& ExtraArguments) {
    Server = new support::TXvfbServer(ScreenWidth, ScreenHeight, ExtraArguments);
  }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(support::Installed({"Xvfb"}));
    ASSERT_TRUE(Server->Running()) << "Xvfb could not be started";
    setenv("DISPLAY", Server->DisplayName().c_str(), 1);
    auto Driver = platform::x11::CreateX11Backend();
    ASSERT_NE(Driver, nullptr);
    InstallWindowSystemDriver(std::move(Driver));
    Peer = XOpenDisplay(Server->DisplayName().c_str());
    ASSERT_NE(Peer, nullptr);
  }

  void TearDown() override {
    ShutdownWindowSystem();
    if (Peer != nullptr) XCloseDisplay(Peer);
    Peer = nullptr;
  }

  static uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }

  // Fetches and dispatches for a while; the messages fetched.
  std::vector<TMsg> PumpFor(int Milliseconds) {
    std::vector<TMsg> Fetched;
    const uint64_t Deadline = NowMs() + static_cast<uint64_t>(Milliseconds);
    for (;;) {
      TMsg Msg;
      while (PeekMessage(&Msg, PM_REMOVE)) {
        Fetched.push_back(Msg);
        DispatchMessage(&Msg);
      }
      const uint64_t Now = NowMs();
      if (Now >= Deadline) return Fetched;
      CurrentWindowSystemDriver().WaitForEvents(static_cast<int>(std::min<uint64_t>(Deadline - Now, 20)));
    }
  }

  // Keeps our connection served while another program talks to it; the
  // messages it makes stay queued for the test to fetch.
  std::function<void()> Serving() {
    return [] { CurrentWindowSystemDriver().WaitForEvents(5); };
  }

  // The X window of ours with this name, seen from the peer connection.
  ::Window FindByName(const std::string& Name) {
    XSync(Peer, False);
    ::Window Root = 0, Parent = 0;
    ::Window* Children = nullptr;
    unsigned int Count = 0;
    XQueryTree(Peer, DefaultRootWindow(Peer), &Root, &Parent, &Children, &Count);
    ::Window Found = 0;
    for (unsigned int I = 0; I < Count && Found == 0; ++I) {
      char* WindowName = nullptr;
      if (XFetchName(Peer, Children[I], &WindowName) && WindowName != nullptr) {
        if (Name == WindowName) Found = Children[I];
        XFree(WindowName);
      }
    }
    if (Children != nullptr) XFree(Children);
    return Found;
  }

  // Topmost of the root's children (the last in stacking order).
  ::Window TopmostMapped() {
    ::Window Root = 0, Parent = 0;
    ::Window* Children = nullptr;
    unsigned int Count = 0;
    XQueryTree(Peer, DefaultRootWindow(Peer), &Root, &Parent, &Children, &Count);
    ::Window Top = 0;
    for (unsigned int I = 0; I < Count; ++I) {
      XWindowAttributes A;
      if (XGetWindowAttributes(Peer, Children[I], &A) && A.map_state == IsViewable) Top = Children[I];
    }
    if (Children != nullptr) XFree(Children);
    return Top;
  }

  HWND MakeWindow(const std::string& Caption, int X, int Y, int W, int H, uint32_t Style, uint32_t ExStyle,
                  TWindowProc Proc) {
    TCreateParams Params;
    Params.Caption = Caption;
    Params.Style = Style;
    Params.ExStyle = ExStyle;
    Params.X = X;
    Params.Y = Y;
    Params.Width = W;
    Params.Height = H;
    Params.Proc = std::move(Proc);
    return CreateWindow(Params);
  }

  static inline support::TXvfbServer* Server = nullptr;
  Display* Peer = nullptr;
};

}  // namespace usertest
