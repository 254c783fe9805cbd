#pragma once
// The real program on a private Xvfb, as a user meets it: started as the
// saver or the dialog with its own settings folder, driven by xdotool, its
// boxes closed by clicks on their buttons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Require.h"
#include "tests/support/XServer.h"

namespace shelltest {

using namespace std::chrono_literals;

// Where the dialog's controls sit in its client area (the notebook's page
// starts at 5, 26).
struct TClientPoint {
  int X, Y;
};
constexpr TClientPoint ExitButton{5 + 280 + 30, 26 + 177 + 12};
constexpr TClientPoint SaveButton{5 + 280 + 30, 26 + 217 + 12};
constexpr TClientPoint TestButton{5 + 280 + 30, 26 + 256 + 12};
constexpr TClientPoint ChangeButton{5 + 8 + 22, 26 + 256 + 12};
constexpr TClientPoint NameField{5 + 64 + 100, 26 + 258 + 11};
// The middle of Shape1, where the preview is centred.
constexpr TClientPoint PreviewCentre{5 + 9 + 264 / 2, 26 + 8 + 233 / 2};

class ProgramSession : public ::testing::Test {
 public:
  void StoreName(const std::string& Name) {
    std::ofstream(SettingsPath(), std::ios::trunc) << "[Config]\nGif=" << Name << "\n";
  }

 protected:
  static constexpr int ScreenWidth = 1024;
  static constexpr int ScreenHeight = 768;

  static void SetUpTestSuite() { Server = new support::TXvfbServer(ScreenWidth, ScreenHeight); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(support::Installed({"Xvfb", "xdotool", "import", "convert"}));
    ASSERT_TRUE(Server->Running()) << "Xvfb could not be started";
    Scratch = std::filesystem::temp_directory_path() /
              ("plumavex-session-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Scratch);
    std::filesystem::create_directories(Scratch / "config");
    Environment = {{"XDG_CONFIG_HOME", (Scratch / "config").string()},
                   {"PLUMAVEX_INSTANCE_LOCK", (Scratch / "instance.lock").string()}};
    Server->Run("xdotool mousemove 10 10");
  }

  void TearDown() override { std::filesystem::remove_all(Scratch); }

  std::filesystem::path SettingsPath() const { return Scratch / "config" / "plumavex.INI"; }

  std::unique_ptr<support::TChildProcess> Start(std::vector<std::string> Arguments) {
    Arguments.insert(Arguments.begin(), PLUMAVEX_PROGRAM);
    return Server->Start(Arguments, {-1, Environment});
  }

  // The dialog's window once it shows; empty when it does not.
  std::string WaitForDialog() {
    const std::string window = support::WaitForWindow(*Server, "^Configuration$", 5s);
    if (!window.empty()) std::this_thread::sleep_for(200ms);
    return window;
  }

  void ClickIn(const std::string& Window, TClientPoint Point, int Button = 1) {
    Server->Run("xdotool mousemove --window " + Window + " " + std::to_string(Point.X) + " " +
                std::to_string(Point.Y) + " click " + std::to_string(Button));
  }

  // A window's place and size on the screen.
  struct TGeometry {
    int X = 0, Y = 0, Width = 0, Height = 0;
  };
  TGeometry GeometryOf(const std::string& Window) {
    TGeometry g;
    const std::string text = Server->Run("xdotool getwindowgeometry " + Window).Text();
    const size_t position = text.find("Position: ");
    const size_t geometry = text.find("Geometry: ");
    if (position != std::string::npos) std::sscanf(text.c_str() + position, "Position: %d,%d", &g.X, &g.Y);
    if (geometry != std::string::npos) std::sscanf(text.c_str() + geometry, "Geometry: %dx%d", &g.Width, &g.Height);
    return g;
  }

  // The error box that shows now, closed by a click on its button; its
  // text is not readable from outside, so the test counts boxes.
  bool CloseErrorBox() {
    const std::string box = support::WaitForWindow(*Server, "^Error$", 5s);
    if (box.empty()) return false;
    const TGeometry g = GeometryOf(box);
    ClickIn(box, {g.Width / 2, g.Height - 20});
    // Another box may follow at once: this one must go.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    for (;;) {
      const std::vector<std::string> boxes = support::VisibleWindows(*Server, "^Error$");
      if (std::find(boxes.begin(), boxes.end(), box) == boxes.end()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
  }

  bool WaitForNoWindow(const std::string& Pattern, std::chrono::milliseconds Timeout) {
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    while (!support::VisibleWindows(*Server, Pattern).empty()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  std::string StoredSettings() {
    std::ifstream in(SettingsPath());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static bool EndsWithin(support::TChildProcess& Program, std::chrono::milliseconds Timeout, int Status = 0) {
    const std::optional<int> status = Program.Wait(Timeout);
    return status.has_value() && *status == Status;
  }

  static inline support::TXvfbServer* Server = nullptr;
  std::filesystem::path Scratch;
  std::map<std::string, std::string> Environment;
};

}  // namespace shelltest
