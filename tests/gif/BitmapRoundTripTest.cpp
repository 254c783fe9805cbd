// Bitmaps of 1, 4, 8 and 24 bits, encoded under each reduction method, decode
// in giflib to the indices and the table that the reduction chose. An
// unchanged picture written twice gives the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "gif/GIFImg.h"
#include "imaging/ColorReduction.h"
#include "tests/support/BmpImage.h"
#include "tests/support/Giflib.h"
#include "tests/gif/WriterFixtures.h"

using test::BitmapOf;
using test::MakeBmp;

namespace {

// A 61 x 37 picture with smooth gradients and a little noise: well over 2049
// colours, so the frequency method drops mask bits, and an odd width, so
// every row has padding.
std::vector<uint8_t> Photograph() {
  uint32_t seed = 12345;
  return MakeBmp(61, 37, 24, {}, [&seed](int32_t x, int32_t y) -> uint32_t {
    seed = seed * 1103515245u + 12345u;
    const uint32_t noise = (seed >> 16) & 7;
    const uint32_t r = (x * 4 + noise) & 255, g = (y * 6 + noise * 2) & 255, b = ((x + y) * 3) & 255;
    return r << 16 | g << 8 | b;
  });
}

std::vector<uint8_t> IndexedPicture(uint16_t Bits) {
  std::vector<test::TBmpColor> table;
  for (int i = 0; i < (1 << Bits); ++i)
    table.push_back({static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 13)});
  return MakeBmp(29, 11, Bits, table, [Bits](int32_t x, int32_t y) -> uint32_t { return (x * 5 + y * 3) % (1 << Bits); });
}

// The indices (rows top first) and table of an indexed DIB file image.
struct TExpected {
  std::vector<support::TPeerColor> Colors;
  std::vector<uint8_t> Indices;
};

TExpected ReadDIB(const std::vector<uint8_t>& Dib) {
  BITMAPINFOHEADER h;
  std::memcpy(&h, Dib.data() + 14, sizeof(h));
  uint32_t offset;
  std::memcpy(&offset, Dib.data() + 10, 4);
  TExpected e;
  for (int i = 0; i < (1 << h.biBitCount); ++i)
    e.Colors.push_back({Dib[54 + 4 * i + 2], Dib[54 + 4 * i + 1], Dib[54 + 4 * i]});
  const uint32_t rowBytes = DIBRowBytes(static_cast<uint32_t>(h.biWidth) * h.biBitCount);
  for (int32_t y = 0; y < h.biHeight; ++y) {
    const uint8_t* row = Dib.data() + offset + rowBytes * static_cast<uint32_t>(h.biHeight - 1 - y);
    for (int32_t x = 0; x < h.biWidth; ++x) {
      if (h.biBitCount == 1) e.Indices.push_back((row[x / 8] >> (7 - x % 8)) & 1);
      else if (h.biBitCount == 4) e.Indices.push_back(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
      else e.Indices.push_back(row[x]);
    }
  }
  return e;
}

struct TCase {
  const char* Name;
  uint16_t Bits;
  TReductionMethod Method;
};

std::string CaseName(const testing::TestParamInfo<TCase>& Info) { return Info.param.Name; }

class BitmapRoundTrip : public testing::TestWithParam<TCase> {
 protected:
  void TearDown() override { DefaultReductionMethod = rmFrequency; }
};

}  // namespace

TEST_P(BitmapRoundTrip, GifLibDecodesTheChosenIndicesAndTable) {
  const TCase& c = GetParam();
  const auto bitmap = BitmapOf(c.Bits == 24 ? Photograph() : IndexedPicture(c.Bits));
  // What the reduction chooses for this bitmap, or the bitmap's own DIB.
  const TExpected expected =
      c.Bits == 24 ? ReadDIB(BitmapToDIBStream(*bitmap, bd8Bit, c.Method)->Bytes()) : ReadDIB(bitmap->SaveToBytes());

  DefaultReductionMethod = c.Method == rmGrey ? rmFrequency : c.Method;
  TGIFImage image;
  image.AddFrame(bitmap.get());
  image.Frames(0)->GrayScale = c.Method == rmGrey;
  const std::vector<uint8_t> written = test::SaveImage(image);
  const support::TPeerGif peer = support::DecodeWithGifLib(written);
  ASSERT_TRUE(peer.Ok) << peer.Error;
  ASSERT_EQ(peer.Frames.size(), 1u);
  EXPECT_EQ(peer.Frames[0].Width, bitmap->Width());
  EXPECT_EQ(peer.Frames[0].Height, bitmap->Height());
  EXPECT_FALSE(peer.Frames[0].LocalTable);  // the first frame gives the global table
  EXPECT_TRUE(peer.Frames[0].Colors == expected.Colors);
  EXPECT_TRUE(peer.Frames[0].Indices == expected.Indices);
  EXPECT_EQ(test::SaveImage(image), written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitmapRoundTrip,
    testing::Values(TCase{"bits1", 1, rmFrequency}, TCase{"bits4", 4, rmFrequency}, TCase{"bits8", 8, rmFrequency},
                    TCase{"bits1grey", 1, rmGrey}, TCase{"bits8grey", 8, rmGrey},
                    TCase{"frequency", 24, rmFrequency}, TCase{"medianCut", 24, rmMedianCut},
                    TCase{"levels784", 24, rmLevels784}, TCase{"levels666", 24, rmLevels666},
                    TCase{"mosaic", 24, rmChannelMosaic}, TCase{"grey", 24, rmGrey}),
    CaseName);

TEST(BitmapRoundTrip, SeveralFramesKeepTheirOwnLocalTables) {
  TGIFImage image;
  const auto first = BitmapOf(IndexedPicture(4));
  const auto second = BitmapOf(Photograph());
  image.AddFrame(first.get());
  image.AddFrame(second.get());
  image.Frames(1)->Origin = {3, 2};
  image.Frames(1)->AnimateInterval = 70;
  const std::vector<uint8_t> written = test::SaveImage(image);
  const support::TPeerGif peer = support::DecodeWithGifLib(written);
  ASSERT_TRUE(peer.Ok) << peer.Error;
  ASSERT_EQ(peer.Frames.size(), 2u);
  EXPECT_EQ(peer.Global.size(), 16u);
  EXPECT_TRUE(peer.Frames[1].LocalTable);
  EXPECT_EQ(peer.Frames[1].Colors.size(), 256u);
  EXPECT_EQ(peer.Frames[1].Left, 3);
  EXPECT_EQ(peer.ScreenWidth, 64);
  EXPECT_EQ(peer.ScreenHeight, 39);
  EXPECT_TRUE(peer.Frames[0].Indices == ReadDIB(first->SaveToBytes()).Indices);
  EXPECT_EQ(std::string(written.begin(), written.begin() + 6), "GIF89a");
}

TEST(BitmapRoundTrip, OneStillFrameFromABitmapIs87aWithoutExtensions) {
  TGIFImage image;
  const auto bitmap = BitmapOf(IndexedPicture(8));
  image.AddFrame(bitmap.get());
  const std::vector<uint8_t> written = test::SaveImage(image);
  EXPECT_EQ(std::string(written.begin(), written.begin() + 6), "GIF87a");
  // The separator right after the 256-entry global table, the trailer
  // right after the image data's terminator: no extension anywhere.
  EXPECT_EQ(written[13 + 768], 0x2C);
  EXPECT_EQ(written[written.size() - 2], 0x00);
  EXPECT_EQ(written.back(), 0x3B);
}
