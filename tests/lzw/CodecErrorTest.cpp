// The codec on its own, without the class library: its failures say which
// they were, and the bytes read are known also after one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CodeStreamBuilder.h"
#include "lzw/LzwDecoder.h"
#include "lzw/LzwError.h"

namespace lzwtest {
namespace {

// prefix[6] = 7 and prefix[7] = 6: decoding 6 walks 6, 7, 6, ...
std::vector<uint8_t> CycleStream() {
  TCodeStreamBuilder b(2);
  b.Clear().Code(7).Code(6).Code(0).Code(6).End();
  return b.Stream();
}

struct TSourceCase {
  std::string Name;
  std::vector<uint8_t> Bytes;
  std::optional<TLzwFailure> Failure;
  size_t Consumed;   // where a reader taking one sub-block at a time stopped
};

TEST(DecodeCodeStream, FailuresSayWhichAndWhereTheReaderStopped) {
  const std::vector<uint8_t> cycle = CycleStream();
  TCodeStreamBuilder good(2);
  good.Clear().Code(1).Code(0).End();
  std::vector<uint8_t> trailing = good.Stream();
  const size_t goodSize = trailing.size();
  trailing.insert(trailing.end(), {0x03, 0xAA, 0xBB, 0xCC});
  const TSourceCase cases[] = {
      {"Empty", {}, TLzwFailure::Truncated, 0},
      {"CodeSizeOne", {0x01, 0x01, 0x00, 0x00}, TLzwFailure::CodeSizeRange, 1},
      {"CodeSizeTen", {0x0A, 0x01, 0x00, 0x00}, TLzwFailure::CodeSizeRange, 1},
      // a length byte of 9 with only 2 bytes after it, needed for the first code
      {"ShortBlockThatIsNeeded", {0x02, 0x09, 0x0C, 0x00}, TLzwFailure::Truncated, 4},
      // the cycle is found in the one data block, before the terminator is read
      {"ChainCycle", cycle, TLzwFailure::CorruptData, cycle.size() - 1},
      // the end code ends the reading in its block: neither the terminator
      // nor what follows is taken
      {"BytesAfterTheTerminator", trailing, std::nullopt, goodSize - 1},
  };
  for (const TSourceCase& c : cases) {
    std::vector<uint8_t> pixels(8 * 8, 0);
    TByteSource source{c.Bytes};
    std::optional<TLzwFailure> failure;
    try {
      DecodeCodeStream(source, TDibRows{8, 8, 8}, false, 1, pixels.data(), {});
    } catch (const ELzwError& E) {
      failure = E.Failure();
    }
    EXPECT_EQ(failure, c.Failure) << c.Name;
    EXPECT_EQ(source.Consumed, c.Consumed) << c.Name;
  }
}

// Progress counts the bytes before the code stream too, as the position in a
// larger file would.
TEST(DecodeCodeStream, ProgressIsShareOfTheWholeSource) {
  TCodeStreamBuilder b(2);
  b.Clear().Code(1).Code(0).End();
  const std::vector<uint8_t> codes = b.Stream();
  const int64_t before = static_cast<int64_t>(codes.size()) * 3;
  TByteSource source{codes, before};
  std::vector<uint8_t> percents;
  std::vector<uint8_t> pixels(4 * 1, 0);
  DecodeCodeStream(source, TDibRows{3, 1, 8}, false, 1, pixels.data(),
                   [&](TCodecStage Stage, uint8_t Percent, const std::string&) {
                     if (Stage == stRunning) percents.push_back(Percent);
                   });
  ASSERT_FALSE(percents.empty());
  const int64_t stopped = before + static_cast<int64_t>(source.Consumed);
  EXPECT_EQ(percents.back(), stopped * 100 / (before + static_cast<int64_t>(codes.size())));
  EXPECT_GE(percents.front(), 75);
  EXPECT_EQ(pixels[0], 1);
}

}  // namespace
}  // namespace lzwtest
