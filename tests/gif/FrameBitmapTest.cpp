// Frame bitmaps: decoding on first use, and drawing frames and images.
#include <gtest/gtest.h>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tests/support/GifBuilder.h"

using namespace support;

namespace {

// Differs from the four table colours, so a pixel that still has it was not painted.
constexpr TColor Paper = 0xC0FFEE;

// A 32-bit canvas of W x H filled with Paper.
struct TPaper {
  TBitmap Bitmap;
  TPaper(int W, int H) {
    Bitmap.SetSize(W, H);
    Bitmap.Canvas().Brush().SetColor(Paper);
    Bitmap.Canvas().FillRect(TRect{0, 0, W, H});
  }
  TColor At(int X, int Y) { return Bitmap.Canvas().Pixels(X, Y); }
};

// Two frames of 2 x 1 over a red, green, blue, white table: frame 0 shows
// red and green without transparency, frame 1 blue and white with white
// (index 3) transparent.
TBytes TwoFrameGif() {
  // 0x81 announces a global table of four entries. The graphic control applies to the descriptor
  // that follows it, so it has to come between the two frames; its flag 0x01 turns transparency on
  // for index 3.
  return TGifBuilder()
      .Header()
      .Screen(2, 1, 0x81)
      .Table({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})
      .Descriptor(0, 0, 2, 1)
      .Raw(LiteralCodeStream(2, {0, 1}))
      .GraphicControl(0x01, 0, 3)
      .Descriptor(0, 0, 2, 1)
      .Raw(LiteralCodeStream(2, {2, 3}))
      .Trailer()
      .Bytes();
}

// TColor keeps blue in the high byte and red in the low one, the reverse of the table above: red
// is 0xFF0000 there and 0x0000FF here.
constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF;

}  // namespace

TEST(FrameBitmap, DecodesOnceAndKeepsTheBitmap) {
  TGIFImage Image;
  Load(Image, TwoFrameGif(), false);
  int Decodes = 0;
  // Each decode reports stBegin once, so counting that stage counts decodes.
  Image.SetOnProgress([&](TObject*, TCodecStage Stage, uint8_t, bool, const TRect&, const std::string&) {
    if (Stage == stBegin) ++Decodes;
  });
  TGIFFrame& Frame = *Image.Frames(1);
  EXPECT_EQ(Frame.Bitmap(), nullptr);
  TBitmap* First = Frame.GetBitmap();
  TBitmap* Second = Frame.GetBitmap();
  EXPECT_EQ(First, Second);
  EXPECT_EQ(Decodes, 1);
  EXPECT_EQ(First->Width(), 2);
  EXPECT_EQ(First->BitsPerPixel(), 4);  // a 4-colour table decodes to a 4-bit DIB
  EXPECT_EQ(Frame.Width(), 2);
  EXPECT_EQ(Frame.Height(), 1);
  // Asked again after Width and Height, to show that reading the size does not start another
  // decode.
  EXPECT_EQ(Decodes, 1);
}

// Laying a picture out (sizes, a copy's screen size) decodes nothing, so
// start-up costs the first frame whatever the frame count.
TEST(FrameBitmap, SizesComeFromTheDescriptorsWithoutDecoding) {
  TGIFImage Image;
  Load(Image, TwoFrameGif(), false);
  int Decodes = 0;
  const auto Count = [&](TObject*, TCodecStage Stage, uint8_t, bool, const TRect&, const std::string&) {
    if (Stage == stBegin) ++Decodes;
  };
  Image.SetOnProgress(Count);
  for (int I = 0; I < Image.Count(); ++I) {
    EXPECT_EQ(Image.Frames(I)->Width(), 2);
    EXPECT_EQ(Image.Frames(I)->Height(), 1);
  }
  TGIFImage Copy;
  Copy.SetOnProgress(Count);
  Copy.Assign(&Image);
  // Assigning a single frame that has not been decoded must not decode it either, on the source or
  // on the copy.
  Copy.Frames(1)->Assign(Image.Frames(0));
  EXPECT_EQ(Copy.ScreenWidth(), 2);
  EXPECT_EQ(Decodes, 0);
  // Both counts are unsigned and small, so a sum of zero means neither image keeps decoded pixels.
  EXPECT_EQ(Image.KeptDecodedPixels() + Copy.KeptDecodedPixels(), 0u);
}

TEST(FrameBitmap, FrameWithoutDataHasNoSizeAndAnEmptyBitmap) {
  // A frame with no image behind it. GetBitmap still returns an object, so callers need to test
  // Empty and not just null.
  TGIFFrame Frame(nullptr);
  EXPECT_EQ(Frame.Width(), 0);
  EXPECT_EQ(Frame.Height(), 0);
  TBitmap* Bitmap = Frame.GetBitmap();
  ASSERT_NE(Bitmap, nullptr);
  EXPECT_TRUE(Bitmap->Empty());
}

// A failed load leaves the frames read so far and FrameIndex -1.
TEST(FrameBitmap, ImageLeftWithoutCurrentFrame) {
  TBytes Bytes = TwoFrameGif();
  // The last byte comes after both frames, so they are complete when the load fails and Count is
  // 2.
  Bytes.back() = 0x55;  // garbage where the trailer was
  TGIFImage Image;
  EXPECT_THROW(Load(Image, Bytes), EInvalidGraphicOperation);
  ASSERT_EQ(Image.Count(), 2);
  ASSERT_EQ(Image.FrameIndex(), -1);
  EXPECT_EQ(Image.Width(), 0);
  EXPECT_EQ(Image.Height(), 0);
  EXPECT_FALSE(Image.Empty());
  TPaper Canvas(2, 1);
  // Without a current frame Draw paints nothing and raises nothing, so the paper shows.
  Image.Draw(Canvas.Bitmap.Canvas(), TRect{0, 0, 2, 1});
  EXPECT_EQ(Canvas.At(0, 0), Paper);
  // GetBitmap falls back to frame 0 when FrameIndex is -1, although Width and Height report 0 in
  // that state.
  TBitmap* Bitmap = Image.GetBitmap();
  EXPECT_EQ(Bitmap, Image.Frames(0)->Bitmap());
  EXPECT_EQ(Bitmap->Width(), 2);
}

TEST(FrameBitmap, TransparentFlagDecidesWhetherTheColourIsLeftOut) {
  TGIFImage Image;
  Load(Image, TwoFrameGif());
  TGIFFrame& Frame = *Image.Frames(1);
  ASSERT_EQ(Frame.TransparentColor, White);
  TPaper Opaque(2, 1);
  Frame.DrawFrame(Opaque.Bitmap.Canvas(), TRect{0, 0, 2, 1}, false);
  EXPECT_EQ(Opaque.At(0, 0), Blue);
  EXPECT_EQ(Opaque.At(1, 0), White);
  TPaper Masked(2, 1);
  Frame.DrawFrame(Masked.Bitmap.Canvas(), TRect{0, 0, 2, 1}, true);
  EXPECT_EQ(Masked.At(0, 0), Blue);
  EXPECT_EQ(Masked.At(1, 0), Paper);
}

TEST(FrameBitmap, DrawStretchesToTheRectangle) {
  TGIFImage Image;
  Load(Image, TwoFrameGif());
  TPaper Canvas(6, 3);
  // The right and bottom edges are exclusive, so the 2 x 1 picture covers 4 x 2 pixels: columns 1
  // and 2 are red, 3 and 4 green, and column 5 lies outside.
  Image.Draw(Canvas.Bitmap.Canvas(), TRect{1, 1, 5, 3});
  EXPECT_EQ(Canvas.At(0, 0), Paper);
  EXPECT_EQ(Canvas.At(1, 1), Red);
  EXPECT_EQ(Canvas.At(2, 2), Red);
  EXPECT_EQ(Canvas.At(3, 1), Green);
  EXPECT_EQ(Canvas.At(4, 2), Green);
  EXPECT_EQ(Canvas.At(5, 1), Paper);
}

// The image is transparent because frame 1 is; frame 0 has no transparent
// colour of its own and is drawn whole.
TEST(FrameBitmap, ImageDrawsOnlyATransparentCurrentFrameMasked) {
  TGIFImage Image;
  Load(Image, TwoFrameGif());
  EXPECT_TRUE(Image.Transparent());
  TPaper First(2, 1);
  Image.Draw(First.Bitmap.Canvas(), TRect{0, 0, 2, 1});
  EXPECT_EQ(First.At(0, 0), Red);
  EXPECT_EQ(First.At(1, 0), Green);
  // Image.Draw masks by the current frame's own transparency, so the same call now leaves out the
  // white pixel.
  Image.SetFrameIndex(1);
  TPaper Second(2, 1);
  Image.Draw(Second.Bitmap.Canvas(), TRect{0, 0, 2, 1});
  EXPECT_EQ(Second.At(0, 0), Blue);
  EXPECT_EQ(Second.At(1, 0), Paper);
}

TEST(FrameBitmap, GetBitmapOfAnImageWithoutFramesMakesOneEmptyFrame) {
  TGIFImage Image;
  int Changes = 0;
  // Asking for the bitmap adds a frame, which changes the image, so exactly one notification is
  // expected.
  Image.SetOnChange([&](TObject*) { ++Changes; });
  TBitmap* Bitmap = Image.GetBitmap();
  ASSERT_EQ(Image.Count(), 1);
  EXPECT_EQ(Bitmap, Image.Frames(0)->Bitmap());
  EXPECT_TRUE(Bitmap->Empty());
  EXPECT_EQ(Image.Version(), gv87a);
  EXPECT_EQ(Image.FrameIndex(), 0);
  EXPECT_EQ(Changes, 1);
}

TEST(FrameBitmap, PaletteComesFromTheCurrentFrame) {
  TGIFImage Empty;
  EXPECT_EQ(Empty.Palette(), nullptr);
  TGIFImage Image;
  Load(Image, TwoFrameGif());
  EXPECT_NE(Image.Palette(), nullptr);
  // The same handle, not an equal copy: the image hands out the palette of its current frame's
  // bitmap.
  EXPECT_EQ(Image.Palette(), Image.Frames(0)->Bitmap()->Palette());
}

TEST(FrameBitmap, FailedDecodeLeavesAnEmptyBitmapAndTriesAgain) {
  TGIFImage Image;
  Load(Image, TwoFrameGif(), false);
  TGIFItem& Item = *Image.Frames(1)->Item();
  // Copies the item's current data and replaces its first byte, the code size. The later call
  // starts from the altered data, so writing 2 there restores the original bytes. The new
  // TImageData takes over the stream.
  auto StoredWithCodeSize = [&](uint8_t CodeSize) {
    auto Stream = std::make_unique<TMemoryStream>();
    const TBytes Stored = StoredBytes(Item);
    Stream->WriteBuffer(Stored.data(), static_cast<int64_t>(Stored.size()));
    Stream->Memory()[0] = CodeSize;
    return std::make_unique<TImageData>(std::move(Stream));
  };
  Item.ImageData = StoredWithCodeSize(10);
  EXPECT_THROW(Image.Frames(1)->GetBitmap(), EInvalidGraphicOperation);
  // After a failure the bitmap exists but is empty, so a non-null Bitmap() does not prove that the
  // frame was decoded.
  ASSERT_NE(Image.Frames(1)->Bitmap(), nullptr);
  EXPECT_TRUE(Image.Frames(1)->Bitmap()->Empty());
  EXPECT_EQ(Image.Frames(1)->Width(), 2) << "the descriptor's size, the decode is not tried for it";
  EXPECT_THROW(Image.Frames(1)->GetBitmap(), EInvalidGraphicOperation);
  Item.ImageData = StoredWithCodeSize(2);
  // Replacing the item's data is enough: an empty bitmap does not count as a finished decode, so
  // the next call tries again with the new data.
  EXPECT_EQ(Image.Frames(1)->GetBitmap()->Width(), 2);
}

TEST(FrameBitmap, CancellingFromTheProgressHandlerIsSilent) {
  TGIFImage Image;
  Load(Image, TwoFrameGif(), false);
  Image.SetOnProgress([](TObject*, TCodecStage Stage, uint8_t, bool, const TRect&, const std::string&) {
    // Abort raises the silent exception, which GetBitmap absorbs: the caller gets an empty bitmap
    // and no error.
    if (Stage == stBegin) Abort();
  });
  TBitmap* Bitmap = Image.Frames(0)->GetBitmap();
  EXPECT_TRUE(Bitmap->Empty());
  // The handler has to go first, or it would cancel the second attempt as well.
  Image.SetOnProgress(nullptr);
  EXPECT_FALSE(Image.Frames(0)->GetBitmap()->Empty());
}

// Data without pixels decodes (so its errors still show) to an empty bitmap.
TEST(FrameBitmap, FrameOfWidthZeroKeepsAnEmptyBitmap) {
  TGIFImage Image;
  Load(Image, TGifBuilder()
                  .Header()
                  .Screen(2, 2, 0x80)
                  .Table({0x000000, 0xFFFFFF})
                  .Descriptor(0, 0, 0, 2)
                  .Raw(LiteralCodeStream(2, {1, 1}))
                  .Trailer()
                  .Bytes());
  TGIFFrame& Frame = *Image.Frames(0);
  // The bitmap is already there after Load, without a GetBitmap call, so the frame was decoded
  // although it has no pixels.
  ASSERT_NE(Frame.Bitmap(), nullptr);
  EXPECT_TRUE(Frame.Bitmap()->Empty());
  EXPECT_EQ(Frame.Width(), 0);
  EXPECT_FALSE(Image.Empty());
}
