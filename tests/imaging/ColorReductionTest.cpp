// BitmapToDIBStream: which requests are passed through, which are captured by
// the raster layer and which are reduced; the layout of what comes out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imaging/ColorReduction.h"
#include "imaging/DibImage.h"
#include "imaging/NotImplemented.h"
#include "platform/classes/Bitmap.h"
#include "platform/classes/Exceptions.h"
#include "tests/support/BmpImage.h"
#include "tests/imaging/PixelRows.h"

using test::BitmapOf;
using test::MakeBmp;
using test::Quad;

namespace {

// A 24-bit picture of three colours: red, green, and a white column.
std::unique_ptr<TBitmap> ThreeColours24(int32_t Width = 6, int32_t Height = 4) {
  return BitmapOf(MakeBmp(Width, Height, 24, {}, [](int32_t x, int32_t y) -> uint32_t {
    // Even rows counted from the top are red, odd ones green. At 6 x 4 that makes 10 red, 10 green
    // and 4 white pixels, counts the tests below build on.
    if (x == 0) return 0xFFFFFF;
    return y % 2 == 0 ? 0xFF0000 : 0x00FF00;
  }));
}

std::unique_ptr<TBitmap> Indexed(uint16_t Bits, int32_t Width = 5, int32_t Height = 3) {
  // Values are x + y modulo the table size, so each is a valid index; with 1 bit the result is a
  // chessboard.
  return BitmapOf(MakeBmp(Width, Height, Bits, test::GreyTable(Bits),
                          [Bits](int32_t x, int32_t y) -> uint32_t { return (x + y) % (1 << Bits); }));
}

// The info header follows the 14-byte file header. At that offset its 32-bit fields are not
// aligned, hence the copy instead of a cast.
BITMAPINFOHEADER InfoHeaderOf(const TMemoryStream& Stream) {
  BITMAPINFOHEADER h;
  std::memcpy(&h, Stream.Memory() + 14, sizeof(h));
  return h;
}

uint32_t DWordAt(const TMemoryStream& Stream, size_t At) {
  uint32_t v;
  std::memcpy(&v, Stream.Memory() + At, 4);
  return v;
}

// The table starts after 14 + 40 bytes. The pointer looks into the stream's memory, so the stream
// has to live on; in a 24-bit picture the pixels begin there instead.
const RGBQUAD* TableOf(const TMemoryStream& Stream) { return reinterpret_cast<const RGBQUAD*>(Stream.Memory() + 54); }

std::string LastHookMessage;
// The handler gets nothing but the message, so the text is kept in a global that must be cleared
// before each use.
void RecordMessage(const std::string& Message) { LastHookMessage = Message; }

class NotImplementedHook : public testing::Test {
 protected:
  void SetUp() override {
    LastHookMessage.clear();
    FPrevious = SetNotImplementedHandler(RecordMessage);
  }
  // The handler would outlast the test, so the one found at the start is put back.
  void TearDown() override { SetNotImplementedHandler(FPrevious); }

 private:
  TNotImplementedHandler FPrevious = nullptr;
};

}  // namespace

struct TRowBytesCase {
  uint32_t Bits;
  uint32_t Bytes;
};

class RowBytes : public testing::TestWithParam<TRowBytesCase> {};

TEST_P(RowBytes, RoundsUpToWholeWords) { EXPECT_EQ(DIBRowBytes(GetParam().Bits), GetParam().Bytes); }

// The argument is a count of bits, the result whole groups of 32 bits in bytes: 33 bits need two
// groups, 8 bytes, and 24 * 5 = 120 need four, 16 bytes. The largest value wraps to 30 when 31 is
// added, which is less than one group.
INSTANTIATE_TEST_SUITE_P(Cases, RowBytes,
                         testing::Values(TRowBytesCase{0, 0}, TRowBytesCase{1, 4}, TRowBytesCase{32, 4},
                                         TRowBytesCase{33, 8}, TRowBytesCase{24 * 3, 12}, TRowBytesCase{24 * 5, 16},
                                         TRowBytesCase{8 * 5, 8}, TRowBytesCase{4 * 9, 8},
                                         // The sum is formed in 32 bits.
                                         TRowBytesCase{0xFFFFFFFFu, 0}));

TEST(DIBSizes, EightBitCaptureOfTenByThree) {
  const auto bitmap = Indexed(8, 10, 3);
  int32_t headerSize = 0, imageSize = 0;
  GetDIBSizes(bitmap->Handle(), bd8Bit, headerSize, imageSize);
  // An info header of 40 bytes and 256 entries of 4 bytes make 1064, although the picture uses few
  // of the entries. A row of 10 bytes is padded to 12, so 3 rows take 36.
  EXPECT_EQ(headerSize, 1064);
  EXPECT_EQ(imageSize, 36);
  const THugeBlock image = CaptureDIB(bitmap->Handle(), bitmap->Palette(), bd8Bit);
  // The file header adds 14 bytes to both parts: 14 + 1064 + 36 = 1114.
  EXPECT_EQ(image.Size(), 1114);
  EXPECT_EQ(image.Data()[0], 'B');
  EXPECT_EQ(image.Data()[1], 'M');
  uint32_t fileSize, offset;
  std::memcpy(&fileSize, image.Data() + 2, 4);
  std::memcpy(&offset, image.Data() + 10, 4);
  EXPECT_EQ(fileSize, 1114u);
  EXPECT_EQ(offset, 1078u);
}

TEST(DIBSizes, TwentyFourBitCaptureHasNoColourTable) {
  const auto bitmap = Indexed(8, 10, 3);
  const THugeBlock image = CaptureDIB(bitmap->Handle(), bitmap->Palette(), bd24Bit);
  uint32_t offset;
  std::memcpy(&offset, image.Data() + 10, 4);
  EXPECT_EQ(offset, 54u);
  // Ten pixels of 3 bytes are 30 bytes, padded to 32 for each of the 3 rows.
  EXPECT_EQ(image.Size(), 54 + 32 * 3);
}

TEST(DIBSizes, ThirtyTwoBitBitmapIsUnknownAndDescribedAs24) {
  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  ASSERT_EQ(bitmap.BitsPerPixel(), 32);
  EXPECT_EQ(GetBitmapDepth(bitmap), bdUnknown);
  BITMAPINFOHEADER header;
  // Without a known depth the header falls back to 24 bits: 3 pixels are 9 bytes, padded to 12, in
  // 2 rows.
  FillDIBHeader(bitmap.Handle(), header, bdUnknown);
  EXPECT_EQ(header.biBitCount, 24);
  EXPECT_EQ(header.biSizeImage, 12u * 2);
}

struct TDepthCase {
  uint16_t Bits;
  TBitmapDepth Depth;
};

class BitmapDepths : public testing::TestWithParam<TDepthCase> {};

TEST_P(BitmapDepths, FollowBitsPerPixel) {
  const auto bitmap = GetParam().Bits == 24 ? ThreeColours24() : Indexed(GetParam().Bits);
  EXPECT_EQ(GetBitmapDepth(*bitmap), GetParam().Depth);
}

INSTANTIATE_TEST_SUITE_P(Cases, BitmapDepths,
                         testing::Values(TDepthCase{1, bd1Bit}, TDepthCase{4, bd4Bit}, TDepthCase{8, bd8Bit},
                                         TDepthCase{24, bd24Bit}));

TEST(BitmapDepths, EmptyBitmapIsUnknown) {
  TBitmap bitmap;
  EXPECT_EQ(GetBitmapDepth(bitmap), bdUnknown);
}

TEST(BitmapToDIBStream, BitmapWithoutHandleIsNotValid) {
  TBitmap bitmap;
  try {
    BitmapToDIBStream(bitmap, bd8Bit, rmFrequency);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Bitmap image is not valid");
  }
}

struct TPassCase {
  const char* Name;
  uint16_t Bits;
  TBitmapDepth Depth;
};

class PassedThrough : public testing::TestWithParam<TPassCase> {};

TEST_P(PassedThrough, BitmapAtTheRequestedDepthIsItsOwnSavedForm) {
  const auto bitmap = GetParam().Bits == 24 ? ThreeColours24() : Indexed(GetParam().Bits);
  // A method is named but must have no effect, since nothing is reduced at an equal depth.
  const auto stream = BitmapToDIBStream(*bitmap, GetParam().Depth, rmMedianCut);
  EXPECT_EQ(stream->Position(), 0);
  EXPECT_EQ(stream->Bytes(), bitmap->SaveToBytes()) << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, PassedThrough,
                         testing::Values(TPassCase{"1 at 1", 1, bd1Bit}, TPassCase{"4 at 4", 4, bd4Bit},
                                         TPassCase{"8 at 8", 8, bd8Bit}, TPassCase{"24 at 24", 24, bd24Bit}));

TEST(BitmapToDIBStream, GreyConvertsEvenAtTheBitmapsOwnDepth) {
  const auto bitmap = Indexed(8);
  // Equal depths alone would pass the bitmap through; asking for grey prevents that and brings a
  // table in which entry 200 is grey level 200.
  const auto stream = BitmapToDIBStream(*bitmap, bd8Bit, rmGrey);
  EXPECT_NE(stream->Bytes(), bitmap->SaveToBytes());
  EXPECT_EQ(InfoHeaderOf(*stream).biBitCount, 8);
  EXPECT_EQ(TableOf(*stream)[200], Quad(200, 200, 200));
}

TEST(BitmapToDIBStream, OneAndFourBitsIgnoreTheMethod) {
  const auto bitmap = ThreeColours24();
  for (TBitmapDepth depth : {bd1Bit, bd4Bit}) {
    const auto grey = BitmapToDIBStream(*bitmap, depth, rmGrey);
    const auto mosaic = BitmapToDIBStream(*bitmap, depth, rmChannelMosaic);
    EXPECT_EQ(grey->Bytes(), mosaic->Bytes());
    EXPECT_EQ(InfoHeaderOf(*grey).biBitCount, depth == bd1Bit ? 1 : 4);
    // Pixels start after 54 bytes and the table: 2 entries give 62, 16 entries give 118.
    EXPECT_EQ(DWordAt(*grey, 10), 14u + 40 + 4 * (depth == bd1Bit ? 2 : 16));
  }
}

TEST(BitmapToDIBStream, TwentyFourBitsOfAnIndexedBitmapAreItsColoursUnreduced) {
  const auto bitmap = Indexed(8, 4, 2);
  for (TReductionMethod method : {rmFrequency, rmGrey}) {
    const auto stream = BitmapToDIBStream(*bitmap, bd24Bit, method);
    const BITMAPINFOHEADER h = InfoHeaderOf(*stream);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(DWordAt(*stream, 10), 54u);
    // Four pixels of 3 bytes fill 12 bytes exactly, so rows have no padding, and pixel 3 starts at
    // byte 9 of its row.
    ASSERT_EQ(stream->Size(), 54 + 12 * 2);
    // Top row (stored last) pixel 3 is index 3 of the grey ramp: 3.
    const uint8_t* topRow = stream->Memory() + 54 + 12;
    EXPECT_EQ(topRow[9], 3);
    EXPECT_EQ(topRow[10], 3);
    EXPECT_EQ(topRow[11], 3);
  }
}

struct TMethodCase {
  const char* Name;
  TReductionMethod Method;
  uint32_t Important;
};

class ReducedTo8Bits : public testing::TestWithParam<TMethodCase> {};

TEST_P(ReducedTo8Bits, WritesAComplete8BitFileImage) {
  const TMethodCase& c = GetParam();
  const auto bitmap = ThreeColours24(6, 4);
  const auto stream = BitmapToDIBStream(*bitmap, bd8Bit, c.Method);
  EXPECT_EQ(stream->Position(), 0);
  // The table has its full 256 entries whatever the method, and the 6-byte rows are padded to 8,
  // so 4 rows take 32 bytes.
  ASSERT_EQ(stream->Size(), 14 + 1064 + 8 * 4);
  EXPECT_EQ(stream->Memory()[0], 'B');
  EXPECT_EQ(stream->Memory()[1], 'M');
  EXPECT_EQ(DWordAt(*stream, 2), 14u + 1064 + 32);
  EXPECT_EQ(DWordAt(*stream, 6), 0u);
  EXPECT_EQ(DWordAt(*stream, 10), 1078u);
  const BITMAPINFOHEADER h = InfoHeaderOf(*stream);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 6);
  EXPECT_EQ(h.biHeight, 4);
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biSizeImage, 32u);
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(h.biClrImportant, c.Important) << c.Name;
}

// The last number is the expected biClrImportant. The fixed palettes count their levels, 7 * 8 * 4
// = 224 and 6 * 6 * 6 = 216. Median cut reports the 3 colours of the picture, while frequency
// leaves 0 for the same picture.
INSTANTIATE_TEST_SUITE_P(Cases, ReducedTo8Bits,
                         testing::Values(TMethodCase{"frequency", rmFrequency, 0},
                                         TMethodCase{"median cut", rmMedianCut, 3},
                                         TMethodCase{"784", rmLevels784, 224}, TMethodCase{"666", rmLevels666, 216},
                                         TMethodCase{"mosaic", rmChannelMosaic, 0}, TMethodCase{"grey", rmGrey, 0}));

TEST(BitmapToDIBStream, PixelsAreTheMethodsIndicesOfTheCapturedPicture) {
  const auto bitmap = ThreeColours24(6, 4);
  // Each channel has levels 0 to 5, and red weighs 36, green 6 and blue 1: white gives 180 + 30 +
  // 5 = 215.
  const auto stream = BitmapToDIBStream(*bitmap, bd8Bit, rmLevels666);
  const uint8_t* pixels = stream->Memory() + 1078;
  // Stored row 0 is the bottom row (y = 3 from the top: green); column 0 white.
  EXPECT_EQ(pixels[0], 215);
  EXPECT_EQ(pixels[1], 30);   // green: 6 * 5
  // Stored row 3 is the top row, and each row takes 8 bytes, so its column 1 is at 25.
  EXPECT_EQ(pixels[8 * 3 + 1], 180);  // top row, red
  EXPECT_EQ(TableOf(*stream)[180], Quad(255, 0, 0));
}

TEST(BitmapToDIBStream, FrequencyKeepsFewColoursMostFrequentFirst) {
  const auto bitmap = ThreeColours24(6, 4);
  const auto stream = BitmapToDIBStream(*bitmap, bd8Bit, rmFrequency);
  // Green (10 pixels) counts as much as red; green's row is scanned first.
  EXPECT_EQ(TableOf(*stream)[0], Quad(0, 255, 0));
  EXPECT_EQ(TableOf(*stream)[1], Quad(255, 0, 0));
  EXPECT_EQ(TableOf(*stream)[2], Quad(255, 255, 255));
  // Three colours fill entries 0 to 2; entry 3, which the picture does not need, holds mid grey.
  EXPECT_EQ(TableOf(*stream)[3], Quad(128, 128, 128));
}

TEST(BitmapToDIBStream, ForColorsPicksTheDepthFromTheCount) {
  const auto bitmap = ThreeColours24();
  // The counts sit at the limits: 16 colours fit 4 bits, 17 need 8, and 257 exceed the 256 entries
  // of an indexed picture. The header is copied out, so the temporary stream may end with the
  // statement.
  EXPECT_EQ(InfoHeaderOf(*BitmapToDIBStreamForColors(*bitmap, 2)).biBitCount, 1);
  EXPECT_EQ(InfoHeaderOf(*BitmapToDIBStreamForColors(*bitmap, 16)).biBitCount, 4);
  EXPECT_EQ(InfoHeaderOf(*BitmapToDIBStreamForColors(*bitmap, 17)).biBitCount, 8);
  EXPECT_EQ(InfoHeaderOf(*BitmapToDIBStreamForColors(*bitmap, 257)).biBitCount, 24);
}

TEST_F(NotImplementedHook, UnknownDepthOfAnUnknownBitmapIsItsSavedForm) {
  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  // A 32-bit bitmap has depth bdUnknown, so the request matches its own depth and never reaches
  // the handler.
  const auto stream = BitmapToDIBStream(bitmap, bdUnknown, rmFrequency);
  EXPECT_EQ(stream->Bytes(), bitmap.SaveToBytes());
  EXPECT_TRUE(LastHookMessage.empty());
}

struct TRefusedCase {
  const char* Name;
  bool ThirtyTwoBits;
  TReductionMethod Method;
};

class RefusedRequests : public testing::TestWithParam<TRefusedCase> {};

TEST_P(RefusedRequests, ReportNotImplementedThenAbortSilently) {
  // This suite takes its fixture from TestWithParam, so it installs and restores the handler
  // itself.
  LastHookMessage.clear();
  const TNotImplementedHandler previous = SetNotImplementedHandler(RecordMessage);
  TBitmap thirtyTwo;
  thirtyTwo.SetSize(3, 2);
  const auto twentyFour = ThreeColours24();
  TBitmap& bitmap = GetParam().ThirtyTwoBits ? thirtyTwo : *twentyFour;
  // A failed EXPECT_THROW does not leave the test, so the restoring call at the end is still
  // reached.
  EXPECT_THROW(BitmapToDIBStream(bitmap, bdUnknown, GetParam().Method), EAbort) << GetParam().Name;
  EXPECT_EQ(LastHookMessage, "Function not yet implemented");
  SetNotImplementedHandler(previous);
}

// The first case matches the bitmap's own depth, but grey calls for a conversion. The other two
// ask a 24-bit bitmap for a depth that is not its own and names no format, so the method makes no
// difference.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedRequests,
                         testing::Values(TRefusedCase{"32-bit with grey", true, rmGrey},
                                         TRefusedCase{"24-bit", false, rmFrequency},
                                         TRefusedCase{"24-bit with grey", false, rmGrey}));
