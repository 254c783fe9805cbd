// plumavex-gif encode: bitmaps in, a GIF out, by each method; and its
// statuses for bad command lines and unreadable files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif/GIFImg.h"
#include "tests/support/BmpImage.h"
#include "tests/support/GifBuilder.h"
#include "tests/support/Giflib.h"
#include "tests/tools/plumavex-gif/ToolScratch.h"

namespace {

// Builds two bitmaps anew for each test, unlike in size and depth: a.bmp is 20 x 10 in 24-bit
// colour, b.bmp is 12 x 16 with an 8-bit grey table.
class EncodeTool : public testing::Test {
 protected:
  void SetUp() override {
    // Red reaches 19 * 12 = 228 and green 9 * 25 = 225, so neither spills into its neighbour's
    // byte. Red is a multiple of 12 and so never equals the blue of 64, which leaves no pixel
    // grey.
    FScratch.Write("a.bmp", test::MakeBmp(20, 10, 24, {}, [](int32_t x, int32_t y) -> uint32_t {
                           return static_cast<uint32_t>(x * 12) << 16 | static_cast<uint32_t>(y * 25) << 8 | 0x40;
                         }));
    FScratch.Write("b.bmp", test::MakeBmp(12, 16, 8, test::GreyTable(8), [](int32_t x, int32_t y) -> uint32_t {
                           return static_cast<uint32_t>(x * 16 + y);
                         }));
  }
  std::string Path(const std::string& Name) const { return FScratch.Path(Name); }

  tool_test::TScratch FScratch;
};

}  // namespace

TEST_F(EncodeTool, EachMethodWritesOneFramePerBitmapWithDelayAndDisposal) {
  for (const char* method : {"frequency", "median-cut", "levels-784", "levels-666", "mosaic", "grey"}) {
    const std::string out = Path(std::string(method) + ".gif");
    const tool_test::TRunResult r = FScratch.Tool(
        {"encode", out, Path("a.bmp"), Path("b.bmp"), "--method", method, "--delay", "25", "--disposal", "2"});
    ASSERT_EQ(r.ExitStatus, 0) << method;
    const std::vector<uint8_t> gif = tool_test::ReadBytes(out);
    const support::TPeerGif peer = support::DecodeWithGifLib(gif);
    ASSERT_TRUE(peer.Ok) << method << ": " << peer.Error;
    ASSERT_EQ(peer.Frames.size(), 2u) << method;
    // The screen must hold both bitmaps: its width comes from a.bmp and its height from b.bmp. The
    // second frame still keeps its own width of 12.
    EXPECT_EQ(peer.ScreenWidth, 20);
    EXPECT_EQ(peer.ScreenHeight, 16);
    EXPECT_EQ(peer.Frames[1].Width, 12);
    // Each frame's graphic control: disposal 2, delay 25 hundredths.
    TGIFImage image;
    support::Load(image, gif);
    for (int i = 0; i < 2; ++i) {
      // The command line takes hundredths of a second while AnimateInterval is in milliseconds, so
      // 25 becomes 250.
      EXPECT_EQ(image.Frames(i)->AnimateInterval, 250) << method;
      EXPECT_EQ(image.Frames(i)->DisposalMethod, dmRestoreBackground) << method;
    }
  }
}

TEST_F(EncodeTool, GreyMarksTheFramesSoTheColourPictureIsStoredInGreys) {
  const std::string out = Path("grey.gif");
  ASSERT_EQ(FScratch.Tool({"encode", out, Path("a.bmp"), "--method", "grey"}).ExitStatus, 0);
  const support::TPeerGif peer = support::DecodeWithGifLib(tool_test::ReadBytes(out));
  ASSERT_TRUE(peer.Ok);
  // No pixel of a.bmp has equal channels, so a table of nothing but greys can come only from the
  // method.
  for (const support::TPeerColor& c : peer.Frames[0].Colors) EXPECT_TRUE(c.R == c.G && c.G == c.B);
}

// An argument that starts with "@" stands for a path in the scratch folder; the others are passed
// on unchanged.
struct TBadCase {
  const char* Name;
  std::vector<std::string> Args;
  int Status;
};

// Deriving from EncodeTool gives each case its own fresh a.bmp and b.bmp.
class EncodeToolFailures : public EncodeTool, public testing::WithParamInterface<TBadCase> {};

TEST_P(EncodeToolFailures, ExitWithTheirStatus) {
  std::vector<std::string> argv = {"encode"};
  // "@a.bmp" loses its first character and becomes the full path of a.bmp, while "--delay" stays
  // as it is.
  for (const std::string& a : GetParam().Args) argv.push_back(a.rfind("@", 0) == 0 ? Path(a.substr(1)) : a);
  EXPECT_EQ(FScratch.Tool(argv).ExitStatus, GetParam().Status) << GetParam().Name;
}

// Status 2 marks a command line that is refused, status 1 a file that cannot be used. 65536 and 8
// are the first values too large for GIF's 16-bit delay and 3-bit disposal fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeToolFailures,
    testing::Values(TBadCase{"no files", {}, 2}, TBadCase{"no input", {"@out.gif"}, 2},
                    TBadCase{"unknown method", {"@out.gif", "@a.bmp", "--method", "dither"}, 2},
                    TBadCase{"delay too long", {"@out.gif", "@a.bmp", "--delay", "65536"}, 2},
                    TBadCase{"negative delay", {"@out.gif", "@a.bmp", "--delay", "-1"}, 2},
                    TBadCase{"disposal 8", {"@out.gif", "@a.bmp", "--disposal", "8"}, 2},
                    TBadCase{"option without value", {"@out.gif", "@a.bmp", "--delay"}, 2},
                    TBadCase{"unknown option", {"@out.gif", "@a.bmp", "--fast"}, 2},
                    TBadCase{"missing bitmap", {"@out.gif", "@missing.bmp"}, 1},
                    TBadCase{"not a bitmap", {"@out.gif", "@out.gif"}, 1},
                    TBadCase{"unwritable output", {"@no/such/folder/out.gif", "@a.bmp"}, 1}));
