// The display mode as the desktop's screen-saver daemon and its preview use
// it: the program draws into a window that the test owns, and the test reads
// what the X server shows there.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/shell/FramedPicture.h"
#include "tests/shell/XPeer.h"
#include "tests/support/Require.h"
#include "tests/support/XServer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace shelltest;
using support::TChildProcess;
using support::TXvfbServer;

namespace {

// Large enough for the biggest test window at its offset: 40 + 1920 = 1960 columns and 60 + 1080 =
// 1140 rows stay on the screen, so a capture of the window never runs over the screen's edge.
constexpr int ScreenWidth = 2000;
constexpr int ScreenHeight = 1200;
const fs::path Fixtures = fs::path(PLUMAVEX_SOURCE_DIR) / "tests" / "shell" / "fixtures";
const fs::path HdGif = Fixtures / "framed-1920x1080.gif";
const fs::path SmallGif = Fixtures / "framed-200x150.gif";
const fs::path StillGif = Fixtures / "still-200x150.gif";
// What the test's windows show before anything draws into them.
constexpr uint32_t WindowGrey = 0x808080;

// Gives each test an X server, a client connection and a scratch directory of its own, so no
// window, setting or lock file carries over from one test to the next.
class DisplayModeEndToEnd : public ::testing::Test {
 protected:
  // The order matters: the peer needs the display name of a running server. A failed ASSERT here
  // leaves the later members unset; GoogleTest then skips the test body but still calls TearDown.
  void SetUp() override {
    ASSERT_TRUE(support::Installed({"Xvfb"}));
    Server = std::make_unique<TXvfbServer>(ScreenWidth, ScreenHeight);
    ASSERT_TRUE(Server->Running()) << "Xvfb did not start";
    Peer = std::make_unique<TXPeer>(Server->DisplayName());
    ASSERT_TRUE(Peer->Connected());
    // The process id keeps parallel runs apart. A parameterised test's name contains a slash, as
    // in "EndsWithStatusZero/SIGTERM", so the path can be one level deeper; create_directories
    // makes the levels in between.
    Scratch = fs::temp_directory_path() /
              ("plumavex-mode-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, and a leftover settings file would change which picture a program
    // plays.
    fs::remove_all(Scratch);
    fs::create_directories(Scratch / "config");
    // An instance lock that a running saver holds: the mode must not care.
    Environment = {{"XDG_CONFIG_HOME", (Scratch / "config").string()},
                   {"PLUMAVEX_INSTANCE_LOCK", (Scratch / "instance.lock").string()}};
  }

  // Takes things down in the reverse order of their use: the programs while their display still
  // exists, then the peer's connection, then the server. The directory goes last, when no program
  // is left to use it.
  void TearDown() override {
    Programs.clear();
    Peer.reset();
    Server.reset();
    fs::remove_all(Scratch);
  }

  // Starts the program with Arguments, reading its standard error.
  TChildProcess& Start(const std::vector<std::string>& Arguments,
                       const std::map<std::string, std::string>& ExtraEnvironment = {}) {
    support::TChildOptions options;
    options.OutputFd = STDERR_FILENO;
    options.Environment = Environment;
    // Applied after the common environment, so a test can replace one of its entries as well as
    // add new ones.
    for (const auto& [name, value] : ExtraEnvironment) options.Environment[name] = value;
    std::vector<std::string> words{PLUMAVEX_PROGRAM};
    words.insert(words.end(), Arguments.begin(), Arguments.end());
    // Programs owns the process. The returned reference is to the object on the heap, not to the
    // vector's element, so it stays valid when a second Start makes the vector grow.
    Programs.push_back(Server->Start(words, options));
    return *Programs.back();
  }

  // Index counts the programs in the order they were started; at() throws for one that was never
  // started. The pipe is read first, so the text includes what has arrived up to this call.
  std::string Errors(size_t Index = 0) {
    Programs.at(Index)->ReadAvailable();
    return Programs.at(Index)->Output();
  }

  // Waits until the framed picture shows in Expected of the window at X, Y;
  // the last problem seen, empty once it shows.
  std::string WaitForFramedPicture(int X, int Y, int Width, int Height, const TBox& Expected, int Border) {
    // Returned only if no capture was ever judged; otherwise the caller gets the problem of the
    // latest capture. Tests compare the result with "", so a failure prints what was wrong on the
    // screen.
    std::string problem = "nothing captured";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      problem = FramedPictureProblem(Peer->Capture(X, Y, Width, Height), Expected, Border);
      if (problem.empty()) return problem;
      std::this_thread::sleep_for(50ms);
    }
    return problem;
  }

  // The order of declaration is part of the design: members are destroyed from the last to the
  // first, so the programs and the peer go before the server even without TearDown.
  std::unique_ptr<TXvfbServer> Server;
  std::unique_ptr<TXPeer> Peer;
  fs::path Scratch;
  std::map<std::string, std::string> Environment;
  std::vector<std::unique_ptr<TChildProcess>> Programs;
};

// Lower case with the 0x prefix and no padding: 4194305 becomes "0x400001".
std::string Hex(uint64_t Id) {
  std::ostringstream out;
  out << "0x" << std::hex << Id;
  return out.str();
}

// Window sizes against picture sizes: scaled down, keeping the aspect, only
// where the picture does not fit; centred always.
struct TFitCase {
  const char* Name;
  int WindowWidth, WindowHeight;
  const fs::path* Gif;
  // Relative to the window's corner, not the screen's, because the capture it is compared with
  // starts at that corner.
  TBox Expected;
  int Border;  // of the picture as it shows
};

// The last case by numbers: 200 x 150 must halve to fit 100 columns, giving 100 x 75 and a border
// of 5. The top is 120 - 37 = 83, so of the 165 spare rows the odd one goes above the picture. In
// the preview the left-over rows are 240 - 180 = 60, 30 on each side.
const TFitCase FitCases[] = {
    // The daemon's preview: 1920 x 1080 scaled by 1/6 to 320 x 180.
    {"PreviewOfLargePicture", 320, 240, &HdGif, {0, 30, 320, 180}, 10},
    {"LargePictureInLargeWindow", 1920, 1080, &HdGif, {0, 0, 1920, 1080}, 60},
    {"SmallPictureInLargeWindow", 1920, 1080, &SmallGif, {860, 465, 200, 150}, 10},
    {"SmallPictureInPreview", 320, 240, &SmallGif, {60, 45, 200, 150}, 10},
    // Taller than wide: the height decides.
    {"PreviewTallerThanThePicture", 100, 240, &SmallGif, {0, 83, 100, 75}, 5},
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in its
// messages; without it a failing case would be printed as raw bytes.
void PrintTo(const TFitCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DisplayModeFit : public DisplayModeEndToEnd, public ::testing::WithParamInterface<TFitCase> {};

TEST_P(DisplayModeFit, WholePictureCentredInTheWindow) {
  const TFitCase& c = GetParam();
  // Away from the screen's corner, so a picture placed by screen coordinates instead of the
  // window's would not match.
  const int x = 40, y = 60;
  const uint64_t window = Peer->CreateWindow(x, y, c.WindowWidth, c.WindowHeight, WindowGrey);
  TChildProcess& program = Start({"-window-id", std::to_string(window), "--gif", c.Gif->string()});
  // The window starts grey, which counts as lit. The check therefore passes only once the program
  // has painted the area around the picture black as well as the picture itself.
  EXPECT_EQ(WaitForFramedPicture(x, y, c.WindowWidth, c.WindowHeight, c.Expected, c.Border), "");
  EXPECT_TRUE(program.Running());
  EXPECT_EQ(Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, DisplayModeFit, ::testing::ValuesIn(FitCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(DisplayModeEndToEnd, FollowsTheWindowWhenItIsResized) {
  const uint64_t window = Peer->CreateWindow(10, 10, 320, 240, WindowGrey);
  Start({"--window-id", Hex(window), "--gif", SmallGif.string()});
  ASSERT_EQ(WaitForFramedPicture(10, 10, 320, 240, {60, 45, 200, 150}, 10), "");
  // Only the width is too small now: 160 / 200 = 0.8 gives 160 x 120 with a border of 8, and (240
  // - 120) / 2 = 60 rows above.
  Peer->ResizeWindow(window, 160, 240);
  EXPECT_EQ(WaitForFramedPicture(10, 10, 160, 240, {0, 60, 160, 120}, 8), "");
  // Larger than the picture again, so it must return to its own 200 x 150 with the full border of
  // 10, at (640 - 200) / 2 = 220 and (480 - 150) / 2 = 165, and not be enlarged.
  Peer->ResizeWindow(window, 640, 480);
  EXPECT_EQ(WaitForFramedPicture(10, 10, 640, 480, {220, 165, 200, 150}, 10), "");
}

// After the first loop each frame is shown from the server's copy of it;
// the screen keeps showing the whole picture, frame after frame, loop after
// loop, and the window's uncovered part again once another window has gone.
TEST_F(DisplayModeEndToEnd, ALargePictureKeepsPlayingWholeFramesLoopAfterLoop) {
  const uint64_t window = Peer->CreateWindow(0, 0, 1920, 1080, WindowGrey);
  Start({"-window-id", std::to_string(window), "--gif", HdGif.string()});
  ASSERT_EQ(WaitForFramedPicture(0, 0, 1920, 1080, {0, 0, 1920, 1080}, 60), "");
  // Counts how often the middle's colour differs from the capture before. The first capture counts
  // as one change, since last starts at 0 and a good picture's middle is red or blue. A capture
  // with a problem ends the count with -1, which fails the caller's check too.
  auto fieldChangesWithin = [&](std::chrono::milliseconds Duration) {
    int changes = 0;
    uint32_t last = 0;
    const auto deadline = std::chrono::steady_clock::now() + Duration;
    while (std::chrono::steady_clock::now() < deadline) {
      // The frame check and the colour both use this one capture; with two captures the frame
      // could change in between.
      const support::TScreenShot shot = Peer->Capture(0, 0, 1920, 1080);
      const std::string problem = FramedPictureProblem(shot, {0, 0, 1920, 1080}, 60);
      EXPECT_EQ(problem, "");
      if (!problem.empty()) return -1;
      const uint32_t field = FieldColour(shot, {0, 0, 1920, 1080});
      if (field != last) ++changes;
      last = field;
      // A tenth of a frame's 400 ms, so several captures normally fall within one frame.
      std::this_thread::sleep_for(40ms);
    }
    return changes;
  };
  // Frames of 400 ms: three loops show six fields; a slow capture on a
  // loaded machine may miss a few.
  EXPECT_GT(fieldChangesWithin(2400ms), 2);
  const uint64_t cover = Peer->CreateWindow(600, 300, 400, 300, 0xFFFFFF);
  // Confirms that the cover really hides this part: 800,450 lies inside its columns 600 to 999 and
  // rows 300 to 599. Without this, the later check could pass although nothing had been uncovered.
  ASSERT_EQ(Peer->Capture(800, 450, 1, 1).Pixel(0, 0), 0xFFFFFFu);
  Peer->DestroyWindow(cover);
  EXPECT_EQ(WaitForFramedPicture(0, 0, 1920, 1080, {0, 0, 1920, 1080}, 60), "");
  // Four frames' time. Two changes are needed and the first capture supplies one, so at least one
  // real frame change must follow the uncovering.
  EXPECT_GT(fieldChangesWithin(1600ms), 1);
  EXPECT_EQ(Errors(), "");
}

TEST_F(DisplayModeEndToEnd, RepaintsWhatAnotherWindowUncovers) {
  const uint64_t window = Peer->CreateWindow(0, 0, 320, 240, WindowGrey);
  // One frame: nothing but the exposure makes it paint again.
  Start({"-window-id", std::to_string(window), "--gif", StillGif.string()});
  ASSERT_EQ(WaitForFramedPicture(0, 0, 320, 240, {60, 45, 200, 150}, 10), "");
  // Covers columns 0 to 199 over the full height, and with them the picture's left edge and its
  // middle at 160,120. Both are points the framed picture check reads, so an unpainted area cannot
  // pass.
  const uint64_t cover = Peer->CreateWindow(0, 0, 200, 240, 0xFFFFFF);
  ASSERT_EQ(Peer->Capture(100, 120, 1, 1).Pixel(0, 0), 0xFFFFFFu);
  Peer->DestroyWindow(cover);
  EXPECT_EQ(WaitForFramedPicture(0, 0, 320, 240, {60, 45, 200, 150}, 10), "");
}

// The daemon runs one copy per monitor: no instance lock may stop the second.
TEST_F(DisplayModeEndToEnd, TwoCopiesDrawIntoTheirOwnWindows) {
  const uint64_t left = Peer->CreateWindow(0, 0, 320, 240, WindowGrey);
  const uint64_t right = Peer->CreateWindow(400, 0, 320, 240, WindowGrey);
  TChildProcess& first = Start({"-window-id", std::to_string(left), "--gif", HdGif.string()});
  TChildProcess& second = Start({"-window-id", std::to_string(right), "--gif", SmallGif.string()});
  // The two programs get different pictures, so one drawing into the other's window would show as
  // a wrong box.
  EXPECT_EQ(WaitForFramedPicture(0, 0, 320, 240, {0, 30, 320, 180}, 10), "");
  EXPECT_EQ(WaitForFramedPicture(400, 0, 320, 240, {60, 45, 200, 150}, 10), "");
  // The space between them is nobody's.
  EXPECT_EQ(LitBox(Peer->Capture(320, 0, 80, 240)).Width, 0);
  // Checked after both pictures have shown, so neither copy ended because the other one started.
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(second.Running());
}

struct TDaemonVariableCase {
  const char* Name;
  // A function and not a fixed text, because the window's id is known only once the test has
  // created it.
  std::function<std::string(uint64_t)> Write;
};

void PrintTo(const TDaemonVariableCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DaemonVariable : public DisplayModeEndToEnd, public ::testing::WithParamInterface<TDaemonVariableCase> {};

TEST_P(DaemonVariable, NamesTheWindowToDrawInto) {
  const uint64_t window = Peer->CreateWindow(100, 100, 320, 240, WindowGrey);
  // The daemon adds -root to the command line and names its window in the
  // variable; the variable wins.
  Start({"-root", "--gif", SmallGif.string()}, {{"XSCREENSAVER_WINDOW", GetParam().Write(window)}});
  // If -root won, the picture would be centred on the whole screen at 900,525 and this window
  // would stay grey until the wait ran out.
  EXPECT_EQ(WaitForFramedPicture(100, 100, 320, 240, {60, 45, 200, 150}, 10), "");
  EXPECT_EQ(LitBox(Peer->Capture(0, 0, 100, ScreenHeight)).Width, 0) << "drawn outside the window";
}

// Without -root or -window-id the variable is the only thing that asks for the display mode.
TEST_P(DaemonVariable, AloneStartsTheDisplayMode) {
  const uint64_t window = Peer->CreateWindow(100, 100, 320, 240, WindowGrey);
  Start({"--gif", SmallGif.string()}, {{"XSCREENSAVER_WINDOW", GetParam().Write(window)}});
  EXPECT_EQ(WaitForFramedPicture(100, 100, 320, 240, {60, 45, 200, 150}, 10), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, DaemonVariable,
                         ::testing::Values(TDaemonVariableCase{"Decimal", [](uint64_t Id) { return std::to_string(Id); }},
                                           TDaemonVariableCase{"Hexadecimal", Hex},
                                           TDaemonVariableCase{"UpperCaseHexadecimal",
                                                               [](uint64_t Id) {
                                                                 std::string text = Hex(Id);
                                                                 // Changes the prefix as well as the digits, so the
                                                                 // program has to accept "0X" too.
                                                                 for (char& c : text) c = static_cast<char>(std::toupper(c));
                                                                 return text;
                                                               }}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(DisplayModeEndToEnd, RootAloneDrawsIntoTheRootWindow) {
  Start({"-root", "--gif", SmallGif.string()});
  // Centred on the screen: (2000 - 200) / 2 = 900 and (1200 - 150) / 2 = 525. The capture takes in
  // the whole screen, so everything around the picture has to be black.
  EXPECT_EQ(WaitForFramedPicture(0, 0, ScreenWidth, ScreenHeight, {900, 525, 200, 150}, 10), "");
}

class EndingSignal : public DisplayModeEndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignal, EndsWithStatusZero) {
  const uint64_t window = Peer->CreateWindow(0, 0, 320, 240, WindowGrey);
  TChildProcess& program = Start({"-window-id", std::to_string(window), "--gif", SmallGif.string()});
  // Sent before the program has set itself up, the signal could end it by the default action; a
  // picture on the screen shows that it is playing.
  ASSERT_EQ(WaitForFramedPicture(0, 0, 320, 240, {60, 45, 200, 150}, 10), "");
  ASSERT_EQ(::kill(program.Pid(), GetParam()), 0);
  // Status 0 means a regular exit, where the signal's default action would have killed the
  // process.
  EXPECT_EQ(program.Wait(2s), std::optional<int>(0));
  EXPECT_EQ(Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& Info) { return std::string(Info.param == SIGTERM ? "SIGTERM" : "SIGINT"); });

TEST_F(DisplayModeEndToEnd, EndsWhenItsWindowIsDestroyed) {
  const uint64_t window = Peer->CreateWindow(0, 0, 320, 240, WindowGrey);
  TChildProcess& program = Start({"-window-id", std::to_string(window), "--gif", HdGif.string()});
  ASSERT_EQ(WaitForFramedPicture(0, 0, 320, 240, {0, 30, 320, 180}, 10), "");
  // The program is in the middle of playing, so drawing requests may still reach the server for a
  // window that is gone and come back as errors. It must end with status 0 all the same and write
  // nothing.
  Peer->DestroyWindow(window);
  EXPECT_EQ(program.Wait(2s), std::optional<int>(0));
  EXPECT_EQ(Errors(), "");
}

TEST_F(DisplayModeEndToEnd, LeavesInputAndCursorToTheDaemon) {
  const uint64_t window = Peer->CreateWindow(0, 0, 320, 240, WindowGrey);
  TChildProcess& program = Start({"-window-id", std::to_string(window), "--gif", SmallGif.string()});
  ASSERT_EQ(WaitForFramedPicture(0, 0, 320, 240, {60, 45, 200, 150}, 10), "");
  // The X server lets only one client at a time hold an active grab, so the peer's own attempt
  // shows whether the program has one.
  EXPECT_TRUE(Peer->CanGrabInput()) << "the mode holds a grab";
  EXPECT_TRUE(Peer->CursorVisibleAt(160, 120)) << "the mode hid the cursor";
  // What would end the saver is the daemon's to judge: keys, clicks and
  // large moves over the window leave the mode playing.
  ASSERT_TRUE(support::Installed({"xdotool"}));
  // Clicks and types over the middle of the 320 x 240 window, then moves the pointer far outside
  // it.
  Server->Run("xdotool mousemove 160 120 click 1 key space mousemove 900 700");
  // No status after 500 ms means that the process is still running.
  EXPECT_FALSE(program.Wait(500ms)) << "the mode ended on input";
  EXPECT_EQ(WaitForFramedPicture(0, 0, 320, 240, {60, 45, 200, 150}, 10), "");
}

TEST_F(DisplayModeEndToEnd, PlaysTheFileTheSettingsName) {
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the program starts and reads it.
  std::ofstream(Scratch / "config" / "plumavex.INI") << "[Config]\nGif=" << SmallGif.string() << "\n";
  const uint64_t window = Peer->CreateWindow(0, 0, 320, 240, WindowGrey);
  Start({"-window-id", std::to_string(window)});
  EXPECT_EQ(WaitForFramedPicture(0, 0, 320, 240, {60, 45, 200, 150}, 10), "");
  EXPECT_EQ(Errors(), "");
}

// What cannot be played leaves the built-in animation (68 x 97, centred)
// and one line on stderr.
struct TFallbackCase {
  const char* Name;
  // Written to the settings file as the Gif entry; empty means that no settings file is made.
  std::string StoredName;
  std::vector<std::string> Arguments;
};

void PrintTo(const TFallbackCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DisplayModeFallback : public DisplayModeEndToEnd, public ::testing::WithParamInterface<TFallbackCase> {};

TEST_P(DisplayModeFallback, PlaysTheBuiltInAnimationAndSaysWhyOnce) {
  const TFallbackCase& c = GetParam();
  if (!c.StoredName.empty())
    std::ofstream(Scratch / "config" / "plumavex.INI") << "[Config]\nGif=" << c.StoredName << "\n";
  const uint64_t window = Peer->CreateWindow(0, 0, 320, 240, WindowGrey);
  std::vector<std::string> arguments{"-window-id", std::to_string(window)};
  arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
  TChildProcess& program = Start(arguments);
  TBox lit;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    lit = LitBox(Peer->Capture(0, 0, 320, 240));
    // The box is centred by whole numbers: 160 - 34 = 126 to 194 across and 120 - 48 = 72 to 169
    // down. The lit area only has to lie inside it, so a frame that leaves part of the box black
    // passes. A window still grey is lit over all 320 columns and keeps the loop waiting.
    if (lit.Width > 0 && lit.Left >= 160 - 34 && lit.Top >= 120 - 48 && lit.Left + lit.Width <= 160 + 34 &&
        lit.Top + lit.Height <= 120 + 49)
      break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_GT(lit.Width, 0) << "nothing drawn";
  EXPECT_TRUE(lit.Left >= 126 && lit.Top >= 72 && lit.Left + lit.Width <= 194 && lit.Top + lit.Height <= 169)
      << "lit area " << Describe(lit) << " is not the built-in animation's";
  EXPECT_TRUE(program.Running());
  const std::string errors = Errors();
  // One line break means one message, however many frames have been played by now.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(errors.rfind("plumavex: ", 0), 0u) << errors;
}

// Each case names its file in one way only, by argument or by setting, so the message has one
// cause. The program's own binary serves as a file that exists but is no GIF.
const TFallbackCase FallbackCases[] = {
    {"MissingFileGiven", "", {"--gif", "/nonexistent/picture.gif"}},
    {"NotAGifGiven", "", {"--gif", PLUMAVEX_PROGRAM}},
    {"MissingFileStored", "/nonexistent/picture.gif", {}},
    {"StoredNameWithoutTheGifExtension", "/tmp/picture.png", {}},
};

INSTANTIATE_TEST_SUITE_P(Failures, DisplayModeFallback, ::testing::ValuesIn(FallbackCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Ids that name no window end the program with a message, before any drawing.
struct TBadWindowCase {
  const char* Name;
  std::vector<std::string> Arguments;
  std::map<std::string, std::string> Environment;
  // Looked for anywhere in the error output, so it may be just a part of the line.
  const char* Message;
};

void PrintTo(const TBadWindowCase& Case, std::ostream* Out) { *Out << Case.Name; }

class BadWindow : public DisplayModeEndToEnd, public ::testing::WithParamInterface<TBadWindowCase> {};

TEST_P(BadWindow, EndsWithAMessage) {
  const TBadWindowCase& c = GetParam();
  TChildProcess& program = Start(c.Arguments, c.Environment);
  // Waiting for the end first makes sure that the whole message has been written when Errors reads
  // it.
  EXPECT_EQ(program.Wait(5s), std::optional<int>(1));
  EXPECT_NE(Errors().find(c.Message), std::string::npos) << Errors();
}

// The first three fail while the arguments and the variable are read. The last is a well-formed
// id, so only asking the X server can show that there is no such window.
const TBadWindowCase BadWindowCases[] = {
    {"NotANumber", {"-window-id", "12abc"}, {}, "plumavex: -window-id is not a window id: '12abc'"},
    {"Missing", {"-window-id"}, {}, "plumavex: -window-id needs a value"},
    {"BadVariable", {"-root"}, {{"XSCREENSAVER_WINDOW", "window"}}, "XSCREENSAVER_WINDOW is not a window id"},
    {"NoSuchWindow", {"-window-id", "0x7ffffff"}, {}, "plumavex: No window 0x7ffffff to draw into"},
};

INSTANTIATE_TEST_SUITE_P(Ids, BadWindow, ::testing::ValuesIn(BadWindowCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
