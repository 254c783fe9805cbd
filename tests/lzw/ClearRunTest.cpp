// Code streams with runs of clear codes, as real encoders write them (a clear
// before every pixel, several clears in a row, a clear just before the end
// code): this decoder reads them as giflib does, pixel for pixel.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "CodeStreamBuilder.h"
#include "DibImage.h"
#include "GifFrames.h"
#include "tests/support/Giflib.h"
#include "gif/LzwStreams.h"
#include "platform/classes/Stream.h"

namespace lzwtest {
namespace {

// A plain greedy LZW coder over one segment of pixels, its table starting
// empty: what an encoder writes between two clears. Segments stay short
// enough that the table never fills.
void CodeSegment(TCodeStreamBuilder& Builder, const std::vector<uint8_t>& Pixels, size_t Begin, size_t End) {
  std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
  uint32_t nextFree = Builder.ClearCode() + 2;
  uint32_t current = Pixels[Begin];
  for (size_t i = Begin + 1; i < End; ++i) {
    const auto key = std::make_pair(current, Pixels[i]);
    const auto found = table.find(key);
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    Builder.Code(current);
    table[key] = nextFree++;
    current = Pixels[i];
  }
  Builder.Code(current);
}

struct TClearRunCase {
  std::string Label;
  int32_t Width, Height;
  uint8_t Bits;
  bool Interlaced;
  std::vector<uint8_t> Codes;
};

// Pixels cut into segments of random length; before each segment, before
// the end code and sometimes after it, a run of one to four clears.
TClearRunCase RandomCase(std::mt19937& Random, int Round) {
  std::uniform_int_distribution<int> percent(0, 99);
  const uint8_t bits = static_cast<uint8_t>(std::uniform_int_distribution<int>(2, 8)(Random));
  const int32_t width = std::uniform_int_distribution<int32_t>(1, 90)(Random);
  const int32_t height = std::uniform_int_distribution<int32_t>(1, 40)(Random);
  const uint32_t colors = std::uniform_int_distribution<uint32_t>(1, 1u << bits)(Random);
  std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(std::uniform_int_distribution<uint32_t>(0, colors - 1)(Random));

  TCodeStreamBuilder b(bits);
  auto clears = [&] {
    const int run = std::uniform_int_distribution<int>(1, 4)(Random);
    for (int i = 0; i < run; ++i) b.Clear();
  };
  const bool everyPixel = percent(Random) < 25;
  for (size_t at = 0; at < pixels.size();) {
    const size_t length = everyPixel ? 1 : std::uniform_int_distribution<size_t>(1, 600)(Random);
    const size_t end = std::min(pixels.size(), at + length);
    clears();
    CodeSegment(b, pixels, at, end);
    at = end;
  }
  if (percent(Random) < 70) clears();
  b.End();
  if (percent(Random) < 30) clears();
  const std::vector<uint32_t> blocks = {std::uniform_int_distribution<uint32_t>(1, 255)(Random)};
  return {"round " + std::to_string(Round) + ", " + std::to_string(width) + "x" + std::to_string(height) + ", " +
              std::to_string(bits) + " bits" + (everyPixel ? ", a clear before every pixel" : ""),
          width, height, bits, percent(Random) < 30, b.Stream(blocks)};
}

std::vector<uint8_t> Decode(const TClearRunCase& C) {
  TDibImage image(C.Width, C.Height, 8);
  TMemoryStream source;
  source.WriteBuffer(C.Codes.data(), static_cast<int64_t>(C.Codes.size()));
  source.SetPosition(0);
  LZWDecode(source, image.Header, C.Interlaced, C.Bits, image.Pixels.data(), {});
  return image.Indices();
}

TEST(LZWDecodeAgainstGiflib, StreamsWithRunsOfClearCodes) {
  std::mt19937 random(1107);
  for (int round = 0; round < 400; ++round) {
    const TClearRunCase c = RandomCase(random, round);
    const auto peer = support::DecodeWithGifLib(OneFrameGif(c.Width, c.Height, c.Interlaced, c.Bits, c.Codes));
    ASSERT_TRUE(peer.Ok) << c.Label << ": giflib refused the stream";
    ASSERT_EQ(peer.Frames.size(), 1u) << c.Label;
    EXPECT_TRUE(Decode(c) == peer.Frames[0].Indices) << c.Label;
    if (HasFailure()) break;
  }
}

// A greedy coder whose table, once full, stays as it is with no clear (a
// deferred clear that never comes), as some encoders write long frames.
std::vector<uint8_t> CodeWithoutClears(const std::vector<uint8_t>& Pixels, uint32_t Bits) {
  TCodeStreamBuilder b(Bits);
  std::vector<uint16_t> child(size_t{4096} << 8, 0);  // (code, pixel) -> code, 0 for none
  uint32_t nextFree = b.ClearCode() + 2;
  uint32_t current = Pixels[0];
  for (size_t i = 1; i < Pixels.size(); ++i) {
    const size_t key = size_t{current} << 8 | Pixels[i];
    if (child[key] != 0) {
      current = child[key];
      continue;
    }
    b.Code(current);
    if (nextFree < 4096) child[key] = static_cast<uint16_t>(nextFree++);
    current = Pixels[i];
  }
  b.Code(current);
  b.End();
  return b.Stream();
}

// 20 M pixels in one generation: far more than the decoder's buffer keeps,
// so it starts its buffer again mid-frame and must still give every pixel.
TEST(LZWDecode, AStreamThatNeverClearsDecodesWhole) {
  constexpr int32_t Width = 5000, Height = 4000;
  std::mt19937 random(2026);
  std::vector<uint8_t> pixels(size_t{Width} * Height);
  for (size_t at = 0; at < pixels.size();) {
    const uint8_t colour = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 3)(random));
    const size_t run = std::uniform_int_distribution<size_t>(1, 40)(random);
    for (size_t k = 0; k < run && at < pixels.size(); ++k) pixels[at++] = colour;
  }
  const TClearRunCase c{"5000x4000 without a clear", Width, Height, 2, false, CodeWithoutClears(pixels, 2)};
  EXPECT_TRUE(Decode(c) == pixels);
}

}  // namespace
}  // namespace lzwtest
