// The dialog's name field against the X selections on a real X server: a
// path copied in a file manager or terminal (xclip plays them) is pasted
// with the keys or the middle button, previewed and saved as it was copied.
#include <thread>

#include "tests/shell/ProgramSession.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace shelltest;
using support::RunCommand;
using support::TChildProcess;

namespace {

class EditFieldEndToEnd : public ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(support::Installed({"xclip"}));
  }

  // xclip owning Selection with File's bytes, as long as the object lives.
  std::unique_ptr<TChildProcess> XclipOwns(const std::string& Selection, const fs::path& File,
                                          const std::string& Expected) {
    auto xclip = Server->Start({"xclip", "-quiet", "-selection", Selection, "-i", File.string()}, {-1, {}});
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (SelectionText(Selection) != Expected && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    EXPECT_EQ(SelectionText(Selection), Expected) << "xclip does not own " << Selection;
    return xclip;
  }

  std::optional<std::string> SelectionText(const std::string& Selection) {
    const support::TRunResult result = Server->Run("xclip -o -selection " + Selection);
    if (result.ExitStatus != 0) return std::nullopt;
    return result.Text();
  }

  // Waits until the screen shows Colour at a point of the dialog's client area.
  bool WaitForColour(const std::string& Dialog, TClientPoint Point, uint32_t Colour,
                     std::chrono::milliseconds Timeout = 5s) {
    const TGeometry origin = GeometryOf(Dialog);
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    do {
      if (support::CaptureScreen(*Server).Pixel(origin.X + Point.X, origin.Y + Point.Y) == Colour) return true;
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }
};

// One flat colour no other part of the dialog shows.
constexpr uint32_t PictureColour = 0x12AB34;

TEST_F(EditFieldEndToEnd, APathCopiedElsewhereIsPastedPreviewedAndSaved) {
  const fs::path picture = Scratch / "copied from a terminal.gif";
  ASSERT_EQ(RunCommand({"convert", "-size", "60x40", "xc:#12AB34", picture.string()}).has_value(), true);
  // A terminal's copy of a path often brings its line break along.
  const fs::path copied = Scratch / "copied.txt";
  std::ofstream(copied) << picture.string() << "\n";
  const struct {
    const char* What;
    const char* Selection;
    const char* Command;  // run with the pointer over the field
  } cases[] = {
      {"ctrl+v", "clipboard", "key ctrl+v"},
      {"shift+Insert", "clipboard", "key shift+Insert"},
      {"middle click", "primary", "click 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove(SettingsPath());
    auto xclip = XclipOwns(c.Selection, copied, picture.string() + "\n");
    auto dialog = Start({});
    const std::string window = WaitForDialog();
    ASSERT_FALSE(window.empty());
    ASSERT_FALSE(WaitForColour(window, PreviewCentre, PictureColour, 0ms)) << "previewed before the paste";
    ClickIn(window, NameField);
    Server->Run("xdotool " + std::string(c.Command));
    EXPECT_TRUE(WaitForColour(window, PreviewCentre, PictureColour)) << "the pasted picture is not previewed";
    ClickIn(window, SaveButton);
    EXPECT_TRUE(EndsWithin(*dialog, 3s));
    EXPECT_EQ(StoredSettings(), "[Config]\nGif=" + picture.string() + "\n");
  }
}

TEST_F(EditFieldEndToEnd, WhatIsSelectedOrCopiedInTheFieldOtherProgramsPaste) {
  auto dialog = Start({});
  const std::string window = WaitForDialog();
  ASSERT_FALSE(window.empty());
  ClickIn(window, NameField);
  Server->Run("xdotool type --delay 5 'a name/to share'");
  Server->Run("xdotool key ctrl+a");
  EXPECT_EQ(SelectionText("primary"), "a name/to share");
  // A double click on the field's first word, just inside its left edge.
  Server->Run("xdotool mousemove --window " + window + " " + std::to_string(5 + 64 + 6) + " " +
              std::to_string(NameField.Y) + " click --repeat 2 --delay 80 1");
  EXPECT_EQ(SelectionText("primary"), "a");
  Server->Run("xdotool key End shift+Left shift+Left shift+Left shift+Left shift+Left ctrl+c");
  EXPECT_EQ(SelectionText("primary"), "share");
  EXPECT_EQ(SelectionText("clipboard"), "share");
  // A cut is copied too, and leaves the rest of the name.
  Server->Run("xdotool key ctrl+a ctrl+x");
  EXPECT_EQ(SelectionText("clipboard"), "a name/to share");
  Server->Run("xdotool key ctrl+v ctrl+v");
  ClickIn(window, SaveButton);
  EXPECT_TRUE(EndsWithin(*dialog, 3s));
  EXPECT_EQ(StoredSettings(), "[Config]\nGif=a name/to sharea name/to share\n");
}

}  // namespace
