// The memory bound on what a GIF makes: a frame or logical screen whose
// bitmap would pass it is refused before anything is allocated; the decoded
// frames a picture keeps count against it; frames of any size the format
// allows decode within it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GifBuilder.h"
#include "animator/ComposeFrame.h"
#include "gif/DecodeBound.h"
#include "tests/gif/DecodeBoundScope.h"
#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"

namespace support {
namespace {

std::vector<uint8_t> Ramp(size_t Count, int Modulo) {
  std::vector<uint8_t> Indices(Count);
  for (size_t I = 0; I < Count; ++I) Indices[I] = static_cast<uint8_t>(I * 7 % Modulo);
  return Indices;
}

// Frames of Width x Height on a screen that holds them side by side.
TBytes FramesGif(int Frames, uint16_t Width, uint16_t Height) {
  TGifBuilder B;
  B.Header().Screen(static_cast<uint16_t>(Width * Frames), Height, 0x87).Table(std::vector<uint32_t>(256, 0x102030));
  for (int F = 0; F < Frames; ++F)
    B.Descriptor(static_cast<uint16_t>(F * Width), 0, Width, Height)
        .Raw(LiteralCodeStream(8, Ramp(size_t{Width} * Height, 200 + F)));
  return B.Trailer().Bytes();
}

std::vector<uint8_t> BitmapIndices(TBitmap& Bitmap) { return IndicesOfDIB(Bitmap.SaveToBytes()).Indices; }

TEST(DecodeBound, DefaultIsImageMagicksAreaLimit) { EXPECT_EQ(GIFPixelBound(), 128'000'000u); }

// A 23000 x 23000 frame in a file of a few hundred bytes; a bound of 10 x 10
// shows the same rule at a size a test can afford on both sides of it.
TEST(DecodeBound, FramePassingTheBoundIsRefusedWhereverItsBitmapWouldBeMade) {
  TGIFImage Image;
  Load(Image, TGifBuilder()
                  .Header()
                  .Screen(23000, 23000, 0x87)
                  .Table(std::vector<uint32_t>(256, 0))
                  .Descriptor(0, 0, 23000, 23000)
                  .Raw(LiteralCodeStream(8, {1, 2, 3}))
                  .Trailer()
                  .Bytes(),
       false);
  TGIFFrame& Frame = *Image.Frames(0);
  EXPECT_EQ(FailureOf([&] { Frame.GetBitmap(); }), "GIF image is too large to decode");
  EXPECT_EQ(Frame.Width(), 23000) << "the size is the descriptor's, nothing is decoded for it";
  TMemoryStream Stream;
  Stream.WriteBuffer("keep", 4);
  EXPECT_EQ(FailureOf([&] { Frame.DecodeToDIBStream(Stream); }), "GIF image is too large to decode");
  EXPECT_EQ(Stream.Size(), 4) << "the stream is refused before it is touched";
  EXPECT_EQ(Image.KeptDecodedPixels(), 0u);
  // The structure stays readable without any bitmap, also when the picture
  // framework's load would decode the first frame.
  EXPECT_EQ(Frame.Item()->Width, 23000);
  EXPECT_EQ(Image.Count(), 1);
  TGIFImage Loaded;
  LoadGif(Loaded, ReadFile(std::string(PLUMAVEX_GIF_FIXTURES) + "/huge/frame-23000.gif"));
  ASSERT_EQ(Loaded.Count(), 1);
  EXPECT_EQ(Loaded.FrameIndex(), 0);
  EXPECT_EQ(Loaded.Frames(0)->Bitmap(), nullptr);
  EXPECT_EQ(FailureOf([&] { Loaded.Frames(0)->GetBitmap(); }), "GIF image is too large to decode");
}

TEST(DecodeBound, SettableForTheLibrary) {
  const BoundScope Bound(100);
  for (const auto& [Width, Height, Refused] : {std::tuple{10, 10, false}, {11, 10, true}, {1, 101, true}}) {
    TGIFImage Image;
    Load(Image, SimpleGif(static_cast<uint16_t>(Width), static_cast<uint16_t>(Height), 8,
                          Ramp(static_cast<size_t>(Width * Height), 256)),
         false);
    EXPECT_EQ(FailureOf([&] { Image.Frames(0)->GetBitmap(); }), Refused ? "GIF image is too large to decode" : "")
        << Width << " x " << Height;
  }
  SetGIFPixelBound(0);
  TGIFImage Image;
  Load(Image, SimpleGif(11, 10, 8, Ramp(110, 256)), false);
  EXPECT_EQ(Image.Frames(0)->GetBitmap()->Width(), 11) << "a bound of 0 bounds nothing";
}

// GIF allows 65535 pixels a side; within the bound such frames decode.
TEST(DecodeBound, FramesBeyond32768PixelsDecode) {
  for (const auto& [Width, Height] : {std::pair{40000, 1}, {1, 33000}, {65535, 2}}) {
    const std::vector<uint8_t> Indices = Ramp(static_cast<size_t>(Width) * Height, 256);
    TGIFImage Image;
    Load(Image, SimpleGif(static_cast<uint16_t>(Width), static_cast<uint16_t>(Height), 8, Indices), false);
    TBitmap* Bitmap = Image.Frames(0)->GetBitmap();
    ASSERT_EQ(Bitmap->Width(), Width);
    ASSERT_EQ(Bitmap->Height(), Height);
    EXPECT_TRUE(BitmapIndices(*Bitmap) == Indices) << Width << " x " << Height;
    EXPECT_TRUE(IndicesOfDIB(DecodeFrame(*Image.Frames(0))).Indices == Indices) << Width << " x " << Height;
  }
}

// Three 10 x 10 frames under a bound of 250 pixels: at most two stay decoded,
// and a frame let go of decodes again to the same pixels when it is needed.
TEST(DecodeBound, KeptDecodedFramesCountAgainstTheBound) {
  const BoundScope Bound(250);
  TGIFImage Image;
  Load(Image, FramesGif(3, 10, 10), false);
  std::vector<std::vector<uint8_t>> First;
  for (int F = 0; F < 3; ++F) {
    First.push_back(BitmapIndices(*Image.Frames(F)->GetBitmap()));
    EXPECT_LE(Image.KeptDecodedPixels(), 250u);
  }
  EXPECT_EQ(Image.KeptDecodedPixels(), 200u);
  EXPECT_NE(Image.Frames(0)->Bitmap(), nullptr) << "the current frame is never let go of";
  for (int Round = 0; Round < 2; ++Round)
    for (int F = 0; F < 3; ++F) EXPECT_TRUE(BitmapIndices(*Image.Frames(F)->GetBitmap()) == First[F]) << F;
  Image.ClearFrames();
  EXPECT_EQ(Image.KeptDecodedPixels(), 0u);
}

// The kept-frames limit lets go of frames like the bound but refuses none:
// a frame larger than the limit decodes beside the current one.
TEST(DecodeBound, KeptFramesLimitLetsGoOfFramesAndRefusesNone) {
  EXPECT_EQ(KeptDecodedPixelLimit(), 64u * 1024 * 1024);
  struct TLimitScope {
    explicit TLimitScope(uint64_t Pixels) { SetKeptDecodedPixelLimit(Pixels); }
    ~TLimitScope() { SetKeptDecodedPixelLimit(DefaultKeptDecodedPixels); }
  } Limit(250);
  TGIFImage Image;
  Load(Image, FramesGif(4, 10, 10), false);
  std::vector<std::vector<uint8_t>> First;
  for (int F = 0; F < 4; ++F) {
    First.push_back(BitmapIndices(*Image.Frames(F)->GetBitmap()));
    EXPECT_LE(Image.KeptDecodedPixels(), 250u);
  }
  for (int F = 0; F < 4; ++F) EXPECT_TRUE(BitmapIndices(*Image.Frames(F)->GetBitmap()) == First[F]) << F;
  SetKeptDecodedPixelLimit(150);
  for (int F = 1; F < 4; ++F) {
    EXPECT_EQ(FailureOf([&] { Image.Frames(F)->GetBitmap(); }), "") << F;
    EXPECT_EQ(Image.KeptDecodedPixels(), 200u) << "the current frame and the one asked for";
  }
}

// Ten 10 x 10 frames played in a loop under a limit of four: the frame
// decoded last is let go of first, so frames 0 to 2 stay decoded and each
// later loop decodes only the seven beyond them (letting go of the oldest
// would decode nine of every ten).
TEST(DecodeBound, FramesPlayedInALoopPastTheLimitKeepASteadySet) {
  struct TLimitScope {
    explicit TLimitScope(uint64_t Pixels) { SetKeptDecodedPixelLimit(Pixels); }
    ~TLimitScope() { SetKeptDecodedPixelLimit(DefaultKeptDecodedPixels); }
  } Limit(400);
  TGIFImage Image;
  Load(Image, FramesGif(10, 10, 10), true);
  int Decodes = 0;
  Image.SetOnProgress([&](TObject*, TCodecStage Stage, uint8_t, bool, const TRect&, const std::string&) {
    if (Stage == stBegin) ++Decodes;
  });
  std::vector<std::vector<uint8_t>> First;
  for (int F = 0; F < 10; ++F) First.push_back(BitmapIndices(*Image.Frames(F)->GetBitmap()));
  EXPECT_EQ(Decodes, 9) << "frame 0 was decoded at load";
  for (int Loop = 0; Loop < 3; ++Loop) {
    Decodes = 0;
    for (int F = 0; F < 10; ++F) {
      EXPECT_TRUE(BitmapIndices(*Image.Frames(F)->GetBitmap()) == First[F]) << Loop << " " << F;
      EXPECT_LE(Image.KeptDecodedPixels(), 400u);
    }
    EXPECT_EQ(Decodes, 7) << Loop;
  }
  for (int F = 0; F < 3; ++F) EXPECT_NE(Image.Frames(F)->Bitmap(), nullptr) << F;
}

TEST(DecodeBound, FramesThatCannotFitBesideTheCurrentOneAreRefused) {
  const BoundScope Bound(150);
  TGIFImage Image;
  Load(Image, FramesGif(2, 10, 10), true);
  EXPECT_EQ(FailureOf([&] { Image.Frames(1)->GetBitmap(); }), "GIF image is too large to decode");
  EXPECT_EQ(Image.KeptDecodedPixels(), 100u);
}

// A 43-byte file: a 40000 x 40000 logical screen around one pixel.
TEST(DecodeBound, LogicalScreenPassingTheBoundIsNotComposed) {
  TGIFImage Image;
  Load(Image, TGifBuilder()
                  .Header()
                  .Screen(40000, 40000, 0x80)
                  .Table({0x000000, 0xFFFFFF})
                  .Descriptor(0, 0, 1, 1)
                  .Raw(LiteralCodeStream(2, {1}))
                  .Trailer()
                  .Bytes());
  TColor Transparent = NoColor;
  EXPECT_EQ(FailureOf([&] { ComposeFrame(Image, 0, Transparent); }), "GIF image is too large to decode");
  EXPECT_EQ(Image.Frames(0)->GetBitmap()->Width(), 1) << "the frame itself is small";
}

}  // namespace
}  // namespace support
