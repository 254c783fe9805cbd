// A picture read from a file holds the file once: every frame's stored data
// is a view into one block of it, shared with the picture's copies. Whatever
// becomes of the picture it was read into, or of the stream it came from, a
// frame's data stays the file's own bytes, and the errors of its code stream
// still come where its bitmap is first needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "gif/DecodeBound.h"
#include "tests/gif/DecodeBoundScope.h"
#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tests/support/GifBuilder.h"
#include "tests/support/ScratchDirectory.h"

namespace support {
namespace {

std::vector<uint8_t> Ramp(size_t Count, int Seed) {
  std::vector<uint8_t> Indices(Count);
  for (size_t I = 0; I < Count; ++I) Indices[I] = static_cast<uint8_t>((I * 7 + Seed * 13) % 251);
  return Indices;
}

// Three frames of distinct pixels; at 1000 x 1000 the file passes 2 MB, the
// size from which its block is a mapping of its own.
struct TAnimation {
  int Width = 0;
  int Height = 0;
  TBytes File;
  std::vector<std::vector<uint8_t>> Pixels;  // each frame's indices, top row first
};

TAnimation ThreeFrames(int Width, int Height) {
  TAnimation A{Width, Height, {}, {}};
  std::vector<TTestFrame> Frames;
  for (int F = 0; F < 3; ++F) {
    TTestFrame Frame;
    Frame.Width = Width;
    Frame.Height = Height;
    Frame.Pixels = Ramp(static_cast<size_t>(Width) * Height, F);
    A.Pixels.push_back(Frame.Pixels);
    Frames.push_back(Frame);
  }
  A.File = BuildGif(Width, Height, std::vector<uint32_t>(256, 0x405060), Frames);
  return A;
}

void ExpectFramesAsMade(TGIFImage& Image, const TAnimation& A, const std::string& Why) {
  ASSERT_EQ(Image.Count(), 3) << Why;
  for (int F = 0; F < 3; ++F) {
    const TDecodedIndices Decoded = IndicesOfDIB(DecodeFrame(*Image.Frames(F)));
    EXPECT_EQ(Decoded.Width, A.Width) << Why << ", frame " << F;
    EXPECT_TRUE(Decoded.Indices == A.Pixels[static_cast<size_t>(F)]) << Why << ", frame " << F;
    TGIFFrame& Frame = *Image.Frames(F);
    Frame.NewBitmap();  // the bitmap from the item again, not one kept from before
    EXPECT_TRUE(IndicesOfDIB(Frame.GetBitmap()->SaveToBytes()).Indices == A.Pixels[static_cast<size_t>(F)])
        << Why << ", frame " << F;
  }
}

TBytes Saved(TGIFImage& Image) {
  TMemoryStream Out;
  Image.SaveToStream(Out);
  return Out.Bytes();
}

// Each frame's data is the file's bytes where the file puts them, at the
// same distance from frame 0's as in the file: one block, no copy per frame.
TEST(SharedFileBytes, EveryFrameIsTheFilesOwnBytesInOneBlock) {
  const TAnimation A = ThreeFrames(40, 30);
  TGIFImage Image;
  LoadGif(Image, A.File);
  const auto First = Image.Frames(0)->Item()->ImageData->Bytes();
  const auto At = std::search(A.File.begin(), A.File.end(), First.begin(), First.end());
  ASSERT_NE(At, A.File.end());
  const auto Offset0 = At - A.File.begin();
  for (int F = 0; F < 3; ++F) {
    const auto Bytes = Image.Frames(F)->Item()->ImageData->Bytes();
    const auto Distance = Bytes.data() - First.data();
    ASSERT_GE(Distance, 0) << F;
    ASSERT_LE(Offset0 + Distance + static_cast<ptrdiff_t>(Bytes.size()), static_cast<ptrdiff_t>(A.File.size())) << F;
    EXPECT_TRUE(std::equal(Bytes.begin(), Bytes.end(), A.File.begin() + Offset0 + Distance)) << F;
  }
}

struct TSourceCase {
  const char* Name;
  int Side;
  // Loads File into Image; the stream it used is gone when it returns.
  std::function<void(TGIFImage& Image, const TBytes& File, test::TScratchDirectory& Scratch)> Load;
};

class SharedFileBytesSource : public testing::TestWithParam<TSourceCase> {};

// Once the picture it was read into is gone, the copy saves what a copy of a
// picture still there saves, and every frame decodes as made.
TEST_P(SharedFileBytesSource, ACopyOutlivesThePictureItWasReadInto) {
  const TSourceCase& C = GetParam();
  const TAnimation A = ThreeFrames(C.Side, C.Side);
  test::TScratchDirectory Scratch;
  TGIFImage Fresh, FreshCopy;
  LoadGif(Fresh, A.File);
  FreshCopy.Assign(&Fresh);
  const TBytes Expected = Saved(FreshCopy);

  TGIFImage Copy;
  {
    auto Original = std::make_unique<TGIFImage>();
    C.Load(*Original, A.File, Scratch);
    Copy.Assign(Original.get());
  }
  ExpectFramesAsMade(Copy, A, C.Name);
  EXPECT_TRUE(Saved(Copy) == Expected) << C.Name;

  // Reading another file into the copy's source leaves a second copy alone.
  TGIFImage Second;
  {
    TGIFImage Source;
    C.Load(Source, A.File, Scratch);
    Second.Assign(&Source);
    LoadGif(Source, SimpleGif(2, 2, 1, {0, 1, 1, 0}));
  }
  ExpectFramesAsMade(Second, A, std::string(C.Name) + ", source read again");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SharedFileBytesSource,
    testing::Values(
        TSourceCase{"FromAFile", 1000,
                    [](TGIFImage& Image, const TBytes& File, test::TScratchDirectory& Scratch) {
                      const std::string Path = Scratch.Path() + "/three.gif";
                      TMemoryStream Out;
                      Out.WriteBuffer(File.data(), static_cast<int64_t>(File.size()));
                      Out.SaveToFile(Path);
                      Image.LoadFromFile(Path);
                    }},
        TSourceCase{"FromAMemoryStreamOverwrittenAfter", 64,
                    [](TGIFImage& Image, const TBytes& File, test::TScratchDirectory&) {
                      TMemoryStream Stream;
                      Stream.WriteBuffer(File.data(), static_cast<int64_t>(File.size()));
                      Stream.SetPosition(0);
                      Image.LoadFromStream(Stream);
                      std::fill_n(Stream.Memory(), Stream.Size(), uint8_t{0});
                    }},
        TSourceCase{"FromStoredDataBetweenOtherBytes", 64,
                    [](TGIFImage& Image, const TBytes& File, test::TScratchDirectory&) {
                      TMemoryStream Stream;
                      Stream.WriteBuffer("xyz", 3);
                      Stream.WriteDWord(static_cast<uint32_t>(File.size()));
                      Stream.WriteBuffer(File.data(), static_cast<int64_t>(File.size()));
                      Stream.WriteBuffer("after", 5);
                      Stream.SetPosition(3);
                      Image.ReadData(Stream);
                      EXPECT_EQ(Stream.Position(), 3 + 4 + static_cast<int64_t>(File.size()));
                    }}),
    [](const testing::TestParamInfo<TSourceCase>& Info) { return std::string(Info.param.Name); });

// A frame assigned into another picture shares its item, and with it the
// file's block, which outlives the picture it was read into.
TEST(SharedFileBytes, AFrameAssignedElsewhereKeepsItsData) {
  const TAnimation A = ThreeFrames(20, 10);
  TGIFImage Target;
  {
    TGIFImage Source;
    LoadGif(Source, A.File);
    Target.Assign(Source.Frames(2));
  }
  ASSERT_EQ(Target.Count(), 1);
  EXPECT_TRUE(IndicesOfDIB(DecodeFrame(*Target.Frames(0))).Indices == A.Pixels[2]);
}

// A frame whose code size is out of range, and one past the memory bound,
// load without a word; a copy made from them meets each frame's own error
// when it needs that bitmap, every time, after the original is gone.
TEST(SharedFileBytes, ErrorsComeWhereTheBitmapIsNeededInTheCopyToo) {
  const BoundScope Bound(100);
  TBytes BadCodeSize = LiteralCodeStream(2, {0, 1});
  BadCodeSize[0] = 10;
  const TBytes File = TGifBuilder()
                          .Header()
                          .Screen(20, 20, 0x81)
                          .Table({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})
                          .Descriptor(0, 0, 2, 1)
                          .Raw(LiteralCodeStream(2, {0, 1}))
                          .Descriptor(0, 0, 2, 1)
                          .Raw(BadCodeSize)
                          .Descriptor(0, 0, 20, 20)
                          .Raw(LiteralCodeStream(2, std::vector<uint8_t>(400, 3)))
                          .Trailer()
                          .Bytes();
  TGIFImage Copy;
  {
    TGIFImage Original;
    EXPECT_EQ(FailureOf([&] { LoadGif(Original, File); }), "");
    Copy.Assign(&Original);
  }
  ASSERT_EQ(Copy.Count(), 3);
  for (int Attempt = 0; Attempt < 2; ++Attempt) {
    EXPECT_EQ(FailureOf([&] { Copy.Frames(1)->GetBitmap(); }), "GIF code size not in range 2 to 9") << Attempt;
    EXPECT_EQ(FailureOf([&] { Copy.Frames(2)->GetBitmap(); }), "GIF image is too large to decode") << Attempt;
  }
  EXPECT_EQ(Copy.Frames(0)->GetBitmap()->Width(), 2);
}

}  // namespace
}  // namespace support
