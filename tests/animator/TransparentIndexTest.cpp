// Transparency by index, end to end: the reader keeps the frame's
// transparent index beside its colour, drawing and composition mask by that
// index, the writer writes it back, and a colour alone still keys where no
// index is known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pixels.h"
#include "animator/ComposeFrame.h"
#include "animator/FrameComposer.h"
#include "gif/GIFImg.h"
#include "gif/TransparentDrawing.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/Drawing.h"
#include "tests/support/GifBuilder.h"

using namespace animtest;
using namespace support;

namespace {

constexpr uint32_t Magenta = Rgb(255, 0, 255);

// Red, blue, blue again, green: the transparent entry's colour stands at
// another index too.
const std::vector<uint32_t> Twins = {0xFF0000, 0x0000FF, 0x0000FF, 0x00FF00};

// One 4 x 1 frame over the twins table with transparent index 1.
TBytes TwinsGif() {
  return TGifBuilder()
      .Header()
      .Screen(4, 1, 0x81)
      .Table(Twins)
      .GraphicControl(0x01, 0, 1)
      .Descriptor(0, 0, 4, 1)
      .Raw(LiteralCodeStream(2, {0, 1, 2, 3}))
      .Trailer()
      .Bytes();
}

// A 4-colour table with transparent index 4, and a code size of 3 that lets
// pixels take that index: what optimisers write.
TBytes IndexPastTheTableGif() {
  return TGifBuilder()
      .Header()
      .Screen(4, 1, 0x81)
      .Table(Twins)
      .GraphicControl(0x01, 0, 4)
      .Descriptor(0, 0, 4, 1)
      .Raw(LiteralCodeStream(3, {0, 4, 3, 4}))
      .Trailer()
      .Bytes();
}

// Frame Index drawn with its own DrawFrame over magenta.
std::vector<uint32_t> DrawnOverMagenta(TGIFFrame& Frame) {
  TBitmap Target;
  Target.SetSize(Frame.Width(), Frame.Height());
  Target.Canvas().Brush().SetColor(static_cast<TColor>(0xFF00FF));
  Target.Canvas().FillRect(Rect(0, 0, Target.Width(), Target.Height()));
  Frame.DrawFrame(Target.Canvas(), Rect(0, 0, Target.Width(), Target.Height()), true);
  return BitmapPixels(Target);
}

// White (uncovered) pixels of a monochrome mask, rows top first.
std::vector<bool> MaskBits(TBitmap& Mask) {
  TBitmapView View;
  std::vector<bool> Bits;
  if (!GetBitmapView(Mask.Handle(), View) || View.BitsPixel != 1) return Bits;
  for (int Y = 0; Y < View.Height; ++Y)
    for (int X = 0; X < View.Width; ++X) Bits.push_back(((View.Row(Y)[X / 8] >> (7 - X % 8)) & 1) != 0);
  return Bits;
}

TBytes Saved(TGIFImage& Image) {
  TMemoryStream Stream;
  Image.SaveToStream(Stream);
  return Stream.Bytes();
}

// The graphic control extension's packed byte and index of the first frame of a saved stream.
std::pair<int, int> SavedControl(const TBytes& Bytes) {
  for (size_t I = 0; I + 6 < Bytes.size(); ++I)
    if (Bytes[I] == 0x21 && Bytes[I + 1] == 0xF9 && Bytes[I + 2] == 4) return {Bytes[I + 3], Bytes[I + 6]};
  return {-1, -1};
}

TEST(TransparentIndex, ReaderKeepsTheIndexBesideTheColour) {
  auto Twin = MakeImage(TwinsGif());
  EXPECT_EQ(Twin->Frames(0)->TransparentIndex(), 1);
  EXPECT_EQ(Twin->Frames(0)->TransparentColor, static_cast<TColor>(0xFF0000));  // blue as 0x00BBGGRR

  auto Past = MakeImage(IndexPastTheTableGif());
  TGIFFrame& Frame = *Past->Frames(0);
  EXPECT_EQ(Frame.TransparentIndex(), 4);
  EXPECT_EQ(Frame.TransparentColor, NoColor) << "no entry gives the index a colour";
  EXPECT_TRUE(Frame.HasTransparency());
  EXPECT_TRUE(Past->Transparent());
  EXPECT_EQ(IndicesOfDIB(DecodeFrame(Frame)).Indices, (std::vector<uint8_t>{0, 4, 3, 4}))
      << "indices are kept as wide as the frame's bitmap holds them";

  // A cleared flag after a set one leaves no index.
  auto Cleared = MakeImage(TGifBuilder()
                               .Header()
                               .Screen(1, 1, 0x81)
                               .Table(Twins)
                               .GraphicControl(0x01, 0, 1)
                               .GraphicControl(0x00, 0, 1)
                               .Descriptor(0, 0, 1, 1)
                               .Raw(LiteralCodeStream(2, {1}))
                               .Trailer()
                               .Bytes());
  EXPECT_EQ(Cleared->Frames(0)->TransparentIndex(), -1);
  EXPECT_FALSE(Cleared->Frames(0)->HasTransparency());
}

TEST(TransparentIndex, DrawingLeavesOutTheIndexNotItsColour) {
  auto Twin = MakeImage(TwinsGif());
  EXPECT_EQ(DrawnOverMagenta(*Twin->Frames(0)),
            (std::vector<uint32_t>{0xFF0000, Magenta, 0x0000FF, 0x00FF00}));
  auto Past = MakeImage(IndexPastTheTableGif());
  EXPECT_EQ(DrawnOverMagenta(*Past->Frames(0)), (std::vector<uint32_t>{0xFF0000, Magenta, 0x00FF00, Magenta}));
}

// Once the colour is changed the index no longer stands: the colour keys,
// every pixel of it.
TEST(TransparentIndex, ChangedColourDecidesAlone) {
  auto Twin = MakeImage(TwinsGif());
  TGIFFrame& Frame = *Twin->Frames(0);
  Frame.TransparentColor = static_cast<TColor>(0x00FF00);
  EXPECT_EQ(Frame.TransparentIndex(), -1);
  EXPECT_EQ(DrawnOverMagenta(Frame), (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0x0000FF, Magenta}));
  Frame.TransparentColor = static_cast<TColor>(0xFF0000);
  EXPECT_EQ(Frame.TransparentIndex(), 1) << "its own colour again: the index it came with stands";
}

// A bitmap assigned from elsewhere has only a colour: that colour keys.
TEST(TransparentIndex, ColourKeyedWhereOnlyAColourIsKnown) {
  TBitmap Source;
  Source.SetSize(3, 1);
  for (int X = 0; X < 3; ++X)
    SetPixel(Source.Canvas().Handle(), X, 0, std::vector<COLORREF>{0x0000FF, 0x00FF00, 0x0000FF}[X]);
  TGIFImage Image;
  Image.Assign(&Source);
  TGIFFrame& Frame = *Image.Frames(0);
  Frame.TransparentColor = static_cast<TColor>(0x0000FF);
  EXPECT_EQ(Frame.TransparentIndex(), -1);
  EXPECT_EQ(DrawnOverMagenta(Frame), (std::vector<uint32_t>{Magenta, 0x00FF00, Magenta}));
  TFrameComposer Composer;
  TColor Transparent = NoColor;
  Composer.Compose(Image, 0, 1, Transparent);
  ASSERT_NE(Composer.Uncovered(), nullptr);
  EXPECT_EQ(MaskBits(*Composer.Uncovered()), (std::vector<bool>{true, false, true}));
}

// The composed screen's mask shows exactly the pixels no frame covered: an
// opaque pixel of the key colour stays covered.
TEST(TransparentIndex, CompositionKeepsTheUncoveredPixels) {
  for (const auto& [Name, Gif, Open] :
       {std::tuple{"twins", TwinsGif(), std::vector<bool>{false, true, false, false}},
        std::tuple{"index past the table", IndexPastTheTableGif(), std::vector<bool>{false, true, false, true}}}) {
    auto Image = MakeImage(Gif);
    TFrameComposer Composer;
    TColor Transparent = NoColor;
    Composer.Compose(*Image, 0, 1, Transparent);
    ASSERT_NE(Composer.Uncovered(), nullptr) << Name;
    EXPECT_EQ(MaskBits(*Composer.Uncovered()), Open) << Name;
  }
}

// Load and save keep the index the file has, also where its colour stands
// earlier in the table, and past the end of the table; a changed colour
// writes the first entry of that colour.
TEST(TransparentIndex, WriterKeepsTheIndexWhileItsColourMatches) {
  auto Twin = MakeImage(TwinsGif());
  EXPECT_EQ(SavedControl(Saved(*Twin)), (std::pair<int, int>{0x01, 1}));
  auto Past = MakeImage(IndexPastTheTableGif());
  EXPECT_EQ(SavedControl(Saved(*Past)), (std::pair<int, int>{0x01, 4}));
  auto Reloaded = MakeImage(Saved(*Past));
  EXPECT_EQ(Reloaded->Frames(0)->TransparentIndex(), 4);

  Twin->Frames(0)->TransparentColor = static_cast<TColor>(0x00FF00);
  EXPECT_EQ(SavedControl(Saved(*Twin)), (std::pair<int, int>{0x01, 3}));
}

}  // namespace
