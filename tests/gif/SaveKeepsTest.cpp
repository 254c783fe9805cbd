// What a save keeps and what it refuses, at the points the round trip over
// files cannot reach: properties changed after loading, assignment, and a
// frame beyond the largest screen.
#include <gtest/gtest.h>

#include "gif/GIFImg.h"
#include "imaging/ColorReduction.h"
#include "platform/classes/Exceptions.h"
#include "tests/support/BmpImage.h"
#include "tests/support/Giflib.h"
#include "tests/support/GifBuilder.h"
#include "tests/gif/PeerDescription.h"
#include "tests/gif/WriterFixtures.h"

using support::TGifBuilder;

namespace {

// Screen is given 0x81 with this table: the global table flag plus size bits of 1, which means
// 2^(1+1) = 4 entries. A table of another length would need other size bits.
const std::vector<uint32_t> Greys = {0x000000, 0x242424, 0x484848, 0x6C6C6C};

// Keeps the matching lines in their order. Comparing the result with a one-element list therefore
// checks that the line occurs exactly once as well as its text; no match gives an empty list.
std::vector<std::string> Lines(const std::vector<std::string>& All, const std::string& Containing) {
  std::vector<std::string> found;
  for (const std::string& line : All)
    if (line.find(Containing) != std::string::npos) found.push_back(line);
  return found;
}

}  // namespace

TEST(SaveKeeps, ChangedPropertiesReachTheOnlyGraphicControlExtension) {
  // Two graphic control extensions before one frame: delay 20, then delay 10.
  const auto gif = TGifBuilder()
                       .Header()
                       .Screen(2, 2, 0x81)
                       .Table(Greys)
                       .GraphicControl(0x00, 20, 0)
                       .GraphicControl(0x00, 10, 0)
                       .Descriptor(0, 0, 2, 2)
                       .Raw(support::LiteralCodeStream(2, {0, 1, 2, 3}))
                       .Trailer()
                       .Bytes();
  TGIFImage image;
  test::LoadImage(image, gif);
  // Milliseconds here, hundredths of a second in the file: 5000 / 10 gives the delay 500 expected
  // below. It differs from both loaded delays, so neither old extension can pass for the new one.
  image.Frames(0)->AnimateInterval = 5000;
  image.Frames(0)->DisposalMethod = dmRestoreBackground;
  const auto written = test::SaveImage(image);
  // giflib takes the first extension it finds; there must be only one, with the new values.
  EXPECT_EQ(Lines(test::DescribeWithGifLib(written), " delay "),
            std::vector<std::string>{"frame 0 delay 500 disposal 2 transparent -1"});
  TGIFImage again;
  test::LoadImage(again, written);
  // Fatal, because the loop below dereferences this pointer.
  ASSERT_NE(again.Frames(0)->Extensions(), nullptr);
  // The giflib description shows one delay even if a stale extension follows it, so the saved file
  // is loaded again and its graphic controls are counted here.
  int controls = 0;
  for (const auto& extension : *again.Frames(0)->Extensions()) controls += extension->Kind == ekGraphicControl;
  EXPECT_EQ(controls, 1);
}

// A frame's right and bottom edges must fit the screen's 16-bit size. 65000 + 1000 = 66000 does
// not; cut to 16 bits it would become 464, a screen smaller than the one loaded.
TEST(SaveKeeps, AFrameBeyondTheLargestScreenIsRefusedNotWrapped) {
  struct TCase {
    uint16_t Left, Top, Width, Height;
    const char* Message;
  };
  // One case for each axis, the other axis staying well inside the limit, so each message can come
  // from one check only. Both frames hold 1000 pixels, so the same code stream serves both.
  const TCase cases[] = {
      {65000, 0, 1000, 1, "A frame at x = 65000, 1000 wide, needs a logical screen larger than 65535"},
      {0, 65000, 1, 1000, "A frame at y = 65000, 1000 high, needs a logical screen larger than 65535"},
  };
  for (const TCase& c : cases) {
    const auto gif = TGifBuilder()
                         .Header()
                         .Screen(40000, 40000, 0x81)
                         .Table(Greys)
                         .Descriptor(c.Left, c.Top, c.Width, c.Height)
                         .Raw(support::LiteralCodeStream(2, std::vector<uint8_t>(1000, 1)))
                         .Trailer()
                         .Bytes();
    TGIFImage image;
    test::LoadImage(image, gif);
    // Loading stays outside the try: the frame must be accepted on reading and refused only on
    // saving.
    try {
      test::SaveImage(image);
      // Reached only when the save went through; it is not fatal, so the other axis is still
      // tried.
      ADD_FAILURE() << "written: " << c.Message;
    } catch (const EInvalidGraphicOperation& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

// The frame ends at x = 8 + 4 = 12, past the width of 10, and at y = 2, well within 50. The width
// must grow to 12 and the height must stay.
TEST(SaveKeeps, AScreenGrowsOnlyAsFarAsAFrameOutsideIt) {
  const auto gif = TGifBuilder()
                       .Header()
                       .Screen(10, 50, 0x81)
                       .Table(Greys)
                       .Descriptor(8, 0, 4, 2)
                       .Raw(support::LiteralCodeStream(2, {0, 1, 2, 3, 0, 1, 2, 3}))
                       .Trailer()
                       .Bytes();
  TGIFImage image;
  test::LoadImage(image, gif);
  EXPECT_EQ(Lines(test::DescribeWithGifLib(test::SaveImage(image)), "screen "),
            std::vector<std::string>{"screen 12x50"});
}

TEST(SaveKeeps, ACopiedPictureKeepsItsApplicationExtensionsInTheirPlaces) {
  const std::vector<uint8_t> original =
      test::ReadFileBytes(std::string(PLUMAVEX_CORPUS_DIR) + "/suite/animated_loop.gif");
  TGIFImage image;
  test::LoadImage(image, original);
  TGIFImage copy;
  copy.Assign(&image);
  const auto described = test::DescribeWithGifLib(test::SaveImage(copy));
  EXPECT_EQ(Lines(described, " loop "), Lines(test::DescribeWithGifLib(original), " loop "));
  // Two empty lists would also compare equal above, so this makes sure there was a loop line to
  // keep, and that it still stands at frame 0.
  EXPECT_FALSE(Lines(described, "frame 0 loop ").empty());
}

TEST(SaveKeeps, TheBackgroundIndexMovesOnlyWhenItsColourDoes) {
  // Entries 1 and 3 are both white; the file names entry 3.
  const auto gif = TGifBuilder()
                       .Header()
                       .Screen(2, 2, 0x81, 3)
                       .Table({0x000000, 0xFFFFFF, 0x808080, 0xFFFFFF})
                       .Descriptor(0, 0, 2, 2)
                       .Raw(support::LiteralCodeStream(2, {0, 1, 2, 3}))
                       .Trailer()
                       .Bytes();
  // Unchanged, the index must stay 3; a search of the table by colour would stop at the first
  // white, entry 1.
  TGIFImage image;
  test::LoadImage(image, gif);
  EXPECT_EQ(Lines(test::DescribeWithGifLib(test::SaveImage(image)), "background "),
            std::vector<std::string>{"background 3"});
  // Grey occurs only at entry 2, so the new index has one possible value.
  image.SetBackgroundColor(0x808080);
  EXPECT_EQ(Lines(test::DescribeWithGifLib(test::SaveImage(image)), "background "),
            std::vector<std::string>{"background 2"});
}

TEST(SaveKeeps, AFrameEncodedByAnyMethodStaysTransparentWhereItWas) {
  // A gradient with near-magenta pixels and a magenta block that is the frame's transparent colour.
  auto pixel = [](int32_t X, int32_t Y) -> uint32_t {
    if (X >= 5 && X < 15 && Y >= 4 && Y < 9) return 0xFF00FF;
    // One step from magenta in red and blue: a reduction may merge the two colours, yet this row
    // must stay opaque.
    if (Y == 0) return 0xFE00FE;
    // The largest values, 31 * 8 = 248 and 19 * 12 = 228, fit their bytes, and the fixed blue of
    // 0x80 keeps the gradient from ever equalling magenta.
    return static_cast<uint32_t>(X * 8) << 16 | static_cast<uint32_t>(Y * 12) << 8 | 0x80;
  };
  const auto bitmap = test::BitmapOf(test::MakeBmp(32, 20, 24, {}, pixel));
  const TReductionMethod saved = DefaultReductionMethod;
  for (TReductionMethod method : {rmFrequency, rmMedianCut, rmLevels784, rmLevels666, rmChannelMosaic, rmGrey}) {
    SCOPED_TRACE(static_cast<int>(method));
    // Grey is asked for through the frame's GrayScale instead, with rmFrequency as the default
    // beside it.
    DefaultReductionMethod = method == rmGrey ? rmFrequency : method;
    TGIFImage image;
    TGIFFrame* frame = image.Frames(image.AddFrame(bitmap.get()));
    frame->GrayScale = method == rmGrey;
    frame->TransparentColor = 0xFF00FF;  // magenta, as a colour value (blue high)
    const support::TPeerGif peer = support::DecodeWithGifLib(test::SaveImage(image));
    ASSERT_TRUE(peer.Ok) << peer.Error;
    // A frame without transparency gives -1, which no pixel's index could equal.
    const int clear = peer.Frames[0].Control().TransparentIndex;
    ASSERT_GE(clear, 0) << "the transparency was lost";
    // Checked both ways: a magenta pixel must have the clear index, and every other pixel must
    // not.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 32; ++x)
        EXPECT_EQ(peer.Frames[0].Indices[y * 32 + x] == clear, pixel(x, y) == 0xFF00FF) << x << "," << y;
  }
  DefaultReductionMethod = saved;
}
