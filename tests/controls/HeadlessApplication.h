#pragma once
// A fresh application on a fresh headless window system for each test, with
// message boxes closed as soon as they open (their texts stay recorded).
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/controls/Application.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/headless/HeadlessBackend.h"

namespace testing_support {

constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;

class HeadlessApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    Backend = &platform::headless::InstallHeadlessBackend(ScreenWidth, ScreenHeight);
    ResetApplication();
    Application->SetOnModalBegin([](TForm& Box) { Box.SetModalResult(mrOk); });
  }
  void TearDown() override {
    Application->DestroyForms();
    ResetApplication();
  }

  // Handles everything queued, the way the loop would.
  void Pump() { Application->ProcessMessages(); }

  // The colour (0x00RRGGBB) of a pixel of a window's surface.
 public:
  static uint32_t SurfacePixel(HWND Window, int X, int Y) {
    TBitmapView view;
    if (!GetBitmapView(GetWindowSurface(Window), view) || X < 0 || Y < 0 || X >= view.Width || Y >= view.Height)
      return 0xFFFFFFFFu;
    return reinterpret_cast<const uint32_t*>(view.Row(Y))[X];
  }

 protected:

  // Clicks at a point of the form's client area.
  void ClickAt(TForm& Form, int X, int Y) {
    POINT p{X, Y};
    ClientToScreen(Form.Handle(), &p);
    Backend->InjectClick(p.x, p.y);
  }

  platform::headless::THeadlessBackend* Backend = nullptr;
};

constexpr uint32_t Rgb(uint8_t R, uint8_t G, uint8_t B) { return uint32_t{R} << 16 | uint32_t{G} << 8 | B; }

}  // namespace testing_support
