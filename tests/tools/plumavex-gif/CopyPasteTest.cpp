// The clipboard on a virtual X display of the test's own, with xclip as the
// other program: every target in both directions (image/bmp, image/png,
// "GIF Image", image/gif), a copy that outlives its command and its
// terminal, data larger than 1 MiB (sent in INCR pieces), and what a paste
// says when there is nothing to paste.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/BmpImage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/XServer.h"
#include "tests/support/Giflib.h"
#include "tests/support/ScratchDirectory.h"

using Bytes = std::vector<uint8_t>;

namespace {

const std::string Tool = std::string(PLUMAVEX_BINARY_DIR) + "/tools/plumavex-gif/plumavex-gif";
const std::string Animation = std::string(PLUMAVEX_CORPUS_DIR) + "/suite/animated_loop_variable_delay.gif";

std::string Text(const Bytes& B) { return std::string(B.begin(), B.end()); }

support::TRunResult ReadClipboard(const std::string& Target) {
  return support::RunProgram({"xclip", "-selection", "clipboard", "-t", Target, "-o"});
}

// Waits until the clipboard's owner offers Target.
bool WaitForTarget(const std::string& Target) {
  for (int i = 0; i < 250; ++i) {
    const support::TRunResult r = ReadClipboard("TARGETS");
    if (r.ExitStatus == 0 && Text(r.Output).find(Target) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// xclip takes the clipboard with Data under Target and serves it from the background.
void OfferWithXclip(const std::string& Target, const Bytes& Data) {
  const support::TRunResult r =
      support::RunProgram({"xclip", "-selection", "clipboard", "-t", Target, "-i"}, Data, 10000, false);
  ASSERT_EQ(r.ExitStatus, 0);
  ASSERT_TRUE(WaitForTarget(Target));
}

std::string TempPath(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("plumavex-clip-" + std::to_string(::getpid()) + "-" + Name))
      .string();
}

// The tool through the shell, standard error joined to its output.
support::TRunResult RunTool(const std::string& Arguments) {
  return support::RunShell("'" + Tool + "' " + Arguments + " 2>&1");
}

void ExpectSameFrames(const support::TPeerGif& A, const support::TPeerGif& B) {
  ASSERT_TRUE(A.Ok) << A.Error;
  ASSERT_TRUE(B.Ok) << B.Error;
  ASSERT_EQ(A.Frames.size(), B.Frames.size());
  for (size_t i = 0; i < A.Frames.size(); ++i) {
    EXPECT_TRUE(A.Frames[i].Indices == B.Frames[i].Indices) << "frame " << i;
    EXPECT_TRUE(A.Frames[i].Colors == B.Frames[i].Colors) << "frame " << i;
  }
}

// A picture file's pixels as RGB bytes, top row first, through ImageMagick.
Bytes RgbOf(const std::string& Kind, const Bytes& Data) {
  const std::string path = TempPath("picture." + Kind);
  test::WriteFile(path, Data);
  const support::TRunResult r = support::RunShell("convert " + Kind + ":'" + path + "' -depth 8 rgb:-");
  std::filesystem::remove(path);
  EXPECT_EQ(r.ExitStatus, 0) << "ImageMagick cannot read the " << Kind;
  return r.Output;
}

// Frame 0 of a GIF, which covers its screen, as RGB bytes.
Bytes FirstFrameRgb(const Bytes& Gif) {
  const support::TPeerGif peer = support::DecodeWithGifLib(Gif);
  EXPECT_TRUE(peer.Ok) << peer.Error;
  Bytes rgb;
  if (!peer.Ok) return rgb;
  for (uint8_t index : peer.Frames[0].Indices) {
    const support::TPeerColor c = peer.Frames[0].Colors.at(index);
    rgb.insert(rgb.end(), {c.R, c.G, c.B});
  }
  return rgb;
}

Bytes Prefixed(const Bytes& Gif) {
  Bytes block = {static_cast<uint8_t>(Gif.size()), static_cast<uint8_t>(Gif.size() >> 8),
                 static_cast<uint8_t>(Gif.size() >> 16), static_cast<uint8_t>(Gif.size() >> 24)};
  block.insert(block.end(), Gif.begin(), Gif.end());
  return block;
}

class X11Clipboard : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Server = new support::TXvfbServer(640, 480);
    Display = new support::TDisplayVariable(Server->DisplayName());
  }
  static void TearDownTestSuite() {
    delete Display;
    Display = nullptr;
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(support::Installed({"Xvfb", "xclip", "convert", "script"}));
    ASSERT_TRUE(Server->Running()) << "Xvfb could not be started";
  }
  static support::TXvfbServer* Server;
  static support::TDisplayVariable* Display;
};

support::TXvfbServer* X11Clipboard::Server = nullptr;
support::TDisplayVariable* X11Clipboard::Display = nullptr;

}  // namespace

TEST_F(X11Clipboard, CopyReturnsAtOnceAndEveryTargetReadsBack) {
  const Bytes file = test::ReadBytes(Animation);
  const support::TRunResult copy = support::RunProgram({Tool, "copy", Animation}, {}, 10000, false);
  ASSERT_EQ(copy.ExitStatus, 0);
  ASSERT_TRUE(WaitForTarget("image/png"));
  const std::string targets = Text(ReadClipboard("TARGETS").Output);
  for (const char* target : {"GIF Image", "image/gif", "image/bmp", "image/png", "MULTIPLE"})
    EXPECT_NE(targets.find(target), std::string::npos) << target << " missing from " << targets;

  // image/gif is the file itself; "GIF Image" is the picture as the engine writes it, prefixed by its length.
  EXPECT_EQ(ReadClipboard("image/gif").Output, file);
  const Bytes block = ReadClipboard("GIF Image").Output;
  ASSERT_GE(block.size(), 4u);
  const uint32_t length = block[0] | block[1] << 8 | block[2] << 16 | static_cast<uint32_t>(block[3]) << 24;
  EXPECT_EQ(length, block.size() - 4);
  ExpectSameFrames(support::DecodeWithGifLib(Bytes(block.begin() + 4, block.end())), support::DecodeWithGifLib(file));

  // The bitmap and the PNG both show frame 0.
  const Bytes frame0 = FirstFrameRgb(file);
  const Bytes bmp = ReadClipboard("image/bmp").Output;
  const Bytes png = ReadClipboard("image/png").Output;
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(Text(Bytes(png.begin() + 1, png.begin() + 4)), "PNG");
  EXPECT_TRUE(RgbOf("bmp", bmp) == frame0) << "image/bmp is not frame 0";
  EXPECT_TRUE(RgbOf("png", png) == frame0) << "image/png is not frame 0";

  // Another program takes the clipboard: the background server lets it go.
  OfferWithXclip("UTF8_STRING", {'x'});
  EXPECT_EQ(ReadClipboard("UTF8_STRING").Output, Bytes{'x'});
}

TEST_F(X11Clipboard, ACopyOutlivesItsCommandAndItsTerminal) {
  // script gives the command a terminal of its own, which closes when the command ends.
  const support::TRunResult copy =
      support::RunShell("script -qec \"'" + Tool + "' copy '" + Animation + "'\" /dev/null >/dev/null 2>&1");
  ASSERT_EQ(copy.ExitStatus, 0);
  ASSERT_TRUE(WaitForTarget("image/gif"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time for a hang-up to land, were one sent
  EXPECT_EQ(ReadClipboard("image/gif").Output, test::ReadBytes(Animation));
  OfferWithXclip("UTF8_STRING", {'y'});
}

TEST_F(X11Clipboard, PasteTakesEveryTargetAnotherProgramOffers) {
  const Bytes gif = test::ReadBytes(Animation);
  const Bytes frame0 = FirstFrameRgb(gif);
  // The first frame as another program would hold it.
  const std::string frameFile = TempPath("frame0.gif");
  test::WriteFile(frameFile, gif);
  const Bytes png = support::RunShell("convert '" + frameFile + "[0]' png:-").Output;
  const Bytes bmp = support::RunShell("convert '" + frameFile + "[0]' -type truecolor bmp3:-").Output;
  std::filesystem::remove(frameFile);
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(bmp.empty());

  struct TCase {
    const char* Target;
    Bytes Data;
    bool Animated;
  };
  const TCase cases[] = {{"GIF Image", Prefixed(gif), true},
                         {"image/gif", gif, true},
                         {"image/png", png, false},
                         {"image/bmp", bmp, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target);
    OfferWithXclip(c.Target, c.Data);
    const std::string out = TempPath("pasted.gif");
    const support::TRunResult paste = RunTool("paste '" + out + "'");
    ASSERT_EQ(paste.ExitStatus, 0) << paste.Text();
    const Bytes pasted = test::ReadBytes(out);
    std::filesystem::remove(out);
    if (c.Animated)
      ExpectSameFrames(support::DecodeWithGifLib(pasted), support::DecodeWithGifLib(gif));
    else
      EXPECT_TRUE(FirstFrameRgb(pasted) == frame0) << "the pasted picture is not the offered one";
  }
}

TEST_F(X11Clipboard, DataLargerThanOneMiBTravelsBothWays) {
  // Noise does not compress: a 1100 x 1000 picture of it makes a GIF above 1 MiB.
  const std::string bmp = TempPath("noise.bmp");
  const std::string big = TempPath("big.gif");
  test::WriteFile(bmp, test::MakeBmp(1100, 1000, 8, test::GreyTable(8), [](int32_t x, int32_t y) -> uint32_t {
                         uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
                         h ^= h >> 13;
                         return (h * 2246822519u) >> 24;
                       }));
  ASSERT_EQ(RunTool("encode '" + big + "' '" + bmp + "'").ExitStatus, 0);
  const Bytes gif = test::ReadBytes(big);
  ASSERT_GT(gif.size(), size_t{1} << 20);

  const support::TRunResult copy = support::RunProgram({Tool, "copy", big}, {}, 10000, false);
  ASSERT_EQ(copy.ExitStatus, 0);
  ASSERT_TRUE(WaitForTarget("image/gif"));
  EXPECT_TRUE(ReadClipboard("image/gif").Output == gif) << "the copy of a GIF above 1 MiB reads back changed";
  const Bytes block = ReadClipboard("GIF Image").Output;
  EXPECT_EQ(block.size(), Prefixed(gif).size());

  OfferWithXclip("image/gif", gif);
  const std::string out = TempPath("big-pasted.gif");
  const support::TRunResult paste = RunTool("paste '" + out + "'");
  ASSERT_EQ(paste.ExitStatus, 0) << paste.Text();
  ExpectSameFrames(support::DecodeWithGifLib(test::ReadBytes(out)), support::DecodeWithGifLib(gif));
  for (const std::string& f : {bmp, big, out}) std::filesystem::remove(f);
}

TEST_F(X11Clipboard, APasteSaysWhyThereIsNothingToPaste) {
  const std::string out = TempPath("nothing.gif");
  {
    // A display of its own, whose clipboard nobody ever took.
    support::TXvfbServer fresh(64, 64);
    ASSERT_TRUE(fresh.Running());
    const support::TRunResult empty = fresh.Run("'" + Tool + "' paste '" + out + "' 2>&1");
    EXPECT_EQ(empty.ExitStatus, 1);
    EXPECT_EQ(empty.Text(), "plumavex-gif: " + out + ": the clipboard is empty\n");
  }
  OfferWithXclip("UTF8_STRING", {'h', 'i'});
  const support::TRunResult text = RunTool("paste '" + out + "'");
  EXPECT_EQ(text.ExitStatus, 1);
  EXPECT_NE(text.Text().find("the clipboard holds no picture (it holds "), std::string::npos) << text.Text();
  EXPECT_NE(text.Text().find("UTF8_STRING"), std::string::npos) << text.Text();

  const support::TRunResult noDisplay = support::RunShell("env -u DISPLAY '" + Tool + "' paste '" + out + "' 2>&1");
  EXPECT_EQ(noDisplay.ExitStatus, 1);
  EXPECT_EQ(noDisplay.Text(), "plumavex-gif: " + out + ": no X display to paste from (DISPLAY is not set)\n");
  const support::TRunResult copyNoDisplay = support::RunShell("env -u DISPLAY '" + Tool + "' copy '" + Animation + "' 2>&1");
  EXPECT_EQ(copyNoDisplay.ExitStatus, 1);
  EXPECT_EQ(copyNoDisplay.Text(), "plumavex-gif: " + Animation + ": no X display to copy to (DISPLAY is not set)\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}
