// The encoder of flat index arrays with its options (any minimum code size,
// free pixels, the three full-table rules, large frames in parts): giflib
// decodes whatever it writes to the pixels given, a free pixel to its own
// index or the alternative; the model's rule writes the model's own bytes;
// each full-table rule clears where it says.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CodeTrace.h"
#include "DibImage.h"
#include "GifFrames.h"
#include "lzw/IndexEncoder.h"
#include "lzw/LzwEncoder.h"
#include "tests/support/Giflib.h"

namespace lzwtest {
namespace {

struct TVectorSink final : TByteSink {
  std::vector<uint8_t> Bytes;
  void Write(const uint8_t* Data, size_t Count) override { Bytes.insert(Bytes.end(), Data, Data + Count); }
};

std::vector<uint8_t> Encoded(const TLzwIndices& Input) {
  TVectorSink sink;
  EncodeIndices(sink, Input);
  return sink.Bytes;
}

const char* RuleName(TFullTableRule Rule) {
  switch (Rule) {
    case TFullTableRule::ClearAt4094: return "clear at 4094";
    case TFullTableRule::ClearWhenFull: return "clear when full";
    case TFullTableRule::KeepWhilePays: return "keep while it pays";
  }
  return "?";
}

// Count indices below 2^Bits: runs of one index and stretches of noise
// over Spread of them, so strings both repeat and fail.
std::vector<uint8_t> MixedIndices(size_t Count, uint32_t Bits, uint32_t Spread, std::mt19937& Random) {
  std::vector<uint8_t> indices(Count);
  const uint32_t colors = 1u << Bits;
  for (size_t at = 0; at < Count;) {
    const size_t run = std::min<size_t>(Count - at, 1 + Random() % 300);
    const bool flat = Random() % 3 == 0;
    const uint8_t base = static_cast<uint8_t>(Random() % colors);
    for (size_t k = 0; k < run; ++k, ++at)
      indices[at] = flat ? base : static_cast<uint8_t>((base + Random() % Spread) % colors);
  }
  return indices;
}

// Clear codes after the opening one, through the end code.
size_t ClearsAfterStart(const TCodeTrace& Trace) {
  size_t clears = 0;
  for (size_t k = 1; k < Trace.Codes.size(); ++k)
    if (Trace.Codes[k].Code == (1u << Trace.MinCodeSize)) ++clears;
  return clears;
}

struct TOptionCase {
  uint32_t MinCodeSize;
  size_t Pixels;
  bool WithFree;
};

// Every rule over every case: giflib reads the frame back, each pixel its
// own index or, where free, the alternative.
TEST(EncodeIndices, GiflibDecodesEveryOption) {
  const TOptionCase cases[] = {
      {2, 2, false},      {2, 1, true},        {3, 700, true},      {5, 50000, false},  {5, 50000, true},
      {8, 1, false},      {8, 30000, true},    {8, 120000, false},  {7, 2100000, true}, {8, 3300000, false},
  };
  const TFullTableRule rules[] = {TFullTableRule::ClearAt4094, TFullTableRule::ClearWhenFull,
                                  TFullTableRule::KeepWhilePays};
  std::mt19937 random(15);
  for (const TOptionCase& c : cases) {
    const std::vector<uint8_t> indices = MixedIndices(c.Pixels, c.MinCodeSize, 1 + c.MinCodeSize, random);
    std::vector<uint8_t> free(c.Pixels);
    for (uint8_t& f : free) f = random() % 4 == 0;
    const uint8_t alternative = static_cast<uint8_t>(random() % (1u << c.MinCodeSize));
    for (const TFullTableRule rule : rules) {
      TLzwIndices input;
      input.Indices = indices.data();
      input.Count = c.Pixels;
      input.MinCodeSize = c.MinCodeSize;
      input.FullTable = rule;
      if (c.WithFree) {
        input.Free = free.data();
        input.Alternative = alternative;
      }
      const std::string label = "code size " + std::to_string(c.MinCodeSize) + ", " + std::to_string(c.Pixels) +
                                " pixels" + (c.WithFree ? " with free ones, " : ", ") + RuleName(rule);
      // One row, or rows of 1000 for the large frames.
      const int32_t width = c.Pixels > 65535 ? 1000 : static_cast<int32_t>(c.Pixels);
      const int32_t height = c.Pixels > 65535 ? static_cast<int32_t>(c.Pixels / 1000) : (c.Pixels > 0 ? 1 : 0);
      ASSERT_EQ(static_cast<size_t>(width) * static_cast<size_t>(height), c.Pixels) << label;
      const support::TPeerGif peer =
          support::DecodeWithGifLib(OneFrameGif(width, height, false, static_cast<uint8_t>(c.MinCodeSize), Encoded(input)));
      ASSERT_TRUE(peer.Ok) << label << ": " << peer.Error;
      ASSERT_EQ(peer.Frames.size(), 1u) << label;
      const std::vector<uint8_t>& decoded = peer.Frames[0].Indices;
      ASSERT_EQ(decoded.size(), c.Pixels) << label;
      size_t wrong = 0;
      for (size_t k = 0; k < c.Pixels; ++k)
        if (decoded[k] != indices[k] && !(c.WithFree && free[k] && decoded[k] == alternative)) ++wrong;
      EXPECT_EQ(wrong, 0u) << label;
    }
  }
}

// Under the model's rule the flat encoder writes what the model's save
// writes for a DIB of the same pixels, at each of its code sizes.
TEST(EncodeIndices, ModelsRuleWritesTheModelsBytes) {
  std::mt19937 random(4094);
  for (const uint16_t bitCount : {uint16_t{1}, uint16_t{4}, uint16_t{8}}) {
    for (const size_t pixels : {size_t{1}, size_t{5000}, size_t{90000}}) {
      const uint32_t bits = bitCount == 1 ? 1 : bitCount;
      const std::vector<uint8_t> indices = MixedIndices(pixels, bits, bitCount == 8 ? 40 : 2, random);
      TDibImage image(static_cast<int32_t>(pixels), 1, bitCount);
      for (size_t x = 0; x < pixels; ++x) image.Set(static_cast<int32_t>(x), 0, indices[x]);
      TVectorSink model;
      EncodeCodeStream(model, {image.Header.biWidth, 1, bitCount}, false, image.Pixels.data(), {});
      TLzwIndices input;
      input.Indices = indices.data();
      input.Count = pixels;
      input.MinCodeSize = bitCount == 1 ? 2 : bitCount;
      input.FullTable = TFullTableRule::ClearAt4094;
      EXPECT_TRUE(Encoded(input) == model.Bytes) << bitCount << "-bit, " << pixels << " pixels";
    }
  }
}

// Clear when full assigns all of 258..4095 before its clear: one code for
// each, then the string that found the table full, then the clear.
TEST(EncodeIndices, ClearWhenFullAssignsEveryCodeFirst) {
  std::mt19937 random(7);
  std::vector<uint8_t> noise(20000);
  for (uint8_t& pixel : noise) pixel = static_cast<uint8_t>(random());
  TLzwIndices input;
  input.Indices = noise.data();
  input.Count = noise.size();
  input.MinCodeSize = 8;
  input.FullTable = TFullTableRule::ClearWhenFull;
  const TCodeTrace trace = TraceCodes(Encoded(input));
  size_t clearAt = 0;
  for (size_t k = 1; k < trace.Codes.size() && clearAt == 0; ++k)
    if (trace.Codes[k].Code == 256) clearAt = k;
  ASSERT_GT(clearAt, 0u);
  EXPECT_EQ(clearAt - 1, 4096u - 258u + 1u);
  EXPECT_EQ(trace.Codes[clearAt].Width, 12u);
}

// A full table that still compresses as it did while filling is kept; once
// the picture changes so that it no longer does, a clear follows.
TEST(EncodeIndices, KeepWhilePaysKeepsAPayingTableAndClearsAStaleOne) {
  std::mt19937 random(16);
  std::vector<uint8_t> steady(300000);
  for (uint8_t& pixel : steady) pixel = static_cast<uint8_t>(random() % 4);
  std::vector<uint8_t> changing = steady;
  for (size_t k = 0; k < 100000; ++k) changing.push_back(static_cast<uint8_t>(4 + random() % 252));
  const auto clears = [](const std::vector<uint8_t>& Pixels, TFullTableRule Rule) {
    TLzwIndices input;
    input.Indices = Pixels.data();
    input.Count = Pixels.size();
    input.MinCodeSize = 8;
    input.FullTable = Rule;
    return ClearsAfterStart(TraceCodes(Encoded(input)));
  };
  EXPECT_GE(clears(steady, TFullTableRule::ClearWhenFull), 2u);
  EXPECT_EQ(clears(steady, TFullTableRule::KeepWhilePays), 0u);
  EXPECT_GE(clears(changing, TFullTableRule::KeepWhilePays), 1u);
}

// Free pixels take the alternative where it continues a string: a frame all
// free is stored as the alternative alone, in fewer bytes than its own noise.
TEST(EncodeIndices, AllFreePixelsGoAsTheAlternative) {
  std::mt19937 random(3);
  std::vector<uint8_t> noise(40000);
  for (uint8_t& pixel : noise) pixel = static_cast<uint8_t>(random() % 64);
  const std::vector<uint8_t> free(noise.size(), 1);
  TLzwIndices input;
  input.Indices = noise.data();
  input.Count = noise.size();
  input.MinCodeSize = 6;
  const size_t own = Encoded(input).size();
  input.Free = free.data();
  input.Alternative = 9;
  const std::vector<uint8_t> stored = Encoded(input);
  EXPECT_LT(stored.size() * 20, own);
  const support::TPeerGif peer = support::DecodeWithGifLib(OneFrameGif(200, 200, false, 6, stored));
  ASSERT_TRUE(peer.Ok) << peer.Error;
  EXPECT_EQ(peer.Frames.at(0).Indices, std::vector<uint8_t>(noise.size(), 9));
}

// A large frame goes in parts of a quarter megapixel or more, eight at
// most, each on a fresh table: a clear at each seam.
TEST(EncodeIndices, LargeFrameIsEncodedInPartsOnFreshTables) {
  std::vector<uint8_t> flat(4u << 20, 3);
  TLzwIndices input;
  input.Indices = flat.data();
  input.Count = flat.size();
  input.MinCodeSize = 2;
  // A flat part never fills its table (its strings grow a pixel a code):
  // every clear is a seam.
  EXPECT_EQ(ClearsAfterStart(TraceCodes(Encoded(input))), 7u);
  input.Count = 3u << 18;
  EXPECT_EQ(ClearsAfterStart(TraceCodes(Encoded(input))), 2u);
}

}  // namespace
}  // namespace lzwtest
