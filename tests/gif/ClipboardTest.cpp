// The clipboard on a virtual X display of the test's own, with xclip as the
// other client: what a copy offers, what the blocks hold, and what a paste of
// another program's GIF or bitmap gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/BmpImage.h"
#include "tests/support/Require.h"
#include "tests/support/XServer.h"
#include "tests/support/Giflib.h"
#include "tests/gif/WriterFixtures.h"

using Bytes = std::vector<uint8_t>;

namespace {

// The tests run the built command line tool as a separate process, so the X server sees it and
// xclip as two clients.
const std::string Tool = std::string(PLUMAVEX_BINARY_DIR) + "/tools/plumavex-gif/plumavex-gif";
const std::string Animation = std::string(PLUMAVEX_CORPUS_DIR) + "/suite/animated_loop_variable_delay.gif";

std::string Text(const Bytes& B) { return std::string(B.begin(), B.end()); }

support::TRunResult ReadClipboard(const std::string& Target) {
  return support::RunProgram({"xclip", "-selection", "clipboard", "-t", Target, "-o"});
}

// Waits until the clipboard's owner offers Target (owners start in the background).
bool WaitForTarget(const std::string& Target) {
  // At most 250 tries with 20 ms between them, about 5 seconds besides the time xclip itself
  // takes. A failed read counts as not yet, since there may be no owner at first. The name is
  // looked for as a part of the whole list.
  for (int i = 0; i < 250; ++i) {
    const support::TRunResult r = ReadClipboard("TARGETS");
    if (r.ExitStatus == 0 && Text(r.Output).find(Target) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// xclip takes the clipboard with Data under Target and serves it from the background.
void OfferWithXclip(const std::string& Target, const Bytes& Data) {
  // xclip -i returns while a background process of its own goes on serving the data. Its exit
  // status alone does not show that the target can be read, hence the wait below.
  const support::TRunResult r =
      support::RunProgram({"xclip", "-selection", "clipboard", "-t", Target, "-i"}, Data, 10000, false);
  ASSERT_EQ(r.ExitStatus, 0);
  ASSERT_TRUE(WaitForTarget(Target));
}

// The process id keeps test programs running side by side from sharing a file. Within one process
// the same Name gives the same path, so a test can ask for it twice.
std::string TempPath(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("plumavex-clip-" + std::to_string(::getpid()) + "-" + Name))
      .string();
}

// Compares the pixels and colour tables of two decoded files, not their delays or origins. The
// counts must agree before the loop, which indexes both lists by the frames of A.
void ExpectSameFrames(const support::TPeerGif& A, const support::TPeerGif& B) {
  ASSERT_TRUE(A.Ok) << A.Error;
  ASSERT_TRUE(B.Ok) << B.Error;
  ASSERT_EQ(A.Frames.size(), B.Frames.size());
  for (size_t i = 0; i < A.Frames.size(); ++i) {
    EXPECT_TRUE(A.Frames[i].Indices == B.Frames[i].Indices) << "frame " << i;
    EXPECT_TRUE(A.Frames[i].Colors == B.Frames[i].Colors) << "frame " << i;
  }
}

// One X server serves the whole suite, and the clipboard keeps its owner from one test to the
// next. Each test therefore takes the clipboard before it reads from it.
class X11Clipboard : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Server = new support::TXvfbServer(640, 480);
    Display = new support::TDisplayVariable(Server->DisplayName());
  }
  static void TearDownTestSuite() {
    // DISPLAY is given back first, while the server it names still exists.
    delete Display;
    Display = nullptr;
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a machine without these
    // programs gets this message and not a row of odd clipboard errors.
    ASSERT_TRUE(support::Installed({"Xvfb", "xclip"}));
    ASSERT_TRUE(Server->Running()) << "Xvfb could not be started";
  }
  static support::TXvfbServer* Server;
  static support::TDisplayVariable* Display;
};

support::TXvfbServer* X11Clipboard::Server = nullptr;
support::TDisplayVariable* X11Clipboard::Display = nullptr;

}  // namespace

TEST_F(X11Clipboard, CopyOffersThreeFormatsAndServesUntilAnotherClientTakesOver) {
  // The tool stays alive as the clipboard's owner, because under X the owner has to answer each
  // request for the data itself.
  support::TChildProcess copy({Tool, "copy", Animation}, {-1, {}});
  ASSERT_TRUE(WaitForTarget("GIF Image"));
  const std::string targets = Text(ReadClipboard("TARGETS").Output);
  EXPECT_NE(targets.find("GIF Image"), std::string::npos) << targets;
  EXPECT_NE(targets.find("image/gif"), std::string::npos) << targets;
  EXPECT_NE(targets.find("image/bmp"), std::string::npos) << targets;

  const support::TRunResult block = ReadClipboard("GIF Image");
  const support::TRunResult plain = ReadClipboard("image/gif");
  const support::TRunResult bitmap = ReadClipboard("image/bmp");
  ASSERT_EQ(block.ExitStatus, 0);
  ASSERT_EQ(plain.ExitStatus, 0);
  ASSERT_EQ(bitmap.ExitStatus, 0);
  ASSERT_GE(block.Output.size(), 4u);
  // The length counts the stream without its own 4 bytes: a GIF of 1000 bytes gives E8 03 00 00
  // and a block of 1004.
  const uint32_t length = block.Output[0] | block.Output[1] << 8 | block.Output[2] << 16 | block.Output[3] << 24;
  EXPECT_EQ(length, block.Output.size() - 4);
  EXPECT_EQ(Text(Bytes(block.Output.begin() + 4, block.Output.begin() + 7)), "GIF");
  EXPECT_EQ(Bytes(block.Output.begin() + 4, block.Output.end()), plain.Output);
  ExpectSameFrames(support::DecodeWithGifLib(plain.Output), support::DecodeWithGifLib(test::ReadFileBytes(Animation)));
  ASSERT_GE(bitmap.Output.size(), 2u);
  EXPECT_EQ(Text(Bytes(bitmap.Output.begin(), bitmap.Output.begin() + 2)), "BM");

  // This check must come before xclip takes the clipboard. Losing it is what ends the tool, by
  // itself and with status 0.
  EXPECT_TRUE(copy.Running());
  support::RunProgram({"xclip", "-selection", "clipboard", "-i"}, {'x'}, 10000, false);
  EXPECT_EQ(copy.Wait(10000), std::optional<int>(0));
}

TEST_F(X11Clipboard, PastingAnotherProgramsGifGivesItsFrames) {
  const Bytes gif = test::ReadFileBytes(Animation);
  OfferWithXclip("image/gif", gif);
  const std::string out = TempPath("pasted.gif");
  const support::TRunResult paste = support::RunProgram({Tool, "paste", out});
  ASSERT_EQ(paste.ExitStatus, 0);
  ExpectSameFrames(support::DecodeWithGifLib(test::ReadFileBytes(out)), support::DecodeWithGifLib(gif));
  std::filesystem::remove(out);
}

TEST_F(X11Clipboard, PastingABlockReadsExactlyThePrefixedLength) {
  const Bytes gif = test::ReadFileBytes(Animation);
  Bytes block = {static_cast<uint8_t>(gif.size()), static_cast<uint8_t>(gif.size() >> 8),
                 static_cast<uint8_t>(gif.size() >> 16), static_cast<uint8_t>(gif.size() >> 24)};
  block.insert(block.end(), gif.begin(), gif.end());
  // These 4 bytes are not in the prefix, so the paste has to stop before them.
  block.insert(block.end(), {0xDE, 0xAD, 0xBE, 0xEF});  // left over in a larger block
  OfferWithXclip("GIF Image", block);
  const std::string out = TempPath("block.gif");
  const support::TRunResult paste = support::RunProgram({Tool, "paste", out});
  ASSERT_EQ(paste.ExitStatus, 0);
  ExpectSameFrames(support::DecodeWithGifLib(test::ReadFileBytes(out)), support::DecodeWithGifLib(gif));
  std::filesystem::remove(out);
}

TEST_F(X11Clipboard, PastingAnotherProgramsBitmapGivesOneFrameOfItsColours) {
  // An 8-bit bitmap of 5 colours: encoded at its own depth, indices kept.
  std::vector<test::TBmpColor> table(256, {0, 0, 0});
  table[1] = {255, 0, 0}, table[2] = {0, 255, 0}, table[3] = {0, 0, 255}, table[4] = {255, 255, 255};
  const Bytes bmp = test::MakeBmp(13, 7, 8, table, [](int32_t x, int32_t y) -> uint32_t { return (x + 2 * y) % 5; });
  OfferWithXclip("image/bmp", bmp);
  const std::string out = TempPath("bitmap.gif");
  const support::TRunResult paste = support::RunProgram({Tool, "paste", out});
  ASSERT_EQ(paste.ExitStatus, 0);
  const support::TPeerGif peer = support::DecodeWithGifLib(test::ReadFileBytes(out));
  ASSERT_TRUE(peer.Ok) << peer.Error;
  ASSERT_EQ(peer.Frames.size(), 1u);
  ASSERT_EQ(peer.Frames[0].Width, 13);
  ASSERT_EQ(peer.Frames[0].Height, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) {
      // Pixels are compared by colour through the peer's own table, and at() throws if an index
      // lies past its end. For x = 3, y = 4 the index is read at 4 * 13 + 3 = 55, and the expected
      // entry is (3 + 8) % 5 = 1, which is {255, 0, 0}.
      const support::TPeerColor c = peer.Frames[0].Colors.at(peer.Frames[0].Indices[y * 13 + x]);
      const test::TBmpColor& e = table[(x + 2 * y) % 5];
      EXPECT_TRUE(c.R == e.R && c.G == e.G && c.B == e.B) << x << "," << y;
    }
  std::filesystem::remove(out);
}

TEST_F(X11Clipboard, PastingTextIsNoPicture) {
  // Text is the only thing offered here, so the tool must end with 1 and leave no output file
  // behind.
  OfferWithXclip("UTF8_STRING", {'h', 'i'});
  const support::TRunResult paste = support::RunProgram({Tool, "paste", TempPath("none.gif")});
  EXPECT_EQ(paste.ExitStatus, 1);
  EXPECT_FALSE(std::filesystem::exists(TempPath("none.gif")));
}
