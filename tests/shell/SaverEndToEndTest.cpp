// The program as a new user meets it, on a real X server: the saver started
// with "/S", the dialog otherwise, driven by xdotool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "tests/support/Require.h"
#include "tests/support/XServer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace support;

namespace {

// The server in SetUpTestSuite is created at this size, and the centre (640, 512) is what the
// expected rectangles below are reckoned from.
constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 1024;
const fs::path Corpus = PLUMAVEX_CORPUS_DIR;
// The built-in animation's place on this screen: 68 x 97, centred.
constexpr int BuiltinLeft = ScreenWidth / 2 - 68 / 2;
// Integer division takes 97 / 2 down to 48, so the top is 512 - 48 = 464 and the animation covers
// rows 464 to 560. Its columns run from 606 to 673.
constexpr int BuiltinTop = ScreenHeight / 2 - 97 / 2;

// Where the dialog's controls sit in its client area (the notebook's page
// starts at 5, 26).
struct TClientPoint {
  int X, Y;
};
// The sums start with the page's own offset, since clicks are given relative to the whole window:
// Exit comes to (315, 215).
constexpr TClientPoint ExitButton{5 + 280 + 30, 26 + 177 + 12};
constexpr TClientPoint SaveButton{5 + 280 + 30, 26 + 217 + 12};
constexpr TClientPoint TestButton{5 + 280 + 30, 26 + 256 + 12};
constexpr TClientPoint ChangeButton{5 + 8 + 22, 26 + 256 + 12};
constexpr TClientPoint NameField{5 + 64 + 100, 26 + 258 + 11};

// One X server serves the whole suite, while settings folder, lock file and pointer position are
// set afresh for each test. A test therefore has to end the programs it starts, or their windows
// would still be found by the next one.
class SaverEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Server = new TXvfbServer(ScreenWidth, ScreenHeight); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }

  void SetUp() override {
    // A fatal failure in SetUp keeps googletest from running the test body, so a missing tool
    // shows up here and not as a puzzling timeout later.
    ASSERT_TRUE(Installed({"Xvfb", "xdotool", "xwininfo", "xmessage", "import", "convert"}));
    ASSERT_TRUE(Server->Running()) << "Xvfb could not be started";
    // The process id and the test's name keep runs that go on side by side out of each other's
    // folders.
    Scratch = fs::temp_directory_path() /
              ("plumavex-e2e-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Scratch);
    fs::create_directories(Scratch / "config");
    // The settings and the instance lock both live in Scratch, so the user's own settings are not
    // touched. Programs started within one test share the lock path and so can see each other.
    Environment = {{"XDG_CONFIG_HOME", (Scratch / "config").string()},
                   {"PLUMAVEX_INSTANCE_LOCK", (Scratch / "instance.lock").string()}};
    // The tests of pointer moves count from this point: x = 300 is 200 pixels away, x = 301 is
    // 201.
    Server->Run("xdotool mousemove 100 100");
  }

  void TearDown() override { fs::remove_all(Scratch); }

  std::unique_ptr<TChildProcess> Start(std::vector<std::string> Arguments) {
    Arguments.insert(Arguments.begin(), PLUMAVEX_PROGRAM);
    return Server->Start(Arguments, {-1, Environment});
  }

  // Starts the saver and waits until its screen shows the animation.
  std::unique_ptr<TChildProcess> StartSaver(std::vector<std::string> Arguments = {"/S"}) {
    auto program = Start(std::move(Arguments));
    // EXPECT and not ASSERT, because ASSERT returns without a value and compiles only in functions
    // returning void. The caller gets the process even when no screen came up.
    EXPECT_FALSE(WaitForWindow(*Server, "^ScrnFrm$", 5s).empty()) << "no saver screen";
    // This is a fixed pause after the window appears, not a look at the pixels. Tests that read
    // the screen poll for the picture themselves.
    std::this_thread::sleep_for(300ms);
    return program;
  }

  // The process goes to the caller through Program and the window's id is the return value, empty
  // when no dialog came. The caller must keep Program to wait for the end; a second call with the
  // same variable replaces the earlier process.
  std::string StartDialog(std::unique_ptr<TChildProcess>& Program, std::vector<std::string> Arguments = {}) {
    Program = Start(std::move(Arguments));
    const std::string window = WaitForWindow(*Server, "^Configuration$", 5s);
    EXPECT_FALSE(window.empty()) << "no dialog";
    std::this_thread::sleep_for(200ms);
    return window;
  }

  // The point is relative to the window, so the click lands on the same control wherever the
  // dialog stands on the screen.
  void ClickIn(const std::string& Window, TClientPoint Point) {
    Server->Run("xdotool mousemove --window " + Window + " " + std::to_string(Point.X) + " " +
                std::to_string(Point.Y) + " click 1");
  }

  // Presses the OK button of the error box that shows now.
  bool CloseErrorBox() {
    const std::string box = WaitForWindow(*Server, "^Error$", 5s);
    if (box.empty()) return false;
    int width = 0, height = 0;
    const TRunResult geometry = Server->Run("xdotool getwindowgeometry " + box);
    const size_t at = geometry.Text().find("Geometry: ");
    // Both numbers must be read; with a size only half known the click below could miss the
    // button.
    if (at == std::string::npos || std::sscanf(geometry.Text().c_str() + at, "Geometry: %dx%d", &width, &height) != 2)
      return false;
    // Half the width across and 20 pixels up from the bottom: a box of 300 x 120 would be clicked
    // at (150, 100).
    ClickIn(box, {width / 2, height - 20});
    std::this_thread::sleep_for(300ms);
    const std::vector<std::string> boxes = VisibleWindows(*Server, "^Error$");
    // Looks for this box's id instead of asking for no box at all, because another error box may
    // open as soon as this one closes.
    return std::find(boxes.begin(), boxes.end(), box) == boxes.end();
  }

  void StoreName(const std::string& Name) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before a program is started. An earlier name is overwritten.
    std::ofstream(Scratch / "config" / "plumavex.INI") << "[Config]\nGif=" << Name << "\n";
  }

  std::string StoredSettings() {
    // A file that does not exist reads as an empty string, so a comparison with the expected text
    // fails instead of throwing.
    std::ifstream in(Scratch / "config" / "plumavex.INI");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static bool EndsWithin(TChildProcess& Program, std::chrono::milliseconds Timeout, int Status = 0) {
    const std::optional<int> status = Program.Wait(Timeout);
    // No value means that the program was still running when the time was up. An end in time with
    // another exit status counts as a failure too.
    return status.has_value() && *status == Status;
  }

  static TXvfbServer* Server;
  fs::path Scratch;
  std::map<std::string, std::string> Environment;
};

TXvfbServer* SaverEndToEnd::Server = nullptr;

// Lit pixels outside and inside a rectangle of the screen.
struct TLitPixels {
  int Outside = 0;
  int Inside = 0;
};

// The right and bottom edges are exclusive: with Left 606 and Width 68, column 673 is inside and
// 674 outside. Black pixels are not counted on either side, so a picture's own black parts do no
// harm.
TLitPixels CountLit(const TScreenShot& Shot, int Left, int Top, int Width, int Height) {
  TLitPixels lit;
  for (int y = 0; y < Shot.Height; ++y)
    for (int x = 0; x < Shot.Width; ++x) {
      const bool in = x >= Left && x < Left + Width && y >= Top && y < Top + Height;
      if (Shot.Pixel(x, y) != 0) ++(in ? lit.Inside : lit.Outside);
    }
  return lit;
}

// Waits (a loaded machine may take a while to paint) until every pixel
// outside the rectangle is black and some pixel inside is not; the last
// screenshot taken.
TScreenShot ExpectOnlyInside(const TXvfbServer& Server, int Left, int Top, int Width, int Height) {
  TScreenShot shot;
  TLitPixels lit;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  do {
    shot = CaptureScreen(Server);
    lit = CountLit(shot, Left, Top, Width, Height);
    // Both conditions must hold in the same screenshot, and that screenshot is returned, so
    // callers can go on to examine the picture that passed.
    if (lit.Outside == 0 && lit.Inside > 0) return shot;
    std::this_thread::sleep_for(100ms);
  } while (std::chrono::steady_clock::now() < deadline);
  // Reached only after the deadline; these checks turn the counts of the last screenshot into the
  // failure message.
  EXPECT_EQ(lit.Outside, 0) << "lit pixels outside the animation";
  EXPECT_GT(lit.Inside, 0) << "nothing drawn inside the animation's place";
  return shot;
}

// Waits until no visible window matches Pattern.
bool WaitForNoWindow(const TXvfbServer& Server, const std::string& Pattern, std::chrono::milliseconds Timeout) {
  const auto deadline = std::chrono::steady_clock::now() + Timeout;
  while (!VisibleWindows(Server, Pattern).empty()) {
    // The time is checked only after a look at the windows, so even a Timeout of zero gets one
    // look.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The third case has a parameter after "/S", which must change nothing.
TEST_F(SaverEndToEnd, SlashSInEitherCaseShowsTheBuiltInAnimationOnABlackFullScreen) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"/S"}, {"/s"}, {"/S", "extra"}}) {
    // The last argument tells the three cases apart, and none of the lists is empty, as back()
    // requires.
    SCOPED_TRACE(arguments.back());
    auto saver = StartSaver(arguments);
    // With no window, at(0) throws and fails the test, where plain indexing would read past the
    // end.
    const std::string window = VisibleWindows(*Server, "^ScrnFrm$").at(0);
    EXPECT_NE(Server->Run("xwininfo -id " + window).Text().find("Width: 1280"), std::string::npos);
    EXPECT_EQ(Server->Run("xdotool getwindowgeometry " + window).Text().find("Position: 0,0") != std::string::npos, true);
    EXPECT_TRUE(VisibleWindows(*Server, "^Configuration$").empty());
    const TScreenShot first = ExpectOnlyInside(*Server, BuiltinLeft, BuiltinTop, 68, 97);
    // Later screenshots, until one differs: a loaded machine may hold a
    // frame longer than its delay, but the change must come, and only
    // inside the animation's place.
    int changed = 0;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Each later screenshot is compared with the first one, not with its predecessor. One that
    // happens to catch the first frame again counts as no change, and the loop goes on.
    while (changed == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
      const TScreenShot later = CaptureScreen(*Server);
      for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
          if (first.Pixel(x, y) != later.Pixel(x, y)) {
            ++changed;
            // ASSERT leaves the test at the first stray pixel; EXPECT could report up to 1280 x
            // 1024 = 1,310,720 of them.
            ASSERT_TRUE(x >= BuiltinLeft && x < BuiltinLeft + 68 && y >= BuiltinTop && y < BuiltinTop + 97)
                << "changed at " << x << "," << y;
          }
    }
    EXPECT_GT(changed, 0) << "the animation does not move";
    EXPECT_TRUE(saver->Running());
    Server->Run("xdotool key q");
    EXPECT_TRUE(EndsWithin(*saver, 3s));
  }
}

TEST_F(SaverEndToEnd, AKeyAButtonOrAMoveOfMoreThanTwoHundredPixelsEndsTheSaver) {
  const struct {
    const char* What;
    const char* Command;
  } inputs[] = {
      {"key", "xdotool key Escape"},
      {"button", "xdotool click 1"},
      {"right button", "xdotool click 3"},
      {"201 right", "xdotool mousemove 301 100"},
      {"201 down", "xdotool mousemove 100 301"},
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.What);
    // The pointer has to be back before the saver starts. After "201 right" it stands at x = 301,
    // and the way back is itself a move of 201 pixels, which would end a running saver.
    Server->Run("xdotool mousemove 100 100");
    auto saver = StartSaver();
    Server->Run(input.Command);
    EXPECT_TRUE(EndsWithin(*saver, 3s));
  }
}

// The distance is taken per axis and from where the pointer was at the start. At (300, 300) it is
// 200 on both axes, about 283 in a straight line, and the saver stays. The last step is a single
// pixel, but it makes 201 from the start and ends it.
TEST_F(SaverEndToEnd, AMoveOfExactlyTwoHundredPixelsLeavesTheSaverUp) {
  auto saver = StartSaver();
  Server->Run("xdotool mousemove 300 100");
  Server->Run("xdotool mousemove 300 300");
  EXPECT_FALSE(saver->Wait(700ms).has_value());
  Server->Run("xdotool mousemove 301 300");
  EXPECT_TRUE(EndsWithin(*saver, 3s));
}

TEST_F(SaverEndToEnd, AKeyReleaseWhosePressCameBeforeTheSaverDoesNotEndIt) {
  // The Enter that starts the program from a terminal is released after the
  // saver shows.
  Server->Run("xdotool keydown Return");
  auto saver = StartSaver();
  // Only the release reaches the saver, its press having come earlier. The space below is a full
  // press and must still end it.
  Server->Run("xdotool keyup Return");
  EXPECT_FALSE(saver->Wait(700ms).has_value());
  Server->Run("xdotool key space");
  EXPECT_TRUE(EndsWithin(*saver, 3s));
}

TEST_F(SaverEndToEnd, AnotherWindowTakingTheFocusEndsTheSaver) {
  auto saver = StartSaver();
  const auto other = Server->Start({"xmessage", "-name", "intruder", "-geometry", "+10+10", "intruder"}, {-1, {}});
  const std::string window = WaitForWindow(*Server, "intruder", 5s);
  ASSERT_FALSE(window.empty());
  // The new window alone must not end the saver. Without a window manager it does not get the
  // focus by itself, so the windowfocus below is the one cause tested.
  EXPECT_TRUE(saver->Running());
  Server->Run("xdotool windowfocus " + window);
  EXPECT_TRUE(EndsWithin(*saver, 3s));
}

// The cases cover no parameter, a wrong prefix, another letter, a longer word that merely begins
// with "/S", and "/S" in second place, which must not count.
TEST_F(SaverEndToEnd, AnyOtherFirstParameterOpensTheDialog) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"-S"}, {"/X"}, {"/SS"}, {"/c", "/S"}}) {
    // The first list is empty, and front() on an empty vector is undefined.
    SCOPED_TRACE(arguments.empty() ? "none" : arguments.front());
    std::unique_ptr<TChildProcess> dialog;
    const std::string window = StartDialog(dialog, arguments);
    EXPECT_TRUE(VisibleWindows(*Server, "^ScrnFrm$").empty());
    ClickIn(window, ExitButton);
    EXPECT_TRUE(EndsWithin(*dialog, 3s));
  }
}

TEST_F(SaverEndToEnd, ASecondStartWhileOneRunsDoesNothingInEitherMode) {
  // This copy stays up through both attempts. Each second start must end by itself with status 0
  // and leave exactly one saver screen and no dialog.
  auto saver = StartSaver();
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/S"}, {}}) {
    auto second = Start(arguments);
    EXPECT_TRUE(EndsWithin(*second, 2s));
    EXPECT_EQ(VisibleWindows(*Server, "^ScrnFrm$").size(), 1u);
    EXPECT_TRUE(VisibleWindows(*Server, "^Configuration$").empty());
  }
  EXPECT_TRUE(saver->Running());
  Server->Run("xdotool key space");
  EXPECT_TRUE(EndsWithin(*saver, 3s));
}

TEST_F(SaverEndToEnd, SaveWritesTheTypedNameAndEndsExitLeavesTheFileAlone) {
  std::unique_ptr<TChildProcess> dialog;
  std::string window = StartDialog(dialog);
  ClickIn(window, NameField);
  Server->Run("xdotool type --delay 5 'typed name'");
  ClickIn(window, ExitButton);
  EXPECT_TRUE(EndsWithin(*dialog, 3s));
  // No settings existed at the start, so a file here could only have come from the run that was
  // left by Exit.
  EXPECT_FALSE(fs::exists(Scratch / "config" / "plumavex.INI"));

  // The lock allows one copy at a time, so the second dialog can start only because the first has
  // been seen to end.
  window = StartDialog(dialog);
  ClickIn(window, NameField);
  Server->Run("xdotool type --delay 5 'typed name'");
  ClickIn(window, SaveButton);
  EXPECT_TRUE(EndsWithin(*dialog, 3s));
  // The whole file is compared, so the section line, the name with its space and the final line
  // break all count.
  EXPECT_EQ(StoredSettings(), "[Config]\nGif=typed name\n");
}

TEST_F(SaverEndToEnd, ASaveThatCannotBeWrittenShowsTheErrorAndTheDialogStays) {
  // A plain file where a folder is expected makes any path below it fail, even for root, whom file
  // permissions would not stop.
  const fs::path blocked = Scratch / "blocked";
  std::ofstream(blocked) << "a file where the settings folder should be";
  Environment["XDG_CONFIG_HOME"] = blocked.string();
  std::unique_ptr<TChildProcess> dialog;
  const std::string window = StartDialog(dialog);
  ClickIn(window, SaveButton);
  EXPECT_FALSE(WaitForWindow(*Server, "^Error$", 3s).empty()) << "no error box";
  // Checked with the box open and again after it is closed: neither the failed save nor the Enter
  // that closes the box may end the dialog.
  EXPECT_FALSE(dialog->Wait(500ms).has_value());
  Server->Run("xdotool key Return");  // closes the box
  EXPECT_FALSE(dialog->Wait(500ms).has_value());
  EXPECT_FALSE(VisibleWindows(*Server, "^Configuration$").empty());
}

TEST_F(SaverEndToEnd, AStoredNameThatDoesNotOpenIsReportedInBothModes) {
  StoreName((Scratch / "gone.gif").string());
  // Saver mode: once while the dialog is created, once when the screen loads it.
  auto saver = Start({"/S"});
  for (int box = 0; box < 2; ++box) EXPECT_TRUE(CloseErrorBox()) << "box " << box;
  EXPECT_FALSE(VisibleWindows(*Server, "^ScrnFrm$").empty());
  EXPECT_TRUE(saver->Running());
  Server->Run("xdotool key space");
  EXPECT_TRUE(EndsWithin(*saver, 3s));

  // Start is used instead of StartDialog so that the error box is closed before the wait for the
  // dialog begins. Here one box is expected, against two in saver mode.
  auto dialog = Start({});
  EXPECT_TRUE(CloseErrorBox());
  const std::string window = WaitForWindow(*Server, "^Configuration$", 5s);
  ASSERT_FALSE(window.empty());
  ClickIn(window, ExitButton);
  EXPECT_TRUE(EndsWithin(*dialog, 3s));
}

TEST_F(SaverEndToEnd, TestPlaysTheUnsavedNameThenTheDialogComesBack) {
  const fs::path picture = Scratch / "still.gif";
  // A generated picture has a known size and colours. Centred, its 300 x 200 pixels start at (490,
  // 412).
  ASSERT_EQ(RunShell("convert -size 300x200 gradient:red-blue -colors 64 '" + picture.string() + "'").ExitStatus, 0);
  std::unique_ptr<TChildProcess> dialog;
  const std::string window = StartDialog(dialog);
  ClickIn(window, NameField);
  Server->Run("xdotool type --delay 5 '" + picture.string() + "'");
  ClickIn(window, TestButton);
  ASSERT_FALSE(WaitForWindow(*Server, "^ScrnFrm$", 5s).empty());
  const TScreenShot shot = ExpectOnlyInside(*Server, ScreenWidth / 2 - 150, ScreenHeight / 2 - 100, 300, 200);
  // Shifting by 16 leaves the red byte of the pixel. The bound of 0xC0 leaves room for the
  // reduction to 64 colours, which may shift the pure red a little.
  EXPECT_GT(shot.Pixel(ScreenWidth / 2 - 150, ScreenHeight / 2 - 100) >> 16, 0xC0u);  // red at the top
  Server->Run("xdotool key space");
  EXPECT_TRUE(WaitForNoWindow(*Server, "^ScrnFrm$", 5s));
  EXPECT_TRUE(dialog->Running());
  ClickIn(window, ExitButton);
  EXPECT_TRUE(EndsWithin(*dialog, 3s));
  // Test plays the typed name without storing it, and Exit does not store it either.
  EXPECT_FALSE(fs::exists(Scratch / "config" / "plumavex.INI"));
}

TEST_F(SaverEndToEnd, ChangePicksAFileThroughTheOpenDialog) {
  const fs::path picture = Scratch / "picked.gif";
  fs::copy_file(Corpus / "real/hat.gif", picture);
  std::unique_ptr<TChildProcess> dialog;
  const std::string window = StartDialog(dialog);
  ClickIn(window, ChangeButton);
  ASSERT_FALSE(WaitForWindow(*Server, "^Open$", 5s).empty());
  // The file dialog takes a typed name; Enter confirms it.
  Server->Run("xdotool type --delay 5 '" + picture.string() + "'");
  Server->Run("xdotool key Return");
  // Save is clicked only once the file dialog has gone, so the name it picked is the one to be
  // stored.
  EXPECT_TRUE(WaitForNoWindow(*Server, "^Open$", 5s));
  ClickIn(window, SaveButton);
  EXPECT_TRUE(EndsWithin(*dialog, 3s));
  EXPECT_EQ(StoredSettings(), "[Config]\nGif=" + picture.string() + "\n");
}

TEST_F(SaverEndToEnd, CorpusPicturesPlayCentredAndALargerOneOverflowsEvenly) {
  const struct {
    std::string File;
    int Width, Height;
  } cases[] = {
      {(Corpus / "real/animated-red-blue.gif").string(), 0, 0},
      {(Corpus / "real/hibiscus.regular.gif").string(), 0, 0},
      {(Corpus / "suite/animated_transparent_loop.gif").string(), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    // identify prints a line for each frame, and head keeps the first. %W and %H give the whole
    // canvas, which a single frame may not fill.
    const TRunResult size = RunShell("identify -format '%W %H\\n' '" + c.File + "' | head -1");
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(size.Text().c_str(), "%d %d", &width, &height), 2);
    StoreName(c.File);
    auto saver = StartSaver();
    // The halves are rounded down as for the built-in animation, so with an odd size the extra
    // pixel lies right of or below the centre.
    ExpectOnlyInside(*Server, ScreenWidth / 2 - width / 2, ScreenHeight / 2 - height / 2, width, height);
    Server->Run("xdotool key space");
    EXPECT_TRUE(EndsWithin(*saver, 3s));
  }
  // Larger than the screen: the middle of the picture fills it.
  const fs::path big = Scratch / "big.gif";
  ASSERT_EQ(RunShell("convert -size 1500x1100 gradient:white-black -colors 32 '" + big.string() + "'").ExitStatus, 0);
  StoreName(big.string());
  auto saver = StartSaver();
  // The picture overhangs by 1500 - 1280 = 220 columns and 1100 - 1024 = 76 rows, half on each
  // side, hence the offsets 110 and 38. The output is bare RGB, three bytes a pixel, in the
  // screenshot's layout.
  const TRunResult expected = RunShell("convert '" + big.string() + "' -crop 1280x1024+110+38 +repage -depth 8 rgb:-");
  size_t differing = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    const TScreenShot shot = CaptureScreen(*Server);
    // The loop below reads both buffers with one index, so their sizes must agree first.
    ASSERT_EQ(expected.Output.size(), shot.Rgb.size());
    differing = 0;
    // Where char is signed, a byte such as 0xFF would read as -1 and never equal 255; the cast
    // prevents that.
    for (size_t i = 0; i < shot.Rgb.size(); ++i) differing += shot.Rgb[i] != static_cast<uint8_t>(expected.Output[i]);
    // An exact match ends the attempts. Otherwise the saver gets 20 tries with 150 ms between
    // them, and the count of the last one is judged below.
    if (differing == 0) break;
    std::this_thread::sleep_for(150ms);
  }
  EXPECT_EQ(differing, 0u);
  Server->Run("xdotool key space");
  EXPECT_TRUE(EndsWithin(*saver, 3s));
}

}  // namespace
