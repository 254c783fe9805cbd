// The encoder's output format: code widths, the clear at 4094, sub-block
// packing, the empty frame, the running hash, progress; and byte-for-byte
// agreement with the step-by-step reference encoder.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CodeTrace.h"
#include "DibImage.h"
#include "ProgressLog.h"
#include "ReferenceEncoder.h"
#include "gif/LzwStreams.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"

namespace lzwtest {
namespace {

std::vector<uint8_t> Encode(const TDibImage& Image, bool Interlaced = false, const TCodecProgress& Progress = {}) {
  TMemoryStream dest;
  LZWEncode(dest, Image.Header, Interlaced, Image.Pixels.data(), Progress);
  return dest.Bytes();
}

// One row of pixels 0, 1, 2, ... (mod Colors) gives a new string at nearly
// every pixel, so codes are assigned quickly.
TDibImage CountingRow(int32_t Width, uint16_t BitCount, uint32_t Colors, std::mt19937* Random = nullptr) {
  TDibImage image(Width, 1, BitCount);
  for (int32_t x = 0; x < Width; ++x)
    image.Set(x, 0, static_cast<uint8_t>(Random ? (*Random)() % Colors : x % Colors));
  return image;
}

struct TEmptyCase {
  uint16_t BitCount;
  int32_t Width, Height;
  std::vector<uint8_t> Bytes;
};

TEST(LZWEncode, EmptyFrameIsClearAndEndInOneBlock) {
  const TEmptyCase cases[] = {
      // code size 2; one block of 1 byte: clear 4 (100) and end 5 (101), 3 bits each; terminator
      {1, 0, 3, {0x02, 0x01, 0x2C, 0x00}},
      {1, 5, 0, {0x02, 0x01, 0x2C, 0x00}},
      // code size 4; 2 bytes: clear 16 and end 17, 5 bits each
      {4, 0, 0, {0x04, 0x02, 0x30, 0x02, 0x00}},
      // code size 8; 3 bytes: clear 256 and end 257, 9 bits each
      {8, 7, 0, {0x08, 0x03, 0x00, 0x03, 0x02, 0x00}},
  };
  for (const auto& c : cases) {
    TDibImage image(c.Width, c.Height, c.BitCount);
    EXPECT_EQ(Encode(image), c.Bytes) << c.BitCount << " bits " << c.Width << "x" << c.Height;
  }
}

struct TWidthCase {
  uint16_t BitCount;
  uint32_t MinCodeSize;
};

// Codes start at m + 1 bits with a clear, and widen by one bit right after the
// code that is written when code 2^w is assigned, up to 12 bits.
TEST(LZWEncode, CodeWidthsGrowFromMinimumCodeSizePlusOne) {
  for (const TWidthCase c : {TWidthCase{1, 2}, TWidthCase{4, 4}, TWidthCase{8, 8}}) {
    std::mt19937 random(c.BitCount);
    const TDibImage image = CountingRow(60000, c.BitCount, 1u << c.BitCount, &random);
    const TCodeTrace trace = TraceCodes(Encode(image));
    EXPECT_EQ(trace.MinCodeSize, c.MinCodeSize);
    ASSERT_FALSE(trace.Codes.empty());
    EXPECT_EQ(trace.Codes[0], (TTracedCode{1u << c.MinCodeSize, c.MinCodeSize + 1}));
    // Before the first clear code after the start, the widths only grow, by one
    // bit at a time, from m + 1 to 12, each width used for 2^(w-1) codes after
    // the first width.
    std::vector<uint32_t> perWidth(13, 0);
    for (size_t i = 1; i < trace.Codes.size() && trace.Codes[i].Code != (1u << c.MinCodeSize); ++i)
      ++perWidth[trace.Codes[i].Width];
    for (uint32_t w = c.MinCodeSize + 2; w <= 11; ++w) EXPECT_EQ(perWidth[w], 1u << (w - 1)) << "width " << w;
    EXPECT_EQ(perWidth[c.MinCodeSize + 1], (1u << (c.MinCodeSize + 1)) - (1u << c.MinCodeSize) - 2 + 1);
  }
}

// Code 4094 is assigned at 12 bits: the pixel that started the new string is
// written alone, then the clear code, both 12 bits wide; the next pixel
// starts afresh at m + 1 bits and the first code assigned again is 2^m + 2.
TEST(LZWEncode, ClearsRightAfterAssigning4094) {
  std::mt19937 random(3);
  const TDibImage image = CountingRow(20000, 8, 256, &random);
  const TCodeTrace trace = TraceCodes(Encode(image));
  size_t clearAt = 0;
  for (size_t i = 1; i < trace.Codes.size(); ++i)
    if (trace.Codes[i].Code == 256) {
      clearAt = i;
      break;
    }
  ASSERT_GT(clearAt, 0u);
  // 4094 - 258 + 1 assignments each wrote a code, then the lone pixel.
  EXPECT_EQ(clearAt - 1, 4094u - 258u + 1u + 1u);
  EXPECT_EQ(trace.Codes[clearAt].Width, 12u);
  EXPECT_LT(trace.Codes[clearAt - 1].Code, 256u);
  EXPECT_EQ(trace.Codes[clearAt - 1].Width, 12u);
  EXPECT_EQ(trace.Codes[clearAt + 1].Width, 9u);
  for (const TTracedCode& code : trace.Codes) EXPECT_LT(code.Code, 4095u);
}

// A frame whose last pixel caused the clear ends with the clear code and then
// the end code at m + 1 bits: the lone pixel is not written twice.
TEST(LZWEncode, LastPixelCausingClearEndsWithClearThenEnd) {
  // Find where the clear falls in a long random row, then cut the row there.
  std::mt19937 random(11);
  TDibImage longRow = CountingRow(20000, 8, 256, &random);
  int32_t pixels = 0;
  for (int32_t width = 3500; width < 20000 && pixels == 0; ++width) {
    TDibImage cut(width, 1, 8);
    std::copy(longRow.Pixels.begin(), longRow.Pixels.begin() + width, cut.Pixels.begin());
    const TCodeTrace trace = TraceCodes(Encode(cut));
    const size_t n = trace.Codes.size();
    if (n >= 2 && trace.Codes[n - 2].Code == 256) pixels = width;
  }
  ASSERT_GT(pixels, 0);
  TDibImage cut(pixels, 1, 8);
  std::copy(longRow.Pixels.begin(), longRow.Pixels.begin() + pixels, cut.Pixels.begin());
  const TCodeTrace trace = TraceCodes(Encode(cut));
  const size_t n = trace.Codes.size();
  EXPECT_EQ(trace.Codes[n - 3].Width, 12u);   // the lone pixel
  EXPECT_LT(trace.Codes[n - 3].Code, 256u);
  EXPECT_EQ(trace.Codes[n - 2], (TTracedCode{256, 12}));
  EXPECT_EQ(trace.Codes[n - 1], (TTracedCode{257, 9}));
}

TEST(LZWEncode, BlocksAreFullButTheLast) {
  std::mt19937 random(9);
  const TCodeTrace trace = TraceCodes(Encode(CountingRow(9000, 8, 256, &random)));
  ASSERT_GE(trace.BlockLengths.size(), 3u);
  for (size_t i = 0; i + 2 < trace.BlockLengths.size(); ++i) EXPECT_EQ(trace.BlockLengths[i], 255u);
  EXPECT_GT(trace.BlockLengths[trace.BlockLengths.size() - 2], 0u);
  EXPECT_EQ(trace.BlockLengths.back(), 0u);
  EXPECT_EQ(trace.TrailingBytes, 0u);
}

// Codes ending exactly on a block boundary: the full block, then directly the
// terminator, with no empty data block between.
TEST(LZWEncode, CodesEndingOnABlockBoundaryEndWithFullBlockAndTerminator) {
  std::mt19937 random(1);
  TDibImage row = CountingRow(3000, 8, 256, &random);
  bool found = false;
  for (int32_t width = 1; width < 3000 && !found; ++width) {
    TDibImage cut(width, 1, 8);
    std::copy(row.Pixels.begin(), row.Pixels.begin() + width, cut.Pixels.begin());
    const std::vector<uint8_t> bytes = Encode(cut);
    const TCodeTrace trace = TraceCodes(bytes);
    if (trace.BlockLengths.size() >= 2 && trace.BlockLengths[trace.BlockLengths.size() - 2] == 255) {
      found = true;
      EXPECT_EQ(bytes.size(), 1 + 256 * (trace.BlockLengths.size() - 1) + 1);
      EXPECT_EQ(bytes.back(), 0);
      EXPECT_EQ(trace.Codes.back().Code, 257u);
    }
  }
  EXPECT_TRUE(found);
}

TEST(LZWEncode, MatchesReferenceEncoderByteForByte) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int round = 0; round < 400; ++round) {
    const uint16_t bitCount = std::vector<uint16_t>{1, 4, 8}[round % 3];
    const uint32_t colors = std::uniform_int_distribution<uint32_t>(1, 1u << bitCount)(random);
    const int32_t width = std::uniform_int_distribution<int32_t>(0, percent(random) < 20 ? 700 : 90)(random);
    const int32_t height = std::uniform_int_distribution<int32_t>(0, percent(random) < 20 ? 300 : 40)(random);
    const TDibImage image = RandomImage(random, width, height, bitCount, colors);
    const bool interlaced = percent(random) < 30;
    TProgressLog expectedLog, actualLog;
    TMemoryStream expected;
    ReferenceLZWEncode(expected, image.Header, interlaced, image.Pixels.data(), expectedLog.Callback());
    const std::vector<uint8_t> actual = Encode(image, interlaced, actualLog.Callback());
    EXPECT_TRUE(actual == expected.Bytes()) << "round " << round;
    EXPECT_TRUE(actualLog.Calls == expectedLog.Calls) << "round " << round;
    if (HasFailure()) break;
  }
}

TEST(LZWEncode, ReportsProgressOncePerRowByRowNumber) {
  TDibImage image(3, 2, 8);
  TProgressLog log;
  Encode(image, true, log.Callback());
  // Interlaced, 2 rows: after row 0 comes row 1 (50 %), after row 1 row 3 (150 %).
  EXPECT_EQ(log.Calls, (std::vector<TProgressCall>{{stBegin, 0, ""}, {stRunning, 50, ""}, {stRunning, 150, ""},
                                                   {stEnd, 100, ""}}));
  TProgressLog plain;
  TDibImage three(1, 3, 4);
  Encode(three, false, plain.Callback());
  EXPECT_EQ(plain.Calls, (std::vector<TProgressCall>{{stBegin, 0, ""}, {stRunning, 33, ""}, {stRunning, 66, ""},
                                                     {stRunning, 100, ""}, {stEnd, 100, ""}}));
}

// A stream that takes Capacity bytes and then refuses, like a full disk.
class TFullStream : public TMemoryStream {
 public:
  explicit TFullStream(int64_t Capacity) : FCapacity(Capacity) {}
  int64_t Write(const void* Buffer, int64_t Count) override {
    const int64_t room = std::max<int64_t>(0, FCapacity - Size());
    return TMemoryStream::Write(Buffer, std::min(Count, room));
  }

 private:
  int64_t FCapacity;
};

TEST(LZWEncode, WriteFailureEndsWithMessageAndKeepsWhatWasWritten) {
  std::mt19937 random(4);
  const TDibImage image = CountingRow(5000, 8, 256, &random);
  TFullStream dest(600);
  TProgressLog log;
  EXPECT_THROW(LZWEncode(dest, image.Header, false, image.Pixels.data(), log.Callback()), EWriteError);
  ASSERT_FALSE(log.Calls.empty());
  EXPECT_EQ(log.Calls.back(), (TProgressCall{stEnd, 0, "Stream write error"}));
  // the code size byte and two whole blocks made it; the third did not fit
  EXPECT_EQ(dest.Size(), 1 + 2 * 256 + 87);
  TMemoryStream expected;
  LZWEncode(expected, image.Header, false, image.Pixels.data(), {});
  EXPECT_TRUE(std::equal(dest.Bytes().begin(), dest.Bytes().end(), expected.Bytes().begin()));
}

// Narrow pictures end a row on nearly every pixel, so the table fills and
// clears at a row's last pixel too; the pixel after the clear then starts
// the next row's string.
TEST(LZWEncode, ClearsAtTheEndOfARowMatchTheReference) {
  std::mt19937 random(7);
  for (const uint16_t bitCount : {1, 4, 8})
    for (const int32_t width : {1, 2, 3, 7}) {
      const int32_t height = 30000;   // rows are 16-bit signed
      const TDibImage image = RandomImage(random, width, height, bitCount, 1u << bitCount);
      TMemoryStream expected;
      ReferenceLZWEncode(expected, image.Header, false, image.Pixels.data(), {});
      EXPECT_TRUE(Encode(image) == expected.Bytes()) << bitCount << " bits, width " << width;
    }
}

}  // namespace
}  // namespace lzwtest
