// Frames without pixels: frames and encode skip them with a note on
// standard error and keep every other frame; a save onto a FIFO or the null
// device writes there and leaves it what it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/GifBuilder.h"
#include "tests/support/BmpImage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Giflib.h"
#include "tests/support/ScratchDirectory.h"

namespace {

// The path is put between single quotes in RunTool, so it may hold spaces but no single quote.
const std::string Tool = std::string(PLUMAVEX_BINARY_DIR) + "/tools/plumavex-gif/plumavex-gif";

// The tool through the shell, its standard error joined to its output.
support::TRunResult RunTool(const std::string& Arguments) {
  // Arguments enter the shell line as they stand, so callers quote each path themselves. The
  // redirection puts the notes about skipped frames into Output, where the tests search for them.
  return support::RunProgram({"/bin/sh", "-c", "'" + Tool + "' " + Arguments + " 2>&1"});
}

std::string Text(const support::TRunResult& R) { return std::string(R.Output.begin(), R.Output.end()); }

class ZeroSizeFrames : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's folder; within
    // one program the tests reuse the name, which TearDown has emptied in between.
    FFolder = std::filesystem::temp_directory_path() / ("plumavex-zero-" + std::to_string(::getpid()));
    std::filesystem::create_directories(FFolder);
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }
  std::string Path(const std::string& Name) const { return (FFolder / Name).string(); }
  std::filesystem::path FFolder;
};

// Three frames; the middle one's descriptor is 0 wide.
std::vector<uint8_t> GifWithAnEmptyFrame() {
  support::TGifBuilder b;
  b.Header().Screen(2, 2, 0x81).Table({0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF});
  b.Descriptor(0, 0, 2, 2).Raw(support::LiteralCodeStream(2, {0, 1, 2, 3}));
  // 0 x 2 is no pixels, so the stream carries no indices. The frame stands between two full ones,
  // so a reader has to step past it to reach the last.
  b.Descriptor(0, 0, 0, 2).Raw(support::LiteralCodeStream(2, {}));
  b.Descriptor(0, 0, 2, 2).Raw(support::LiteralCodeStream(2, {3, 2, 1, 0}));
  return b.Trailer().Bytes();
}

}  // namespace

// Frames keep the number of their place in the GIF, counted from 0: with frame 1 skipped, the
// files are 000 and 002 and nothing moves up.
TEST_F(ZeroSizeFrames, FramesSkipsTheEmptyFrameAndEncodeTakesTheRest) {
  test::WriteFile(Path("three.gif"), GifWithAnEmptyFrame());
  const support::TRunResult frames = RunTool("frames '" + Path("three.gif") + "' '" + Path("out") + "'");
  EXPECT_EQ(frames.ExitStatus, 0) << Text(frames);
  EXPECT_NE(Text(frames).find("frame 1 has no pixels (0 x 2): skipped"), std::string::npos) << Text(frames);
  EXPECT_TRUE(std::filesystem::exists(Path("out/frame-000.bmp")));
  EXPECT_FALSE(std::filesystem::exists(Path("out/frame-001.bmp")));
  EXPECT_TRUE(std::filesystem::exists(Path("out/frame-002.bmp")));

  // The empty bitmap goes between the two good ones on the command line, so encode has to carry on
  // after the skip.
  test::WriteFile(Path("out/empty.bmp"), test::MakeBmp(0, 0, 24, {}, [](int32_t, int32_t) -> uint32_t { return 0; }));
  const support::TRunResult encode = RunTool("encode '" + Path("again.gif") + "' '" + Path("out/frame-000.bmp") + "' '" +
                                          Path("out/empty.bmp") + "' '" + Path("out/frame-002.bmp") + "'");
  EXPECT_EQ(encode.ExitStatus, 0) << Text(encode);
  EXPECT_NE(Text(encode).find("empty.bmp: the bitmap has no pixels (0 x 0): skipped"), std::string::npos)
      << Text(encode);
  // giflib reads the result, so the tool's writer is not judged by the tool's own reader. Three
  // inputs less the empty one make 2 frames, and the last one's 2 x 2 pixels give 4 indices.
  const support::TPeerGif peer = support::DecodeWithGifLib(test::ReadBytes(Path("again.gif")));
  ASSERT_TRUE(peer.Ok) << peer.Error;
  ASSERT_EQ(peer.Frames.size(), 2u);
  EXPECT_EQ(peer.Frames[1].Indices.size(), 4u);
}

TEST_F(ZeroSizeFrames, EncodeOntoAFifoOrTheNullDeviceWritesThere) {
  test::WriteFile(Path("a.bmp"), test::MakeBmp(3, 2, 24, {}, [](int32_t x, int32_t) -> uint32_t { return x * 0x404040; }));
  const std::string fifo = Path("pipe.gif");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<uint8_t> received;
  // Opening a FIFO to write waits until someone opens it to read, so the reader needs its own
  // thread, started before the tool. It fills received by reference, hence the join before that is
  // looked at.
  std::thread reader([&] { received = test::ReadBytes(fifo); });
  const support::TRunResult r = RunTool("encode '" + fifo + "' '" + Path("a.bmp") + "'");
  reader.join();
  EXPECT_EQ(r.ExitStatus, 0) << Text(r);
  // A save that renamed a finished file over the path would leave a regular file here.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  const support::TPeerGif peer = support::DecodeWithGifLib(received);
  ASSERT_TRUE(peer.Ok) << peer.Error;
  EXPECT_EQ(peer.Frames.size(), 1u);

  // Nothing can be read back from the null device, so the exit status and the kind of file are
  // what is left to check.
  const support::TRunResult null = RunTool("encode /dev/null '" + Path("a.bmp") + "'");
  EXPECT_EQ(null.ExitStatus, 0) << Text(null);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}
