// The saver and the dialog as a user meets them on a real X server: what the
// screen shows over time, boxes that answer keys and clicks, keys without a
// mapping, more than one monitor, no display at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "tests/support/Require.h"
#include "tests/support/XServer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace support;

namespace {

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 1024;

// Where the dialog's controls sit in its client area (the notebook's page
// starts at 5, 26).
struct TClientPoint {
  int X, Y;
};
constexpr TClientPoint TestButton{5 + 280 + 30, 26 + 256 + 12};
constexpr TClientPoint SaveButton{5 + 280 + 30, 26 + 217 + 12};
constexpr TClientPoint ExitButton{5 + 280 + 30, 26 + 177 + 12};
constexpr TClientPoint ChangeButton{5 + 8 + 22, 26 + 256 + 12};
constexpr TClientPoint NameField{5 + 64 + 100, 26 + 258 + 11};
// The Open dialog: the first line of its file list, and its OK button.
constexpr TClientPoint FirstListedFile{8 + 40, 50 + 8};
constexpr TClientPoint OpenOkButton{342 + 37, 24 + 12};

// Three frames in three colours, each shown for Delay hundredths.
void WriteThreeColourGif(const fs::path& File, int Width, int Height, int Delay) {
  const std::string size = std::to_string(Width) + "x" + std::to_string(Height);
  const TRunResult made = RunShell("convert -size " + size + " xc:red xc:lime xc:blue -set delay " +
                                         std::to_string(Delay) + " -loop 0 '" + File.string() + "' 2>&1");
  ASSERT_EQ(made.ExitStatus, 0) << made.Text();
}

// A logical screen of 40000 x 40000 around two 1 x 1 frames: 66 bytes that
// ask for gigabytes.
const fs::path HugeScreenGif = fs::path(PLUMAVEX_SOURCE_DIR) / "tests" / "shell" / "fixtures" / "huge-screen.gif";

class SaverUnderRealUse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Server = new TXvfbServer(ScreenWidth, ScreenHeight); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(Installed({"Xvfb", "xdotool", "xprop", "xwininfo", "xrandr", "import", "convert", "timeout"}));
    ASSERT_TRUE(Server->Running()) << "Xvfb could not be started";
    Scratch = fs::temp_directory_path() /
              ("plumavex-use-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Scratch);
    fs::create_directories(Scratch / "config");
    Environment = {{"XDG_CONFIG_HOME", (Scratch / "config").string()},
                   {"PLUMAVEX_INSTANCE_LOCK", (Scratch / "instance.lock").string()}};
    Server->Run("xdotool mousemove 100 100");
  }

  void TearDown() override { fs::remove_all(Scratch); }

  std::unique_ptr<TChildProcess> Start(std::vector<std::string> Arguments, const TXvfbServer& On) {
    Arguments.insert(Arguments.begin(), PLUMAVEX_PROGRAM);
    return On.Start(Arguments, {-1, Environment});
  }

  std::unique_ptr<TChildProcess> StartSaver(const TXvfbServer& On = *Server) {
    auto saver = Start({"/S"}, On);
    EXPECT_FALSE(WaitForWindow(On, "^ScrnFrm$", 5s).empty()) << "no saver screen";
    return saver;
  }

  std::string StartDialog(std::unique_ptr<TChildProcess>& Program) {
    Program = Start({}, *Server);
    const std::string window = WaitForWindow(*Server, "^Configuration$", 5s);
    EXPECT_FALSE(window.empty()) << "no dialog";
    std::this_thread::sleep_for(200ms);
    return window;
  }

  void ClickIn(const std::string& Window, TClientPoint Point) {
    Server->Run("xdotool mousemove --window " + Window + " " + std::to_string(Point.X) + " " +
                std::to_string(Point.Y) + " click 1");
  }

  void StoreName(const std::string& Name) {
    std::ofstream(Scratch / "config" / "plumavex.INI") << "[Config]\nGif=" << Name << "\n";
  }

  static bool EndsWithin(TChildProcess& Program, std::chrono::milliseconds Timeout) {
    const std::optional<int> status = Program.Wait(Timeout);
    return status.has_value() && *status == 0;
  }

  static TXvfbServer* Server;
  fs::path Scratch;
  std::map<std::string, std::string> Environment;
};

TXvfbServer* SaverUnderRealUse::Server = nullptr;

bool WaitForNoWindow(const TXvfbServer& Server, const std::string& Pattern, std::chrono::milliseconds Timeout) {
  const auto deadline = std::chrono::steady_clock::now() + Timeout;
  while (!VisibleWindows(Server, Pattern).empty()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The window's place and size on the screen, from xdotool.
struct TGeometry {
  int X = 0, Y = 0, Width = 0, Height = 0;
};
TGeometry GeometryOf(const TXvfbServer& Server, const std::string& Window) {
  TGeometry g;
  const std::string out = Server.Run("xdotool getwindowgeometry " + Window).Text();
  const size_t position = out.find("Position: ");
  const size_t geometry = out.find("Geometry: ");
  if (position != std::string::npos) std::sscanf(out.c_str() + position, "Position: %d,%d", &g.X, &g.Y);
  if (geometry != std::string::npos) std::sscanf(out.c_str() + geometry, "Geometry: %dx%d", &g.Width, &g.Height);
  return g;
}

// The colours the screen shows at one point, screenshot by screenshot, until
// every one of Wanted was among them or Duration is over. The saver's black
// before its first frame is seen too, so the count of colours alone does not
// tell when to stop.
std::set<uint32_t> ColoursSeenAt(const TXvfbServer& Server, int X, int Y, const std::set<uint32_t>& Wanted,
                                 std::chrono::milliseconds Duration) {
  std::set<uint32_t> seen;
  const auto deadline = std::chrono::steady_clock::now() + Duration;
  const auto allSeen = [&] { return std::includes(seen.begin(), seen.end(), Wanted.begin(), Wanted.end()); };
  while (std::chrono::steady_clock::now() < deadline && !allSeen()) seen.insert(CaptureScreen(Server).Pixel(X, Y));
  return seen;
}

TEST_F(SaverUnderRealUse, EveryFrameReachesTheScreenWhateverItsDelay) {
  const struct {
    const char* What;
    int Width, Height, Delay;
  } cases[] = {
      {"delay 0", 200, 150, 0},
      {"delay 1 cs", 200, 150, 1},
      {"delay 4 cs", 200, 150, 4},
      {"1920 x 1080, delay 0", 1920, 1080, 0},
      {"1920 x 1080, delay 2 cs", 1920, 1080, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path picture = Scratch / "three.gif";
    WriteThreeColourGif(picture, c.Width, c.Height, c.Delay);
    StoreName(picture.string());
    auto saver = StartSaver();
    // Red, lime and blue in turn at the middle of the screen, each of them
    // seen on the X server; the wait ends as soon as all three were seen and
    // is long only because a loaded machine takes a while per screenshot.
    const std::set<uint32_t> frames{0xFF0000, 0x00FF00, 0x0000FF};
    std::set<uint32_t> seen = ColoursSeenAt(*Server, ScreenWidth / 2, ScreenHeight / 2, frames, 20s);
    seen.erase(0x000000);  // the black screen before the first frame
    EXPECT_EQ(seen, frames);
    Server->Run("xdotool key space");
    EXPECT_TRUE(EndsWithin(*saver, 3s));
  }
}

// The composed screens of every frame as the tool writes them, as RGB bytes.
std::vector<std::vector<uint8_t>> ComposedScreens(const fs::path& Gif, const fs::path& Folder, size_t ScreenBytes) {
  const std::string tool = std::string(PLUMAVEX_BINARY_DIR) + "/tools/plumavex-gif/plumavex-gif";
  fs::create_directories(Folder);
  const TRunResult composed = RunShell("'" + tool + "' compose '" + Gif.string() + "' all '" + Folder.string() + "' 2>&1");
  EXPECT_EQ(composed.ExitStatus, 0) << composed.Text();
  const TRunResult raw = RunShell("convert '" + Folder.string() + "'/compose-*.bmp -depth 8 rgb:-", 120000);
  std::vector<std::vector<uint8_t>> screens;
  for (size_t at = 0; at + ScreenBytes <= raw.Output.size(); at += ScreenBytes)
    screens.emplace_back(raw.Output.begin() + at, raw.Output.begin() + at + ScreenBytes);
  return screens;
}

// The rectangle of a screenshot, row by row, as RGB bytes.
std::vector<uint8_t> Crop(const TScreenShot& Shot, int Left, int Top, int Width, int Height) {
  std::vector<uint8_t> bytes;
  for (int y = Top; y < Top + Height; ++y) {
    const auto row = Shot.Rgb.begin() + (static_cast<size_t>(y) * Shot.Width + Left) * 3;
    bytes.insert(bytes.end(), row, row + Width * 3);
  }
  return bytes;
}

// Frames that draw opaque pixels of a colour another frame marks transparent
// (#555555 here): every screenshot of the playing saver must be one of the
// screens the animator composes, grey pixels and all, never a screen with
// holes where the colour was taken for transparency.
TEST_F(SaverUnderRealUse, ThePlayingSaverShowsExactlyTheComposedScreens) {
  const fs::path gif = fs::path(PLUMAVEX_CORPUS_DIR) / "real" / "gifplayer-muybridge.gif";
  constexpr int Width = 472, Height = 298;
  const auto screens = ComposedScreens(gif, Scratch / "composed", size_t{Width} * Height * 3);
  ASSERT_EQ(screens.size(), 380u);
  StoreName(gif.string());
  auto saver = StartSaver();
  const int left = (ScreenWidth - Width) / 2, top = (ScreenHeight - Height) / 2;
  // Grey pixels are drawn from about frame 60 on (some 3 s in): watch until
  // a screenshot shows them.
  std::set<size_t> shown;
  size_t greyShots = 0;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (greyShots == 0 && std::chrono::steady_clock::now() < deadline) {
    const std::vector<uint8_t> seen = Crop(CaptureScreen(*Server), left, top, Width, Height);
    // The saver's black screen before its first frame is no composed screen;
    // a loaded machine shows it for a while.
    const bool black = std::all_of(seen.begin(), seen.end(), [](uint8_t Byte) { return Byte == 0; });
    if (black && shown.empty()) continue;
    const auto match = std::find(screens.begin(), screens.end(), seen);
    EXPECT_NE(match, screens.end()) << "a screenshot is none of the composed screens";
    if (match == screens.end()) break;
    shown.insert(match - screens.begin());
    bool grey = false;
    for (size_t at = 0; at < seen.size() && !grey; at += 3)
      grey = seen[at] == 0x55 && seen[at + 1] == 0x55 && seen[at + 2] == 0x55;
    greyShots += grey;
  }
  EXPECT_GT(greyShots, 0u) << "no screenshot showed a #555555 pixel";
  EXPECT_GT(shown.size(), 1u) << "the animation did not move";
  Server->Run("xdotool key space");
  EXPECT_TRUE(EndsWithin(*saver, 3s));
}

// How a user closes an error box: a key, or a click on its button.
struct TBoxCloser {
  const char* What;
  std::string (*Command)(const TXvfbServer&, const std::string& Box);
};
const TBoxCloser BoxClosers[] = {
    {"Enter", [](const TXvfbServer&, const std::string&) { return std::string("xdotool key Return"); }},
    {"Escape", [](const TXvfbServer&, const std::string&) { return std::string("xdotool key Escape"); }},
    {"a click on OK",
     [](const TXvfbServer& Server, const std::string& Box) {
       const TGeometry g = GeometryOf(Server, Box);
       return "xdotool mousemove --window " + Box + " " + std::to_string(g.Width / 2) + " " +
              std::to_string(g.Height - 20) + " click 1";
     }},
};

TEST_F(SaverUnderRealUse, AHugeScreenShowsOneBoxAboveTheSaverAndTheSaverEndsOnceItIsClosed) {
  StoreName(HugeScreenGif.string());
  for (const TBoxCloser& closer : BoxClosers) {
    SCOPED_TRACE(closer.What);
    auto saver = StartSaver();
    const std::string box = WaitForWindow(*Server, "^Error$", 5s);
    ASSERT_FALSE(box.empty()) << "no error box";
    // Above the black screen: the box's silver face shows in its middle.
    std::this_thread::sleep_for(300ms);
    const TGeometry g = GeometryOf(*Server, box);
    EXPECT_EQ(CaptureScreen(*Server).Pixel(g.X + 4, g.Y + g.Height / 2), 0xC0C0C0u);
    Server->Run(closer.Command(*Server, box));
    EXPECT_TRUE(WaitForNoWindow(*Server, "^Error$", 1s)) << "the box stays";
    // The failure is reported once: no second box, the saver still up.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(VisibleWindows(*Server, "^Error$").empty()) << "a second box";
    EXPECT_TRUE(saver->Running());
    Server->Run("xdotool key space");
    EXPECT_TRUE(EndsWithin(*saver, 1s));
  }
}

TEST_F(SaverUnderRealUse, BoxesOpenedByAClickAnswerAClickOnTheirButton) {
  // Test with a name that is no GIF, Save where the settings cannot be
  // written: each box is raised from inside the clicked button's handler.
  const fs::path notGif = Scratch / "not.gif";
  std::ofstream(notGif) << "not a picture";
  const fs::path blocked = Scratch / "blocked";
  std::ofstream(blocked) << "a file where the settings folder should be";
  const struct {
    const char* What;
    TClientPoint Button;
    bool ShowsTheSaver;
  } cases[] = {{"Test", TestButton, true}, {"Save", SaveButton, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Environment["XDG_CONFIG_HOME"] = c.ShowsTheSaver ? (Scratch / "config").string() : blocked.string();
    std::unique_ptr<TChildProcess> dialog;
    const std::string window = StartDialog(dialog);
    if (c.ShowsTheSaver) {
      ClickIn(window, NameField);
      Server->Run("xdotool type --delay 5 '" + notGif.string() + "'");
      // The preview fails as the name is complete: a box opened by a key.
      const std::string preview = WaitForWindow(*Server, "^Error$", 5s);
      ASSERT_FALSE(preview.empty());
      Server->Run(BoxClosers[2].Command(*Server, preview));
      ASSERT_TRUE(WaitForNoWindow(*Server, "^Error$", 2s));
    }
    ClickIn(window, c.Button);
    const std::string box = WaitForWindow(*Server, "^Error$", 5s);
    ASSERT_FALSE(box.empty()) << "no box from " << c.What;
    std::this_thread::sleep_for(200ms);
    Server->Run(BoxClosers[2].Command(*Server, box));
    EXPECT_TRUE(WaitForNoWindow(*Server, "^Error$", 2s)) << "the click on OK was not taken";
    if (c.ShowsTheSaver) {
      Server->Run("xdotool key space");
      EXPECT_TRUE(WaitForNoWindow(*Server, "^ScrnFrm$", 3s));
    }
    EXPECT_TRUE(dialog->Running());
    ClickIn(window, ExitButton);
    EXPECT_TRUE(EndsWithin(*dialog, 3s));
  }
}

TEST_F(SaverUnderRealUse, ChangePicksAFileByClicksInTheOpenDialog) {
  const fs::path folder = Scratch / "pictures";
  fs::create_directories(folder);
  const fs::path picture = folder / "picked.gif";
  WriteThreeColourGif(picture, 40, 30, 10);
  std::unique_ptr<TChildProcess> dialog;
  const std::string window = StartDialog(dialog);
  ClickIn(window, ChangeButton);
  const std::string open = WaitForWindow(*Server, "^Open$", 5s);
  ASSERT_FALSE(open.empty()) << "no Open dialog";
  // To the folder by its name, then the file by clicks alone.
  Server->Run("xdotool type --delay 5 '" + folder.string() + "'");
  Server->Run("xdotool key Return");
  std::this_thread::sleep_for(300ms);
  ClickIn(open, FirstListedFile);
  std::this_thread::sleep_for(200ms);
  ClickIn(open, OpenOkButton);
  EXPECT_TRUE(WaitForNoWindow(*Server, "^Open$", 3s)) << "the clicks were not taken";
  ClickIn(window, SaveButton);
  EXPECT_TRUE(EndsWithin(*dialog, 3s));
  std::ifstream in(Scratch / "config" / "plumavex.INI");
  const std::string stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(stored, "[Config]\nGif=" + picture.string() + "\n");
}

TEST_F(SaverUnderRealUse, ATestStartedByEnterOnTheTestButtonOutlivesTheKeysRelease) {
  std::unique_ptr<TChildProcess> dialog;
  const std::string window = StartDialog(dialog);
  ClickIn(window, NameField);
  Server->Run("xdotool key Tab");  // the focus moves to Test
  Server->Run("xdotool keydown Return");
  ASSERT_FALSE(WaitForWindow(*Server, "^ScrnFrm$", 5s).empty()) << "Enter did not start the test";
  std::this_thread::sleep_for(100ms);
  Server->Run("xdotool keyup Return");
  std::this_thread::sleep_for(700ms);
  EXPECT_FALSE(VisibleWindows(*Server, "^ScrnFrm$").empty()) << "the release ended the test";
  Server->Run("xdotool key space");
  EXPECT_TRUE(WaitForNoWindow(*Server, "^ScrnFrm$", 3s));
  ClickIn(window, ExitButton);
  EXPECT_TRUE(EndsWithin(*dialog, 3s));
}

TEST_F(SaverUnderRealUse, KeysWithoutACharacterOrAClassicCodeEndTheSaver) {
  for (const char* key : {"Super_L", "XF86AudioMute", "XF86AudioPlay", "XF86MonBrightnessUp"}) {
    SCOPED_TRACE(key);
    auto saver = StartSaver();
    std::this_thread::sleep_for(200ms);
    Server->Run(std::string("xdotool key ") + key);
    EXPECT_TRUE(EndsWithin(*saver, 3s));
  }
}

TEST_F(SaverUnderRealUse, WithoutADisplayItSaysSoAndTakesNoLock) {
  for (const char* display : {"", ":65000"}) {
    SCOPED_TRACE(display);
    const std::string lock = (Scratch / "instance.lock").string();
    const TRunResult run =
        RunShell(std::string("DISPLAY='") + display + "' XDG_CONFIG_HOME='" + (Scratch / "config").string() +
                   "' PLUMAVEX_INSTANCE_LOCK='" + lock + "' timeout 5 '" PLUMAVEX_PROGRAM "' /S 2>&1");
    const std::string said = run.Text();
    EXPECT_NE(run.ExitStatus, 0);
    EXPECT_NE(run.ExitStatus, 124) << "still running after 5 s";
    EXPECT_EQ(said.rfind("plumavex: cannot open display", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(fs::exists(lock)) << "the instance lock was taken";
  }
}

TEST_F(SaverUnderRealUse, TheDialogIsAFixedDialogAndTheSaverScreenIsFullScreen) {
  std::unique_ptr<TChildProcess> dialog;
  const std::string window = StartDialog(dialog);
  const std::string hints = Server->Run("xprop -id " + window).Text();
  EXPECT_NE(hints.find("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << hints;
  // min = max: the window manager offers no resizing.
  int minW = 0, minH = 0, maxW = 0, maxH = 0;
  const size_t min = hints.find("program specified minimum size: ");
  const size_t max = hints.find("program specified maximum size: ");
  ASSERT_NE(min, std::string::npos) << hints;
  ASSERT_NE(max, std::string::npos) << hints;
  std::sscanf(hints.c_str() + min, "program specified minimum size: %d by %d", &minW, &minH);
  std::sscanf(hints.c_str() + max, "program specified maximum size: %d by %d", &maxW, &maxH);
  EXPECT_EQ(minW, maxW);
  EXPECT_EQ(minH, maxH);
  EXPECT_EQ(minW, 362);
  // Functions move and close, decorations border, title and menu: no
  // minimise, maximise or resize.
  EXPECT_NE(hints.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a, 0x0, 0x0"), std::string::npos) << hints;

  ClickIn(window, TestButton);
  const std::string screen = WaitForWindow(*Server, "^ScrnFrm$", 5s);
  ASSERT_FALSE(screen.empty());
  EXPECT_NE(Server->Run("xprop -id " + screen + " _NET_WM_STATE").Text().find("_NET_WM_STATE_FULLSCREEN"),
            std::string::npos);
  EXPECT_NE(Server->Run("xwininfo -id " + screen).Text().find("Override Redirect State: yes"), std::string::npos);
  Server->Run("xdotool key space");
  EXPECT_TRUE(WaitForNoWindow(*Server, "^ScrnFrm$", 3s));
  ClickIn(window, ExitButton);
  EXPECT_TRUE(EndsWithin(*dialog, 3s));
}

// A server of its own with Openbox managing its windows.
class TManagedServer {
 public:
  TManagedServer() : Server(ScreenWidth, ScreenHeight) {
    if (!Server.Running()) return;
    Manager = Server.Start({"openbox", "--sm-disable"}, {-1, {}});
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!Ready() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
  }
  bool Ready() const {
    return Server.Running() &&
           Server.Run("xprop -root _NET_SUPPORTING_WM_CHECK").Text().find("window id") != std::string::npos;
  }
  TXvfbServer Server;
  std::unique_ptr<TChildProcess> Manager;
};

TEST_F(SaverUnderRealUse, UnderAWindowManagerTheDialogIsFixedAndABoxShowsAboveTheSaver) {
  ASSERT_TRUE(Installed({"openbox"}));
  TManagedServer managed;
  ASSERT_TRUE(managed.Ready()) << "openbox did not take the screen";
  const TXvfbServer& server = managed.Server;

  // The dialog: moved and closed, never resized or maximised.
  auto dialog = Start({}, server);
  const std::string window = WaitForWindow(server, "^Configuration$", 5s);
  ASSERT_FALSE(window.empty());
  std::this_thread::sleep_for(300ms);
  const std::string actions = server.Run("xprop -id " + window + " _NET_WM_ALLOWED_ACTIONS").Text();
  for (const char* allowed : {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE"})
    EXPECT_NE(actions.find(allowed), std::string::npos) << allowed << " in " << actions;
  for (const char* refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
    EXPECT_EQ(actions.find(refused), std::string::npos) << refused << " in " << actions;
  server.Run("xdotool mousemove --window " + window + " " + std::to_string(ExitButton.X) + " " +
             std::to_string(ExitButton.Y) + " click 1");
  EXPECT_TRUE(EndsWithin(*dialog, 3s));

  // The saver with a picture that fails: its box is seen above the black
  // screen, takes the keys, and the saver ends at the next key.
  StoreName(HugeScreenGif.string());
  for (const TBoxCloser& closer : BoxClosers) {
    SCOPED_TRACE(closer.What);
    auto saver = StartSaver(server);
    const std::string box = WaitForWindow(server, "^Error$", 5s);
    ASSERT_FALSE(box.empty()) << "no error box";
    std::this_thread::sleep_for(300ms);
    const TGeometry g = GeometryOf(server, box);
    EXPECT_EQ(CaptureScreen(server).Pixel(g.X + 4, g.Y + g.Height / 2), 0xC0C0C0u) << "the box is hidden";
    server.Run(closer.Command(server, box));
    EXPECT_TRUE(WaitForNoWindow(server, "^Error$", 1s)) << "the box stays";
    std::this_thread::sleep_for(300ms);
    server.Run("xdotool key space");
    EXPECT_TRUE(EndsWithin(*saver, 1s));
  }
}

TEST_F(SaverUnderRealUse, OnTwoMonitorsTheAnimationSitsInTheMiddleOfThePrimaryOne) {
  // One root of 2304 x 1024; xrandr's "screen" output joins the first
  // monitor so that only the two listed here remain.
  const struct {
    const char* What;
    const char* Left;   // xrandr monitor name and geometry
    const char* Right;
    int CentreX, CentreY;
  } cases[] = {
      {"left primary", "*left 1280/338x1024/270+0+0", "right 1024/270x768/203+1280+0", 640, 512},
      {"right primary", "left 1280/338x1024/270+0+0", "*right 1024/270x768/203+1280+0", 1280 + 512, 384},
      {"none primary: the first", "left 1280/338x1024/270+0+0", "right 1024/270x768/203+1280+0", 640, 512},
      {"equal halves, right primary", "left 1152/305x1024/270+0+0", "*right 1152/305x1024/270+1152+0", 1728, 512},
  };
  const fs::path picture = Scratch / "small.gif";
  WriteThreeColourGif(picture, 60, 40, 10);
  StoreName(picture.string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TXvfbServer wide(2304, 1024);
    ASSERT_TRUE(wide.Running());
    std::string left = c.Left, right = c.Right;
    ASSERT_EQ(wide.Run("xrandr --setmonitor " + left.substr(0, left.find(' ')) + " " +
                       left.substr(left.find(' ') + 1) + " screen").ExitStatus, 0);
    ASSERT_EQ(wide.Run("xrandr --setmonitor " + right.substr(0, right.find(' ')) + " " +
                       right.substr(right.find(' ') + 1) + " none").ExitStatus, 0);
    wide.Run("xdotool mousemove 10 10");
    auto saver = StartSaver(wide);
    // The screen covers both monitors; lit pixels lie only in the 60 x 40
    // around the primary monitor's middle.
    const std::string screen = VisibleWindows(wide, "^ScrnFrm$").at(0);
    const TGeometry g = GeometryOf(wide, screen);
    EXPECT_EQ(g.X, 0);
    EXPECT_EQ(g.Width, 2304);
    EXPECT_EQ(g.Height, 1024);
    int outside = 0, inside = 0;
    for (int attempt = 0; attempt < 30 && (inside == 0 || outside != 0); ++attempt) {
      const TScreenShot shot = CaptureScreen(wide);
      outside = inside = 0;
      for (int y = 0; y < shot.Height; ++y)
        for (int x = 0; x < shot.Width; ++x) {
          const bool in = x >= c.CentreX - 30 && x < c.CentreX + 30 && y >= c.CentreY - 20 && y < c.CentreY + 20;
          if (shot.Pixel(x, y) != 0) ++(in ? inside : outside);
        }
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(inside, 60 * 40);
    wide.Run("xdotool key space");
    EXPECT_TRUE(EndsWithin(*saver, 3s));
  }
}

}  // namespace
