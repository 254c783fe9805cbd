// The window system's two hot paths: a full-screen present on a real X
// server (what every animation frame costs after it is composed), measured
// against memcpy of the same bytes in the same run, and the queue's
// post-fetch-dispatch round on the headless backend.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/user/WindowSystem.h"
#include "platform/user/headless/HeadlessBackend.h"
#include "platform/user/x11/X11Factory.h"
#include "tests/support/XServer.h"

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

double MemcpySeconds(size_t Bytes, int Rounds) {
  std::vector<uint8_t> From(Bytes, 1), To(Bytes);
  auto Start = std::chrono::steady_clock::now();
  for (int I = 0; I < Rounds; ++I) {
    std::memcpy(To.data(), From.data(), Bytes);
    benchmark::DoNotOptimize(To.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// The server has drawn what was sent once a round trip returns.
void XSyncForBench() {
  POINT Ignored;
  GetCursorPos(&Ignored);
}

void FullScreenPresent(benchmark::State& State) {
  if (!support::ProgramInstalled("Xvfb")) {
    State.SkipWithError("Xvfb is not installed");
    return;
  }
  support::TXvfbServer Server(Width, Height);
  setenv("DISPLAY", Server.DisplayName().c_str(), 1);
  auto Driver = platform::x11::CreateX11Backend();
  if (!Driver) {
    State.SkipWithError("no display");
    return;
  }
  InstallWindowSystemDriver(std::move(Driver));
  TCreateParams Params;
  Params.Caption = "bench";
  Params.Style = WS_POPUP;
  Params.ExStyle = WS_EX_TOPMOST;
  Params.Width = Width;
  Params.Height = Height;
  HWND Wnd = CreateWindow(Params);
  ShowWindow(Wnd, SW_SHOWMAXIMIZED);
  UpdateWindow(Wnd);
  int64_t Frames = 0;
  double PresentSeconds = 0;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    InvalidateRect(Wnd, nullptr, false);
    UpdateWindow(Wnd);  // paints and presents the whole surface in one transfer
    XSyncForBench();
    PresentSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    ++Frames;
  }
  const size_t Bytes = static_cast<size_t>(Width) * Height * 4;
  const double CopySeconds = MemcpySeconds(Bytes, static_cast<int>(Frames));
  State.SetBytesProcessed(Frames * static_cast<int64_t>(Bytes));
  State.counters["MPixels/s"] = PresentSeconds > 0 ? static_cast<double>(Frames) * Width * Height / 1e6 / PresentSeconds : 0;
  // How many memcpys of the frame one present costs.
  State.counters["vs_memcpy"] = CopySeconds > 0 ? PresentSeconds / CopySeconds : 0;
  ShutdownWindowSystem();
}
BENCHMARK(FullScreenPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

void QueueRound(benchmark::State& State) {
  platform::headless::InstallHeadlessBackend(640, 480);
  TCreateParams Params;
  int64_t Handled = 0;
  Params.Proc = [&](TMsg& Msg) {
    Handled += Msg.message == WM_USER;
    return 0;
  };
  HWND Wnd = CreateWindow(Params);
  for (auto _ : State) {
    PostMessage(Wnd, WM_USER, 0, 0);
    TMsg Msg;
    PeekMessage(&Msg, PM_REMOVE);
    DispatchMessage(&Msg);
  }
  State.SetItemsProcessed(Handled);
  ShutdownWindowSystem();
}
BENCHMARK(QueueRound);

}  // namespace

BENCHMARK_MAIN();
