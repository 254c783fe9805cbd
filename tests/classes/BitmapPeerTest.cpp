// BMP files written by ImageMagick load to the pixels ImageMagick reads from
// them, keep their depth, and the files we write from them read back in
// ImageMagick to the same pixels at the same depth.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "platform/classes/Bitmap.h"

using namespace graphicstest;

namespace {

// A 37x23 crop of ImageMagick's built-in rose: odd width, so every depth pads its rows.
const std::string Rose = "rose: -crop 37x23+0+0 +repage";

struct TPeerCase {
  const char* Name;
  std::string Arguments;   // what convert makes the file from
  int BitsPerPixel;        // the depth the file has and we must keep
};

const TPeerCase PeerCases[] = {
    {"bilevel_v3", Rose + " -type bilevel -compress none BMP3:", 1},
    {"two_colours_v3", Rose + " -colors 2 -type palette -compress none BMP3:", 1},
    {"sixteen_v3", Rose + " -colors 12 -type palette -compress none BMP3:", 4},
    {"palette_v3", Rose + " -colors 200 -type palette -compress none BMP3:", 8},
    {"truecolor_v3", Rose + " -type truecolor -compress none BMP3:", 24},
    {"alpha_v3", Rose + " -alpha set -define bmp3:alpha=true -compress none BMP3:", 32},
    {"sixteen_v5", Rose + " -colors 12 -type palette -compress none BMP:", 4},
    {"palette_v5", Rose + " -colors 200 -type palette -compress none BMP:", 8},
    {"truecolor_v5", Rose + " -type truecolor -compress none BMP:", 24},
    // ImageMagick writes 32 bits as BI_BITFIELDS with the standard masks.
    {"alpha_v5", Rose + " -alpha set -compress none BMP:", 32},
    // OS/2 BITMAPCOREHEADER, three-byte colour entries.
    {"palette_os2", Rose + " -colors 200 -type palette -compress none BMP2:", 8},
};

void PrintTo(const TPeerCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The bit count sits elsewhere in an OS/2 core header.
int FileBitCount(const std::vector<uint8_t>& File) { return Le32(File, 14) == 12 ? Le16(File, 24) : Le16(File, 28); }

class BitmapPeerTest : public ::testing::TestWithParam<TPeerCase> {};

TEST_P(BitmapPeerTest, LoadsWhatThePeerWroteAndSavesWhatThePeerReads) {
  const TPeerCase& c = GetParam();
  TScratchDir dir;
  const std::string peerFile = dir.Path("peer.bmp");
  Convert(c.Arguments + "'" + peerFile + "'");
  const std::vector<uint8_t> peerFileBytes = ReadFileBytes(peerFile);
  ASSERT_EQ(FileBitCount(peerFileBytes), c.BitsPerPixel) << "the peer wrote another depth than the case needs";
  const std::vector<uint8_t> expected = PeerRgb(peerFile);

  TBitmap bitmap;
  bitmap.LoadFromFile(peerFile);
  EXPECT_EQ(bitmap.Width(), 37);
  EXPECT_EQ(bitmap.Height(), 23);
  EXPECT_EQ(bitmap.BitsPerPixel(), c.BitsPerPixel);
  EXPECT_EQ(bitmap.Palette() != nullptr, c.BitsPerPixel <= 8);
  EXPECT_EQ(OurRgb(bitmap), expected);

  const std::string ourFile = dir.Path("ours.bmp");
  bitmap.SaveToFile(ourFile);
  const std::vector<uint8_t> ours = ReadFileBytes(ourFile);
  const uint32_t colors = c.BitsPerPixel <= 8 ? 1u << c.BitsPerPixel : 0;
  const uint32_t rowBytes = ((37 * c.BitsPerPixel + 31) / 32) * 4;
  EXPECT_EQ(Le16(ours, 28), c.BitsPerPixel);
  EXPECT_EQ(Le32(ours, 14), 40u) << "info header size";
  EXPECT_EQ(Le32(ours, 10), 14 + 40 + 4 * colors) << "pixel offset: the full table precedes the rows";
  EXPECT_EQ(Le32(ours, 34), rowBytes * 23) << "image size";
  EXPECT_EQ(ours.size(), 14 + 40 + 4 * colors + rowBytes * 23);
  EXPECT_EQ(Le32(ours, 2), ours.size()) << "file size";
  EXPECT_EQ(PeerRgb(ourFile), expected);

  // And ours loads back to the same depth and pixels.
  TBitmap again;
  again.LoadFromFile(ourFile);
  EXPECT_EQ(again.BitsPerPixel(), c.BitsPerPixel);
  EXPECT_EQ(OurRgb(again), expected);
}

INSTANTIATE_TEST_SUITE_P(Depths, BitmapPeerTest, ::testing::ValuesIn(PeerCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
