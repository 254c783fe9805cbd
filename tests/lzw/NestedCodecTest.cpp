// A progress handler may decode or encode another picture on the same thread
// while a decode or encode is under way (a paint of another control, say).
// Both pictures must come out as they would alone.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "DibImage.h"
#include "gif/LzwStreams.h"
#include "platform/classes/Stream.h"

namespace lzwtest {
namespace {

std::vector<uint8_t> Encoded(const TDibImage& Image, const TCodecProgress& Progress = {}) {
  TMemoryStream codes;
  LZWEncode(codes, Image.Header, false, Image.Pixels.data(), Progress);
  return codes.Bytes();
}

std::vector<uint8_t> Decoded(const std::vector<uint8_t>& Codes, const TDibImage& Like,
                             const TCodecProgress& Progress = {}) {
  TMemoryStream source;
  source.WriteBuffer(Codes.data(), static_cast<int64_t>(Codes.size()));
  source.SetPosition(0);
  TDibImage image(Like.Header.biWidth, Like.Header.biHeight, Like.Header.biBitCount);
  LZWDecode(source, image.Header, false, 8, image.Pixels.data(), Progress);
  return image.Pixels;
}

// Two different pictures, large enough to clear their tables several times.
struct TPictures {
  TDibImage Outer, Inner;
  TPictures() : Outer(Make(1)), Inner(Make(2)) {}
  static TDibImage Make(unsigned Seed) {
    std::mt19937 random(Seed);
    return RandomImage(random, 300, 200, 8, 256);
  }
};

TEST(NestedCodec, ADecodeInsideADecodeLeavesBothIntact) {
  const TPictures p;
  const std::vector<uint8_t> outerCodes = Encoded(p.Outer), innerCodes = Encoded(p.Inner);
  std::vector<uint8_t> inner;
  int calls = 0;
  const std::vector<uint8_t> outer = Decoded(outerCodes, p.Outer, [&](TCodecStage Stage, uint8_t, const std::string&) {
    if (Stage == stRunning && ++calls == 2000) inner = Decoded(innerCodes, p.Inner);
  });
  EXPECT_TRUE(outer == p.Outer.Pixels);
  EXPECT_TRUE(inner == p.Inner.Pixels);
}

TEST(NestedCodec, AnEncodeInsideAnEncodeLeavesBothIntact) {
  const TPictures p;
  const std::vector<uint8_t> expectedOuter = Encoded(p.Outer), expectedInner = Encoded(p.Inner);
  std::vector<uint8_t> inner;
  int calls = 0;
  const std::vector<uint8_t> outer = Encoded(p.Outer, [&](TCodecStage Stage, uint8_t, const std::string&) {
    if (Stage == stRunning && ++calls == 100) inner = Encoded(p.Inner);
  });
  EXPECT_TRUE(outer == expectedOuter);
  EXPECT_TRUE(inner == expectedInner);
}

}  // namespace
}  // namespace lzwtest
