/*
 * Gives each test its own window system and a record of the messages its windows receive.
 * MakeWindow ties each window to Recorder, which appends to Received; Pump moves queued messages
 * through the same procedures. Received thus mixes sent and dispatched messages in order of
 * arrival, while Pump's result holds only fetched ones.
 */
#pragma once
// A fresh headless window system per test and windows whose procedure
// records every message it receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/user/WindowSystem.h"
#include "platform/user/headless/HeadlessBackend.h"

namespace usertest {

struct TRecorded {
  HWND Wnd;
  uint32_t Message;
  uint32_t WParam;
  int32_t LParam;
};

class THeadlessTest : public ::testing::Test {
 protected:
  static constexpr int ScreenWidth = 800;
  static constexpr int ScreenHeight = 600;

  void SetUp() override { Backend = &platform::headless::InstallHeadlessBackend(ScreenWidth, ScreenHeight); }
  void TearDown() override { ShutdownWindowSystem(); }

  TWindowProc Recorder() {
    return [this](TMsg& Msg) {
      // Recorded before the default handling, so messages sent from within that come after the one
      // that caused them.
      Received.push_back({Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam});
      return DefWindowProc(Msg);
    };
  }

  HWND MakeWindow(int X, int Y, int Width, int Height, uint32_t Style = WS_POPUP, HWND Parent = nullptr,
                  uint32_t ExStyle = 0) {
    TCreateParams Params;
    Params.Style = Style;
    Params.ExStyle = ExStyle;
    Params.X = X;
    Params.Y = Y;
    Params.Width = Width;
    Params.Height = Height;
    Params.Parent = Parent;
    Params.Proc = Recorder();
    return CreateWindow(Params);
  }

  // Fetches and dispatches until the queue is dry, without letting time pass.
  std::vector<TMsg> Pump() {
    std::vector<TMsg> Fetched;
    TMsg Msg;
    while (PeekMessage(&Msg, PM_REMOVE)) {
      Fetched.push_back(Msg);
      // WM_QUIT is returned to the test but not dispatched, and ends the loop even if more is
      // queued.
      if (Msg.message == WM_QUIT) break;
      DispatchMessage(&Msg);
    }
    return Fetched;
  }

  std::vector<uint32_t> ReceivedBy(HWND Wnd) const {
    std::vector<uint32_t> Messages;
    for (const TRecorded& R : Received)
      if (R.Wnd == Wnd) Messages.push_back(R.Message);
    return Messages;
  }

  // Counts over all recorded windows; ReceivedBy narrows to one.
  size_t CountOf(uint32_t Message) const {
    size_t Count = 0;
    for (const TRecorded& R : Received)
      if (R.Message == Message) ++Count;
    return Count;
  }

  // A test that installs another backend must point this at the new one.
  platform::headless::THeadlessBackend* Backend = nullptr;
  std::vector<TRecorded> Received;
};

}  // namespace usertest
