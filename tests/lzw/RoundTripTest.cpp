// What the encoder writes decodes back to the same indices, in this decoder
// and in giflib.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "DibImage.h"
#include "GifFrames.h"
#include "tests/support/Giflib.h"
#include "gif/LzwStreams.h"
#include "platform/classes/Stream.h"

namespace lzwtest {
namespace {

struct TImageCase {
  TDibImage Image;
  bool Interlaced;
  std::string Label;
};

// The generator starts from the same seed on every call, so both tests get the same 240 images, 80
// for each bit depth. About one in seven widths is drawn from the range up to 1500 and as many
// heights from up to 400, which gives some streams long enough to fill the code table.
std::vector<TImageCase> RandomImages() {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> percent(0, 99);
  std::vector<TImageCase> cases;
  for (int round = 0; round < 240; ++round) {
    const uint16_t bitCount = std::vector<uint16_t>{1, 4, 8}[round % 3];
    const uint32_t colors = std::uniform_int_distribution<uint32_t>(1, 1u << bitCount)(random);
    const int32_t width = std::uniform_int_distribution<int32_t>(1, percent(random) < 15 ? 1500 : 120)(random);
    const int32_t height = std::uniform_int_distribution<int32_t>(1, percent(random) < 15 ? 400 : 50)(random);
    cases.push_back({RandomImage(random, width, height, bitCount, colors), percent(random) < 40,
                     std::to_string(bitCount) + " bits " + std::to_string(width) + "x" + std::to_string(height)});
  }
  return cases;
}

std::vector<uint8_t> Encode(const TImageCase& C) {
  TMemoryStream dest;
  LZWEncode(dest, C.Image.Header, C.Interlaced, C.Image.Pixels.data(), {});
  return dest.Bytes();
}

TEST(LzwRoundTrip, DecoderGivesBackTheIndices) {
  for (const TImageCase& c : RandomImages()) {
    const std::vector<uint8_t> codes = Encode(c);
    TDibImage decoded(c.Image.Header.biWidth, c.Image.Header.biHeight, c.Image.Header.biBitCount, 0);
    TMemoryStream source;
    source.WriteBuffer(codes.data(), static_cast<int64_t>(codes.size()));
    // Writing left the position at the end; the decoder reads from where the stream stands.
    source.SetPosition(0);
    LZWDecode(source, decoded.Header, c.Interlaced, static_cast<uint8_t>(c.Image.Header.biBitCount),
              decoded.Pixels.data(), {});
    // Compared with == inside EXPECT_TRUE, so a failure shows the label instead of the index
    // lists.
    EXPECT_TRUE(decoded.Indices() == c.Image.Indices()) << c.Label;
  }
}

// giflib is an independent decoder, so it catches a mistake that LZWEncode and LZWDecode make
// alike and the first test would miss.
TEST(LzwRoundTrip, GiflibGivesBackTheIndices) {
  for (const TImageCase& c : RandomImages()) {
    const uint8_t bits = static_cast<uint8_t>(c.Image.Header.biBitCount);
    const auto frames = support::DecodeWithGifLib(OneFrameGif(c.Image.Header.biWidth, c.Image.Header.biHeight, c.Interlaced,
                                                 bits, Encode(c)));
    ASSERT_TRUE(frames.Ok) << c.Label;
    // An assertion, since Frames[0] is read next.
    ASSERT_EQ(frames.Frames.size(), 1u) << c.Label;
    EXPECT_TRUE(frames.Frames[0].Indices == c.Image.Indices()) << c.Label;
  }
}

}  // namespace
}  // namespace lzwtest
