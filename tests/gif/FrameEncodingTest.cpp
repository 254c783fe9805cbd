// Frame encoding: the depth a bitmap is stored at, its table, the choice
// between the global and a local table, the screen size, the image
// descriptor, and the state a failure leaves.
#include <gtest/gtest.h>

#include <cstring>

#include "gif/GIFImg.h"
#include "imaging/ColorReduction.h"
#include "platform/classes/Exceptions.h"
#include "tests/support/BmpImage.h"
#include "tests/support/GifBuilder.h"

using test::BitmapOf;
using test::MakeBmp;

namespace {

// Red grows with x, green with y and blue with both. At the default 8 by 6 the largest parts are 7
// * 30 = 210, 5 * 40 = 200 and 12 * 10 = 120; a width above 9 or a height above 7 would push a
// part out of its byte.
std::unique_ptr<TBitmap> Photo24(int32_t Width = 8, int32_t Height = 6) {
  return BitmapOf(MakeBmp(Width, Height, 24, {}, [](int32_t x, int32_t y) -> uint32_t {
    return static_cast<uint32_t>((x * 30) << 16 | (y * 40) << 8 | ((x + y) * 10));
  }));
}

// The modulo keeps each pixel inside the table of 1 << Bits entries: at 4 bits, x = 6 and y = 4
// give 22 % 16 = 6.
std::unique_ptr<TBitmap> Indexed(uint16_t Bits, int32_t Width = 7, int32_t Height = 5) {
  return BitmapOf(MakeBmp(Width, Height, Bits, test::GreyTable(Bits),
                          [Bits](int32_t x, int32_t y) -> uint32_t { return (x * 3 + y) % (1 << Bits); }));
}

// A frame of a new image made from Bitmap, not yet encoded.
TGIFFrame& AddFrame(TGIFImage& Image, TBitmap& Bitmap) { return *Image.Frames(Image.AddFrame(&Bitmap)); }

// DefaultReductionMethod is shared by the whole program, so a test that changes it must put it
// back. TearDown also runs after a failed assertion, when the end of the test body may not be
// reached.
class DefaultMethod : public testing::Test {
 protected:
  void TearDown() override { DefaultReductionMethod = rmFrequency; }
};

}  // namespace

TEST_F(DefaultMethod, A24BitBitmapIsReducedTo8BitsWithTheDefaultMethod) {
  DefaultReductionMethod = rmLevels666;
  TGIFImage image;
  const auto bitmap = BitmapOf(MakeBmp(2, 1, 24, {}, [](int32_t, int32_t) -> uint32_t { return 0xFF0000; }));
  TGIFFrame& frame = AddFrame(image, *bitmap);
  frame.EncodeBitmap();
  const TGIFItem& item = *frame.Item();
  EXPECT_EQ(item.ColorMap.Count, 256);
  EXPECT_EQ(item.BitsPerPixel, 8);
  EXPECT_EQ(support::StoredBytes(item)[0], 8);  // minimum code size
  // Six levels per channel with red counting slowest put full red at 5 * 36 + 0 * 6 + 0 = 180.
  // Count is still 256, though such levels make only 216 colours.
  const TGIFColorItem red = item.ColorMap.Colors[180];
  EXPECT_EQ(red.Red, 255);
  EXPECT_EQ(red.Green, 0);
  EXPECT_EQ(red.Blue, 0);
  EXPECT_FALSE(frame.GrayScale);
}

TEST(FrameEncoding, AGreyFrameIsReducedToGreyLevelsAndStaysGrey) {
  TGIFImage image;
  const auto bitmap = Photo24();
  TGIFFrame& frame = AddFrame(image, *bitmap);
  frame.GrayScale = true;
  frame.EncodeBitmap();
  EXPECT_EQ(frame.Item()->ColorMap.Colors[77].Green, 77);
  // The second pass starts from a frame that is already encoded; GrayScale has to outlast both
  // passes.
  frame.EncodeBitmap();
  EXPECT_TRUE(frame.GrayScale);
}

namespace {

// What an indexed bitmap of Bits bits must become. MinCodeSize equals the depth except at 1 bit,
// where GIF's LZW coding starts at 2.
struct TDepthCase {
  uint16_t Bits;
  uint16_t Count;
  uint8_t BitsPerPixel;
  uint8_t MinCodeSize;
};

class EncodedDepth : public testing::TestWithParam<TDepthCase> {};

}  // namespace

TEST_P(EncodedDepth, IndexedBitmapsKeepTheirDepthAndTableWhateverGrayScaleSays) {
  const TDepthCase& c = GetParam();
  TGIFImage image;
  const auto bitmap = Indexed(c.Bits);
  TGIFFrame& frame = AddFrame(image, *bitmap);
  frame.GrayScale = true;
  frame.EncodeBitmap();
  const TGIFItem& item = *frame.Item();
  EXPECT_EQ(item.ColorMap.Count, c.Count);
  EXPECT_EQ(item.BitsPerPixel, c.BitsPerPixel);
  EXPECT_EQ(support::StoredBytes(item)[0], c.MinCodeSize);
  const std::vector<test::TBmpColor> table = test::GreyTable(c.Bits);
  for (int i = 0; i < c.Count; ++i) ASSERT_EQ(item.ColorMap.Colors[i].Red, table[i].R) << i;
  // The table has room for 256 entries whatever Count says. Those past Count must be zero, which
  // also lets whole tables be compared byte by byte, as the global table test does.
  for (int i = c.Count; i < 256; ++i) ASSERT_EQ(item.ColorMap.Colors[i].Red, 0) << i;
  EXPECT_EQ(item.Width, 7);
  EXPECT_EQ(item.Height, 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodedDepth,
                         testing::Values(TDepthCase{1, 2, 1, 2}, TDepthCase{4, 16, 4, 4}, TDepthCase{8, 256, 8, 8}));

TEST(FrameEncoding, TheFirstFrameGivesTheGlobalTableLaterFramesStayLocal) {
  TGIFImage image;
  const auto bitmap = Indexed(4);
  TGIFFrame& first = AddFrame(image, *bitmap);
  TGIFFrame& second = AddFrame(image, *bitmap);
  first.EncodeBitmap();
  second.EncodeBitmap();
  EXPECT_FALSE(first.LocalColors);
  EXPECT_TRUE(second.LocalColors);  // even though the tables are equal
  EXPECT_EQ(image.Data()->ColorMap.Count, 16);
  EXPECT_EQ(image.Data()->BitsPerPixel, 4);
  EXPECT_EQ(std::memcmp(&image.Data()->ColorMap, &first.Item()->ColorMap, sizeof(TGIFColorTable)), 0);
}

struct TScreenCase {
  uint16_t Width, Height;
  uint16_t GrownWidth, GrownHeight;
};

class ScreenGrowth : public testing::TestWithParam<TScreenCase> {};

TEST_P(ScreenGrowth, CoversTheFrameAndNeverShrinks) {
  const TScreenCase& c = GetParam();
  TGIFImage image;
  const auto bitmap = Indexed(8, 20, 30);
  TGIFFrame& frame = AddFrame(image, *bitmap);
  // The frame reaches 10 + 20 = 30 across and 5 + 30 = 35 down. Each axis is settled by itself: a
  // 40 by 20 screen keeps its 40 and grows to 35. The screen size is set after AddFrame, which
  // sizes the screen too, and before EncodeBitmap, which does the growing.
  frame.Origin = {10, 5};
  image.SetScreenWidth(c.Width);
  image.SetScreenHeight(c.Height);
  frame.EncodeBitmap();
  EXPECT_EQ(image.ScreenWidth(), c.GrownWidth);
  EXPECT_EQ(image.ScreenHeight(), c.GrownHeight);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenGrowth,
                         testing::Values(TScreenCase{16, 16, 30, 35}, TScreenCase{100, 100, 100, 100},
                                         TScreenCase{40, 20, 40, 35}));

struct TDescriptorCase {
  const char* Name;
  bool Local;
  bool Interlaced;
  uint8_t Packed;
};

class Descriptor : public testing::TestWithParam<TDescriptorCase> {};

TEST_P(Descriptor, PackedByteFromLocalTableAndInterlace) {
  const TDescriptorCase& c = GetParam();
  TGIFImage image;
  // A size and an origin above 255 show that the descriptor's words go out low byte first: 0x123
  // becomes 0x23, 0x01.
  const auto bitmap = Indexed(4, 0x123, 0x45);
  TGIFFrame& frame = AddFrame(image, *bitmap);
  frame.EncodeBitmap();
  EXPECT_FALSE(frame.Interlaced);
  frame.Origin = {0x201, 3};
  // Set after encoding, because EncodeBitmap chooses LocalColors and clears Interlaced itself.
  frame.LocalColors = c.Local;
  frame.Interlaced = c.Interlaced;
  TMemoryStream out;
  frame.WriteImageDescriptor(out);
  EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0x01, 0x02, 3, 0, 0x23, 0x01, 0x45, 0, c.Packed})) << c.Name;
  TMemoryStream table;
  frame.WriteLocalColorMap(table);
  EXPECT_EQ(table.Size(), c.Local ? 16 * 3 : 0);
}

// 128 marks a local table, 64 interlacing, and the low three bits hold the table's depth less one:
// 16 colours are 4 bits, so 3. Without a local table those bits stay 0.
INSTANTIATE_TEST_SUITE_P(Cases, Descriptor,
                         testing::Values(TDescriptorCase{"plain", false, false, 0},
                                         TDescriptorCase{"interlaced", false, true, 64},
                                         TDescriptorCase{"local 16", true, false, 128 + 3},
                                         TDescriptorCase{"local 16 interlaced", true, true, 128 + 3 + 64}));

TEST(FrameEncoding, EncodingAlwaysStoresRowsInPlainOrder) {
  TGIFImage image;
  const auto bitmap = Indexed(8);
  TGIFFrame& frame = AddFrame(image, *bitmap);
  frame.Interlaced = true;
  frame.EncodeBitmap();
  EXPECT_FALSE(frame.Interlaced);
}

TEST(FrameEncoding, NoBitmapIsNoDataToWrite) {
  TGIFImage image;
  TBitmap empty;
  // AddFrame accepts an empty bitmap; the failure comes only with the encoding.
  TGIFFrame& frame = AddFrame(image, empty);
  try {
    frame.EncodeBitmap();
    FAIL();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "No GIF Data to write");
  }
}

struct TBadDIBCase {
  const char* Name;
  std::vector<uint8_t> Stream;
};

class BadDIB : public testing::TestWithParam<TBadDIBCase> {};

TEST_P(BadDIB, IsAnEncodingErrorAndLeavesTheFrameAsItWas) {
  TGIFImage image;
  const auto bitmap = Indexed(4);
  TGIFFrame& frame = AddFrame(image, *bitmap);
  frame.EncodeBitmap();
  // A good encoding is made first so that there is something to lose: its stored bytes and its
  // table of 16 colours must survive the rejected stream.
  const std::vector<uint8_t> before = support::StoredBytes(*frame.Item());
  TMemoryStream dib;
  dib.WriteBuffer(GetParam().Stream.data(), static_cast<int64_t>(GetParam().Stream.size()));
  try {
    frame.EncodeFromDIBStream(dib);
    FAIL() << GetParam().Name;
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "GIF image encoding error") << GetParam().Name;
  }
  EXPECT_EQ(support::StoredBytes(*frame.Item()), before);
  EXPECT_EQ(frame.Item()->ColorMap.Count, 16);
}

namespace {

std::vector<uint8_t> Cut(std::vector<uint8_t> Bytes, size_t Size) {
  Bytes.resize(Size);
  return Bytes;
}

const std::vector<uint8_t> Dib8 = MakeBmp(6, 4, 8, test::GreyTable(8), [](int32_t x, int32_t) -> uint32_t { return x; });

}  // namespace

// 24 bits are refused here although EncodeBitmap takes such a bitmap, because that path reduces it
// to 8 bits. 54 + 512 bytes end halfway through a palette of 256 four-byte entries that follows 54
// bytes of headers.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDIB,
    testing::Values(TBadDIBCase{"24 bits", MakeBmp(2, 2, 24, {}, [](int32_t, int32_t) -> uint32_t { return 0; })},
                    TBadDIBCase{"32 bits", MakeBmp(2, 2, 32, {}, [](int32_t, int32_t) -> uint32_t { return 0; })},
                    // Cut inside the header, inside the palette, inside the rows.
                    TBadDIBCase{"no info header", Cut(Dib8, 40)},
                    TBadDIBCase{"half a palette", Cut(Dib8, 54 + 512)},
                    TBadDIBCase{"short rows", Cut(Dib8, Dib8.size() - 1)}));

TEST(FrameEncoding, AFailingEncoderLeavesAFreshItem) {
  TGIFImage image;
  const auto bitmap = Indexed(8);
  TGIFFrame& frame = AddFrame(image, *bitmap);
  frame.Origin = {4, 4};
  frame.AnimateInterval = 50;
  // Throwing from the handler stops the encoder midway. Unlike a refused DIB, which leaves the
  // frame as it was, this ends with a new item without data and with origin and interval back at
  // 0, while the bitmap stays.
  image.SetOnProgress([](TObject*, TCodecStage Stage, uint8_t, bool, const TRect&, const std::string&) {
    if (Stage == stRunning) throw EAbort();
  });
  TGIFItem* before = frame.Item();
  before->Reference();  // keep it alive to see that the frame let go of it
  EXPECT_THROW(frame.EncodeBitmap(), EAbort);
  // Without the extra reference the old item could be freed and its address reused, and this
  // comparison would prove nothing.
  EXPECT_NE(frame.Item(), before);
  EXPECT_EQ(frame.Item()->ImageData, nullptr);
  EXPECT_EQ(frame.Origin.X, 0);
  EXPECT_EQ(frame.AnimateInterval, 0);
  EXPECT_NE(frame.Bitmap(), nullptr);
  TSharedImage::Release(before);
}
