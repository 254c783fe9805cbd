// Pictures of very many frames: reading, clearing and destroying them take
// time linear in the frame count (frames were once erased from the front of
// their list, one at a time).
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/GifBuilder.h"
#include "gif/GIFImg.h"

namespace support {
namespace {

TBytes ManyFramesGif(int Frames) {
  TGifBuilder B;
  B.Header().Screen(1, 1, 0x80).Table({0x000000, 0xFFFFFF});
  const TBytes Codes = LiteralCodeStream(2, {1});
  for (int F = 0; F < Frames; ++F) B.GraphicControl(0x04, 1, 0).Descriptor(0, 0, 1, 1).Raw(Codes);
  return B.Trailer().Bytes();
}

TEST(ManyFrames, HundredThousandFramesLoadAndClose) {
  const TBytes Bytes = ManyFramesGif(100000);
  auto Image = std::make_unique<TGIFImage>();
  Load(*Image, Bytes, false);
  ASSERT_EQ(Image->Count(), 100000);
  EXPECT_EQ(Image->Frames(99999)->AnimateInterval, 10);
  Image->ClearFrames();
  EXPECT_EQ(Image->Count(), 0);
  Load(*Image, Bytes, false);
  ASSERT_EQ(Image->Count(), 100000);
  Image.reset();
}

}  // namespace
}  // namespace support
