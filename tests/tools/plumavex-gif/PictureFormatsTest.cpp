// Pictures people have, as encode takes them in: run-length and 16-bit BMPs
// and PNGs, each checked against ImageMagick's reading of the same file.
#include <gtest/gtest.h>

#include "tests/support/Giflib.h"
#include "tests/support/Require.h"
#include "tests/tools/plumavex-gif/PeerCompose.h"
#include "tests/tools/plumavex-gif/ToolScratch.h"

using namespace tool_test;

namespace {

const std::string Corpus = PLUMAVEX_CORPUS_DIR;

class PictureFormats : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(support::Installed({"convert"})); }

  // ImageMagick makes Picture from a corpus photograph with Options.
  std::string Make(const std::string& Picture, const std::string& Options) {
    const std::string Path = FScratch.Path(Picture);
    const TRunResult Run = FScratch.Shell("convert " + ShellQuote(Corpus + "/real/hat.gif") + " " + Options + ShellQuote(Path));
    EXPECT_EQ(Run.ExitStatus, 0) << Run.Errors;
    return Path;
  }

  // The picture encoded on its own, as RGBA screens beside ImageMagick's
  // RGBA of the picture itself.
  void ExpectSamePixels(const std::string& Picture, const std::vector<std::string>& Options = {}) {
    const std::string Out = FScratch.Path("picture.gif");
    std::vector<std::string> Args = {"encode", Out, Picture};
    Args.insert(Args.end(), Options.begin(), Options.end());
    const TRunResult Encode = FScratch.Tool(Args);
    ASSERT_EQ(Encode.ExitStatus, 0) << Picture << ": " << Encode.Errors;
    const TRunResult Source = FScratch.Shell("convert " + ShellQuote(Picture) + " -depth 8 rgba:-");
    const TCoalesced Gif = CoalesceWithMagick(FScratch, Out);
    ASSERT_EQ(Source.ExitStatus, 0) << Source.Errors;
    ASSERT_TRUE(Gif.Ok) << Gif.Error;
    EXPECT_EQ(DifferentPixels(Source.Output, Gif.Rgba), 0) << Picture;
  }

  TScratch FScratch;
};

// A 6 x 3 RLE4 picture written out by hand: an encoded run, an absolute
// run with its padding, a jump, line ends and the picture end.
TBytes HandMadeRle4() {
  TBytes Bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                40, 0, 0, 0, 6, 0, 0, 0, 3, 0, 0, 0, 1, 0, 4, 0, 2, 0, 0, 0,  // RLE4
                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t Table[4][4] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};  // black, red, green, blue
  for (const auto& Entry : Table) Bmp.insert(Bmp.end(), Entry, Entry + 4);
  const size_t PixelsAt = Bmp.size();
  Bmp[10] = static_cast<uint8_t>(PixelsAt);
  const TBytes Codes = {
      6, 0x12,           // bottom row: 1 2 1 2 1 2
      0, 0,              // line end
      0, 3, 0x31, 0x20,  // absolute: 3 1 2, padded to 16 bits
      0, 2, 2, 1,        // jump 2 right, 1 up: the row's last three pixels stay 0
      2, 0x33,           // top row from x = 5: 3 (the sixth pixel)
      0, 1};             // picture end
  Bmp.insert(Bmp.end(), Codes.begin(), Codes.end());
  Bmp[2] = static_cast<uint8_t>(Bmp.size());
  return Bmp;
}

}  // namespace

TEST_F(PictureFormats, RunLengthBmpsReadAsImageMagickReadsThem) {
  ExpectSamePixels(Make("rle8.bmp", "-type Palette -compress RLE BMP3:"));
  const std::string Rle4 = FScratch.Write("rle4.bmp", HandMadeRle4());
  ExpectSamePixels(Rle4);
  // And the indices giflib reads back are the hand-made ones.
  ASSERT_EQ(FScratch.Tool({"encode", FScratch.Path("rle4.gif"), Rle4}).ExitStatus, 0);
  const support::TPeerGif Gif = support::DecodeWithGifLib(ReadBytes(FScratch.Path("rle4.gif")));
  ASSERT_TRUE(Gif.Ok) << Gif.Error;
  ASSERT_EQ(Gif.Frames.size(), 1u);
  EXPECT_EQ(Gif.Frames[0].Indices, (TBytes{0, 0, 0, 0, 0, 3,    // top row: the jump landed on x = 5
                                           3, 1, 2, 0, 0, 0,    // middle: absolute run, then skipped
                                           1, 2, 1, 2, 1, 2}));  // bottom: the encoded run
}

TEST_F(PictureFormats, SixteenBitBmpsReadAsImageMagickReadsThem) {
  ExpectSamePixels(Make("565.bmp", "-type TrueColor -define bmp:subtype=RGB565 BMP:"), {"--method", "quality"});
  ExpectSamePixels(Make("555.bmp", "-type TrueColor -define bmp:subtype=RGB555 BMP:"), {"--method", "quality"});
}

TEST_F(PictureFormats, PngPicturesKeepTheirPaletteAndTheirClearPixels) {
  ExpectSamePixels(Make("palette.png", "-type Palette PNG8:"));
  // An RGBA picture of 200 colours with a clear corner: the colours stay
  // exact and the clear pixels clear.
  const std::string Rgba = FScratch.Path("rgba.png");
  ASSERT_EQ(FScratch.Shell("convert " + ShellQuote(Corpus + "/real/hat.gif") +
                           " -colors 200 -alpha set -region 30x30+0+0 -alpha transparent +region -alpha background -type TrueColorAlpha PNG32:" + ShellQuote(Rgba))
                .ExitStatus,
            0);
  ExpectSamePixels(Rgba, {"--method", "quality"});
}

TEST_F(PictureFormats, FramesWritePalettePngsThatReadBackTheirIndices) {
  const std::string In = Corpus + "/real/animated-red-blue.gif";
  const std::string Dir = FScratch.Path("png-frames");
  ASSERT_EQ(FScratch.Tool({"frames", In, Dir, "--png"}).ExitStatus, 0);
  const support::TPeerGif Source = support::DecodeWithGifLib(ReadBytes(In));
  for (size_t K = 0; K < Source.Frames.size(); ++K) {
    const std::string Png = Dir + "/frame-00" + std::to_string(K) + ".png";
    const std::string Out = FScratch.Path("one.gif");
    ASSERT_EQ(FScratch.Tool({"encode", Out, Png}).ExitStatus, 0) << Png;
    const support::TPeerGif One = support::DecodeWithGifLib(ReadBytes(Out));
    ASSERT_EQ(One.Frames.size(), 1u);
    EXPECT_EQ(One.Frames[0].Indices, Source.Frames[K].Indices) << Png;
    EXPECT_EQ(One.Frames[0].Control().TransparentIndex, Source.Frames[K].Control().TransparentIndex) << Png;
  }
}
