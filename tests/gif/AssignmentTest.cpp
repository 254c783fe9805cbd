// Assignment between images, frames and other graphics, and the frame's
// upkeep of its comment and graphic control extension.
#include <gtest/gtest.h>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Icon.h"
#include "platform/classes/Metafile.h"
#include "platform/classes/Picture.h"
#include "platform/gdi/Palettes.h"
#include "tests/support/GifBuilder.h"

using namespace support;

namespace {

// Three frames over a four-colour global table; frame 1 has a local table
// and frame 2 a transparent colour (index 3, white).
TBytes ThreeFrameGif() {
  // The frames reach different corners: frame 1 ends at (3, 3) and frame 2 at (4, 3), which is
  // exactly the 4 x 3 screen. In the flags, 0x81 announces a global table of 2^(1+1) = 4 colours
  // and 0x80 a local one of 2^(0+1) = 2. The graphic control flags 0x04 hold disposal method 1 in
  // bits 2 to 4, and 0x01 is the transparency bit. Frame 0 has no graphic control, so tests use it
  // as the frame with nothing set.
  return TGifBuilder()
      .Header()
      .Screen(4, 3, 0x81, 1)
      .Table({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})
      .Descriptor(0, 0, 2, 1)
      .Raw(LiteralCodeStream(2, {0, 1}))
      .GraphicControl(0x04, 25, 0)
      .Descriptor(1, 1, 2, 2, 0x80)
      .Table({0x101010, 0x202020})
      .Raw(LiteralCodeStream(2, {1, 0, 0, 1}))
      .GraphicControl(0x01, 0, 3)
      .Descriptor(2, 2, 2, 1)
      .Raw(LiteralCodeStream(2, {2, 3}))
      .Trailer()
      .Bytes();
}

}  // namespace

TEST(Assignment, ImageToItselfChangesNothing) {
  TGIFImage Image;
  Load(Image, ThreeFrameGif());
  // The addresses are kept because equal contents would not be enough: a self-assignment that
  // rebuilt the data or the frames would leave callers with dangling pointers.
  TGIFData* Data = Image.Data();
  TGIFFrame* First = Image.Frames(0);
  Image.Assign(&Image);
  EXPECT_EQ(Image.Data(), Data);
  EXPECT_EQ(Image.Frames(0), First);
  EXPECT_EQ(Image.Count(), 3);
}

TEST(Assignment, FrameToItselfStillRecomputesTheScreen) {
  TGIFImage Image;
  Load(Image, ThreeFrameGif());
  // A deliberately wrong width, so that the recomputation shows. The new size is the furthest edge
  // of the frames: frame 2 gives 2 + 2 = 4 across and 2 + 1 = 3 down.
  Image.SetScreenWidth(99);
  TGIFItem* Item = Image.Frames(1)->Item();
  Image.Frames(1)->Assign(Image.Frames(1));
  EXPECT_EQ(Image.Frames(1)->Item(), Item);
  EXPECT_EQ(Image.ScreenWidth(), 4);
  EXPECT_EQ(Image.ScreenHeight(), 3);
}

TEST(Assignment, ImageCopiesShareDataAndItems) {
  // Held by pointer so that the source can be destroyed halfway through the test.
  auto Source = std::make_unique<TGIFImage>();
  Load(*Source, ThreeFrameGif());
  Source->SetFrameIndex(2);
  TGIFImage Copy;
  int Changes = 0;
  Copy.SetOnChange([&](TObject*) { ++Changes; });
  Copy.Assign(Source.get());
  // One notification for the whole assignment, not one for each of the three frames copied.
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Copy.Count(), 3);
  EXPECT_EQ(Copy.ScreenWidth(), Source->ScreenWidth());
  EXPECT_EQ(Copy.ScreenHeight(), Source->ScreenHeight());
  EXPECT_EQ(Copy.FrameIndex(), 2);
  EXPECT_EQ(Copy.Version(), gv89a);
  EXPECT_EQ(Copy.BackgroundColor(), Source->BackgroundColor());
  EXPECT_EQ(Copy.Data(), Source->Data());
  // One reference from each image. The copy shares the object and does not duplicate it, and the
  // same holds for each frame's item below.
  EXPECT_EQ(Copy.Data()->RefCount(), 2);
  for (int I = 0; I < 3; ++I) {
    EXPECT_EQ(Copy.Frames(I)->Item(), Source->Frames(I)->Item());
    EXPECT_EQ(Copy.Frames(I)->Item()->RefCount(), 2);
    EXPECT_EQ(Copy.Frames(I)->LocalColors, Source->Frames(I)->LocalColors);
    EXPECT_EQ(Copy.Frames(I)->AnimateInterval, Source->Frames(I)->AnimateInterval);
  }
  EXPECT_EQ(Copy.Frames(1)->DisposalMethod, dmLeave);
  // With the source gone the counts fall to 1, and the copy must still decode from the shared
  // item. A copy that held a bare pointer would fail here.
  Source.reset();
  EXPECT_EQ(Copy.Data()->RefCount(), 1);
  EXPECT_EQ(Copy.Frames(2)->Item()->RefCount(), 1);
  EXPECT_EQ(Copy.Frames(2)->GetBitmap()->Width(), 2);
  EXPECT_EQ(Copy.Frames(2)->TransparentColor, 0xFFFFFF);
}

TEST(Assignment, LocalColoursOfCopiedFrames) {
  TGIFImage Source;
  Load(Source, ThreeFrameGif());
  ASSERT_FALSE(Source.Frames(0)->LocalColors);
  TGIFImage Other;
  Load(Other, ThreeFrameGif());
  Other.Frames(1)->Assign(Source.Frames(0));
  EXPECT_TRUE(Other.Frames(1)->LocalColors);  // another image's global table travels as a local one
  // Within one image both frames use the same global table, so nothing has to travel and the flag
  // stays false. The origin is copied as well: frame 2 moves from x = 2 to 0.
  Source.Frames(2)->Assign(Source.Frames(0));
  EXPECT_FALSE(Source.Frames(2)->LocalColors);
  EXPECT_EQ(Source.Frames(2)->Item(), Source.Frames(0)->Item());
  EXPECT_EQ(Source.Frames(2)->Origin.X, 0);
}

TEST(Assignment, FrameCopiesTheBitmapAndTheComment) {
  TGIFImage Source;
  Load(Source, ThreeFrameGif());
  Source.Frames(0)->Comment().Add("hello");
  TGIFImage Target;
  Load(Target, ThreeFrameGif(), false);
  Target.Frames(1)->Assign(Source.Frames(0));  // frame 0 of Source is decoded, so its bitmap is copied
  // Bitmap() returns what the frame holds at the moment, possibly null, while GetBitmap() decodes
  // when needed. The checks on decoding state in this test therefore have to use Bitmap().
  ASSERT_NE(Target.Frames(1)->Bitmap(), nullptr);
  // Unlike the item, the decoded bitmap is not shared: drawing on one frame must not change the
  // other.
  EXPECT_NE(Target.Frames(1)->Bitmap(), Source.Frames(0)->Bitmap());
  EXPECT_EQ(Target.Frames(1)->Bitmap()->Width(), 2);
  ASSERT_NE(Target.Frames(1)->FindComment(false), nullptr);
  EXPECT_EQ(Target.Frames(1)->FindComment(false)->Strings(0), "hello");
  // A source without a bitmap leaves the copy to decode from the shared item
  // when it is drawn; the screen size update reads the descriptor's size.
  Target.Frames(2)->Assign(Source.Frames(1));
  EXPECT_EQ(Target.Frames(2)->Bitmap(), nullptr);
  EXPECT_EQ(Target.Frames(2)->Width(), Source.Frames(1)->Item()->Width);
  EXPECT_EQ(Target.Frames(2)->GetBitmap()->Width(), Source.Frames(1)->Item()->Width);
}

TEST(Assignment, ImageFromAFrameTakesItsOwnersTables) {
  TGIFImage Source;
  Load(Source, ThreeFrameGif());
  TGIFImage Image;
  Image.Assign(Source.Frames(2));
  ASSERT_EQ(Image.Count(), 1);
  // The version starts again at 87a even though the source file needed 89a; UpdateExtensions
  // raises it when a frame has extensions to write.
  EXPECT_EQ(Image.Version(), gv87a);
  EXPECT_EQ(Image.FrameIndex(), 0);
  EXPECT_EQ(Image.Data()->ColorMap.Count, 4);
  // The colour table is copied into data of the image's own, while the item is shared with the
  // source frame.
  EXPECT_NE(Image.Data(), Source.Data());
  EXPECT_EQ(Image.Frames(0)->Item(), Source.Frames(2)->Item());
  EXPECT_TRUE(Image.Frames(0)->LocalColors);
}

// The source frame belongs to the image being replaced: it must survive
// long enough to be copied.
TEST(Assignment, ImageFromOneOfItsOwnFrames) {
  TGIFImage Image;
  Load(Image, ThreeFrameGif());
  Image.Assign(Image.Frames(1));
  ASSERT_EQ(Image.Count(), 1);
  // Origin 1 and height 2 identify the old frame 1; the old frame 0 has origin 0 and height 1.
  EXPECT_EQ(Image.Frames(0)->Origin.X, 1);
  EXPECT_EQ(Image.Frames(0)->GetBitmap()->Height(), 2);
}

TEST(Assignment, CurrentFrameGoesToABitmapAlone) {
  TGIFImage Image;
  Load(Image, ThreeFrameGif());
  // Frame 2 lies at (2, 2) on the 4 x 3 screen, yet the bitmap is to be 2 x 1: the frame's own
  // pixels, without the screen around it.
  Image.SetFrameIndex(2);
  TBitmap Bitmap;
  Bitmap.Assign(&Image);
  ASSERT_EQ(Bitmap.Width(), 2);
  ASSERT_EQ(Bitmap.Height(), 1);
  // The table lists colours with red in the high byte, while a colour value has red in the low
  // byte, so 0x0000FF in the table reads back as 0xFF0000.
  EXPECT_EQ(Bitmap.Canvas().Pixels(0, 0), 0xFF0000);  // blue, as a colour value
  EXPECT_EQ(Bitmap.Canvas().Pixels(1, 0), 0xFFFFFF);
}

TEST(Assignment, EmptyImageGivesAnEmptyBitmap) {
  TGIFImage Image;
  TBitmap Bitmap;
  // Given a size first, so that an empty result proves the bitmap was cleared and not merely left
  // alone.
  Bitmap.SetSize(3, 3);
  Bitmap.Assign(&Image);
  EXPECT_TRUE(Bitmap.Empty());
}

TEST(Assignment, BitmapBecomesOneFrame) {
  TBitmap Bitmap;
  Bitmap.SetSize(3, 2);
  Bitmap.Canvas().SetPixels(0, 0, 0x0000FF);
  TGIFImage Image;
  int Changes = 0;
  Image.SetOnChange([&](TObject*) { ++Changes; });
  Image.Assign(&Bitmap);
  EXPECT_EQ(Changes, 1);
  ASSERT_EQ(Image.Count(), 1);
  EXPECT_EQ(Image.Version(), gv87a);
  EXPECT_EQ(Image.Frames(0)->TransparentColor, NoColor);
  // Nothing is encoded yet: until then the frame's pixels exist in its bitmap alone.
  EXPECT_EQ(Image.Frames(0)->Item()->ImageData, nullptr);
  EXPECT_EQ(Image.Width(), 3);
  EXPECT_EQ(Image.ScreenWidth(), 3);
  EXPECT_EQ(Image.Frames(0)->GetBitmap()->Canvas().Pixels(0, 0), 0x0000FF);
}

TEST(Assignment, EmptyBitmapGivesOneFrameWithoutPixels) {
  TBitmap Bitmap;
  TGIFImage Image;
  Image.Assign(&Bitmap);
  // A frame is added even for an empty bitmap, so Count() is 1 while Empty() is true. Code that
  // needs pixels cannot rely on the count.
  ASSERT_EQ(Image.Count(), 1);
  EXPECT_EQ(Image.Version(), gv87a);
  EXPECT_EQ(Image.Frames(0)->Bitmap(), nullptr);
  EXPECT_TRUE(Image.Empty());
}

// The bitmap cannot take a metafile, so the metafile is drawn on magenta,
// which becomes transparent.
TEST(Assignment, MetafileIsDrawnOnMagentaThatTurnsTransparent) {
  TMetafile Metafile;
  Metafile.SetWidth(3);
  Metafile.SetHeight(2);
  // Fills column 0 alone, leaving columns 1 and 2 to show the magenta ground.
  Metafile.AddFillRect(TRect{0, 0, 1, 2}, 0x00FF00);
  TGIFImage Image;
  Image.AddFrame(&Metafile);
  TGIFFrame& Frame = *Image.Frames(0);
  TBitmap& Bitmap = *Frame.GetBitmap();
  ASSERT_EQ(Bitmap.Width(), 3);
  ASSERT_EQ(Bitmap.Height(), 2);
  EXPECT_EQ(Bitmap.Canvas().Pixels(0, 1), 0x00FF00);
  EXPECT_EQ(Bitmap.Canvas().Pixels(2, 1), 0xFF00FF);
  // The transparent colour has to be one the bitmap can really hold, hence the comparison with the
  // nearest colour on its canvas. The second check states that magenta comes through exactly here.
  EXPECT_EQ(Frame.TransparentColor,
            static_cast<TColor>(GetNearestColor(Bitmap.Canvas().Handle(), 0xFF00FF)));
  EXPECT_EQ(Frame.TransparentColor, 0xFF00FF);
}

TEST(Assignment, UnsupportedSourceFailsAndChangesNothing) {
  TGIFImage Image;
  Load(Image, ThreeFrameGif());
  TStringList Strings;
  try {
    Image.Assign(&Strings);
    // Reached when nothing was thrown. FAIL returns from the test, so the checks below do not run
    // in that case.
    FAIL();
  } catch (const Exception& Error) {
    EXPECT_EQ(Error.Message(), "Cannot assign a TStringList to a TGIFImage");
  }
  EXPECT_EQ(Image.Count(), 3);
}

TEST(Assignment, NullEmptiesTheImageAndTheFrame) {
  TGIFImage Image;
  Load(Image, ThreeFrameGif());
  // On a frame, null drops the pixels and the encoded data but leaves the frame in its image; on
  // the image, further down, it removes the frames themselves.
  Image.Frames(0)->Assign(nullptr);
  EXPECT_EQ(Image.Frames(0)->Bitmap(), nullptr);
  EXPECT_EQ(Image.Frames(0)->Item()->ImageData, nullptr);
  int Changes = 0;
  // Attached after the frame was emptied, so the count covers the image's assignment alone.
  Image.SetOnChange([&](TObject*) { ++Changes; });
  Image.Assign(nullptr);
  EXPECT_EQ(Image.Count(), 0);
  EXPECT_EQ(Changes, 1);
}

TEST(Assignment, FrameFromAnImageTakesItsCurrentFrame) {
  TGIFImage Source;
  Load(Source, ThreeFrameGif());
  Source.SetFrameIndex(1);
  // A frame without an owning image, which must still be able to take an item.
  TGIFFrame Frame(nullptr);
  Frame.Assign(&Source);
  EXPECT_EQ(Frame.Item(), Source.Frames(1)->Item());
  // With no current frame, the first one is taken.
  Source.SetFrameIndex(-1);
  Frame.Assign(&Source);
  EXPECT_EQ(Frame.Item(), Source.Frames(0)->Item());
  TGIFImage Empty;
  Frame.Assign(&Empty);
  // The frame held an item of Source until now, so null data shows that an empty image empties it.
  EXPECT_EQ(Frame.Item()->ImageData, nullptr);
}

struct TUpkeepCase {
  const char* Name;
  // In milliseconds. Dividing by ten loses the remainder: 105 is written as a delay of 10.
  uint16_t Interval;
  TColor Transparent;
  uint8_t Disposal;
  bool Adds;              // a graphic control extension is made
  uint16_t Delay;         // hundredths written
  // Bit 0 marks transparency and bits 2 to 4 hold the disposal method, so method 3 is written as 3
  // << 2 = 0x0C.
  uint8_t PackedFields;   // as written
};

class UpkeepCases : public ::testing::TestWithParam<TUpkeepCase> {};

TEST_P(UpkeepCases, GraphicControlFollowsTheProperties) {
  const TUpkeepCase& Case = GetParam();
  TGIFImage Image;
  Load(Image, ThreeFrameGif());
  // Set back to 87a, as the loaded file is 89a and a rise caused by UpdateExtensions could not be
  // seen otherwise.
  Image.SetVersion(gv87a);
  TGIFFrame& Frame = *Image.Frames(0);
  // Starts from no extensions at all, so a graphic control found later was made by
  // UpdateExtensions from the three properties.
  Frame.SetExtensions(nullptr);
  Frame.AnimateInterval = Case.Interval;
  Frame.TransparentColor = Case.Transparent;
  Frame.DisposalMethod = static_cast<TDisposalMethod>(Case.Disposal);
  Frame.UpdateExtensions();
  const TExtension* Control = FindExtension(Frame.Extensions(), ekGraphicControl);
  // A transparent colour missing from the table still makes the extension; it is the flag in it
  // that stays clear. With all three properties at rest there is no extension and the version
  // remains 87a.
  ASSERT_EQ(Control != nullptr, Case.Adds);
  EXPECT_EQ(Image.Version(), Case.Adds ? gv89a : gv87a);
  if (Control == nullptr) return;
  EXPECT_EQ(static_cast<unsigned>(Control->Fixed.GraphicControl.BlockSize), 4);
  EXPECT_EQ(static_cast<unsigned>(Control->Fixed.GraphicControl.DelayTime), Case.Delay);
  EXPECT_EQ(static_cast<unsigned>(Control->Fixed.GraphicControl.PackedFields), Case.PackedFields);
}

// The last argument names each test after its case, so Name may hold only letters, digits and
// underscores, and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Assignment, UpkeepCases,
    ::testing::Values(TUpkeepCase{"NothingToSay", 0, NoColor, 0, false, 0, 0},
                      TUpkeepCase{"DelayIsInHundredths", 105, NoColor, 0, true, 10, 0x00},
                      TUpkeepCase{"TransparentFound", 0, 0x00FF00, 0, true, 0, 0x01},
                      TUpkeepCase{"TransparentNotInTable", 0, 0x123456, 0, true, 0, 0x00},
                      TUpkeepCase{"Disposal", 0, NoColor, 3, true, 0, 0x0C}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Assignment, UpkeepKeepsOtherBitsAndClearsTheTransparencyBit) {
  TGIFImage Image;
  Load(Image, ThreeFrameGif());
  TGIFFrame& Frame = *Image.Frames(2);  // read with flags 0x01, index 3
  TExtension* Control = FindExtension(Frame.Extensions(), ekGraphicControl);
  ASSERT_NE(Control, nullptr);
  // Together with the 0x01 read from the file the flags are now 0xE3. The update may rewrite the
  // disposal bits and the transparency bit, and has to keep the 0xE2.
  Control->Fixed.GraphicControl.PackedFields |= 0xE2;  // reserved bits and user input
  // Not in the table, so the transparency bit must go. The disposal method 2 gives 2 << 2 = 0x08.
  Frame.TransparentColor = 0x010203;
  Frame.DisposalMethod = dmRestoreBackground;
  Frame.UpdateExtensions();
  // Read through the pointer found before the update: the existing extension is changed in place,
  // not replaced by a new one.
  EXPECT_EQ(static_cast<unsigned>(Control->Fixed.GraphicControl.PackedFields), 0xE2 | 0x08);
  // White is entry 3 of the global table, so the bit comes back together with its index.
  Frame.TransparentColor = 0xFFFFFF;
  Frame.UpdateExtensions();
  EXPECT_EQ(static_cast<unsigned>(Control->Fixed.GraphicControl.TransparentIndex), 3);
  EXPECT_EQ(static_cast<unsigned>(Control->Fixed.GraphicControl.PackedFields), 0xE2 | 0x08 | 0x01);
}

TEST(Assignment, EmptyCommentsDisappear) {
  TGIFImage Image;
  Load(Image, ThreeFrameGif());
  Image.SetVersion(gv87a);
  TGIFFrame& Frame = *Image.Frames(0);  // no delay, transparency or disposal
  // Merely asking for the comment creates one, which is why the update has to remove those left
  // without text. Otherwise reading a comment would turn the file into an 89a one.
  Frame.Comment();
  ASSERT_NE(Frame.Extensions(), nullptr);
  Frame.UpdateExtensions();
  EXPECT_EQ(Frame.Extensions(), nullptr);
  EXPECT_EQ(Image.Version(), gv87a);
  Frame.Comment().Add("kept");
  Frame.UpdateExtensions();
  EXPECT_EQ(Image.Version(), gv89a);
}

TEST(Assignment, TransparentIndexResolvesSystemColours) {
  TGIFImage Image;
  Load(Image, ThreeFrameGif());
  TGIFFrame& Frame = *Image.Frames(0);
  Frame.TransparentColor = clWindow;  // white on this platform
  // The system colour is a code and not a colour in the table, so it is resolved before the
  // search. The condition keeps the test valid where the window colour is not white.
  EXPECT_EQ(Frame.FindTransparentIndex(), ColorToRGB(clWindow) == 0xFFFFFF ? 3 : -1);
  Frame.TransparentColor = NoColor;
  EXPECT_EQ(Frame.FindTransparentIndex(), -1);
  // Red as a colour value, which matches 0xFF0000, entry 0 of the table.
  Frame.TransparentColor = 0x0000FF;
  EXPECT_EQ(Frame.FindTransparentIndex(), 0);
}

TEST(Assignment, PictureHoldingAGIFGivesItsGraphic) {
  TGIFImage Source;
  Load(Source, ThreeFrameGif());
  TPicture Picture;
  Picture.SetGraphic(&Source);
  TGIFImage Image;
  Image.Assign(&Picture);
  EXPECT_EQ(Image.Count(), 3);
  // The item is still the one in Source after passing through the picture, so it is shared all the
  // way and not copied.
  EXPECT_EQ(Image.Frames(1)->Item(), Source.Frames(1)->Item());
}

// A 2 x 2 icon, written out: only its top-left pixel (red) is opaque.
TEST(Assignment, IconIsDrawnOnMagentaThatTurnsTransparent) {
  // The sizes must agree if this is edited. The offset is 6 bytes of file header plus 16 of
  // directory entry = 22. The image is 40 bytes of header, two colour rows of 6 bytes padded to 8,
  // and two mask rows of 4: 40 + 16 + 8 = 64. Rows are stored from the bottom up, and a set mask
  // bit is transparent, the highest bit being the leftmost pixel: 0x40 hides the right pixel
  // alone.
  const TBytes Ico = {
      0, 0, 1, 0, 1, 0,                  // icon file, one image
      2, 2, 0, 0, 1, 0, 24, 0,           // 2 x 2, planes 1, 24 bits
      64, 0, 0, 0, 22, 0, 0, 0,          // 64 bytes at offset 22
      40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0,  // header: 2 wide, 4 high (image and mask)
      1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0,            // bottom row: black, black, padding
      0, 0, 0xFF, 0, 0, 0, 0, 0,         // top row: red, black, padding
      0xC0, 0, 0, 0,                     // mask, bottom row: both transparent
      0x40, 0, 0, 0,                     // mask, top row: the second transparent
  };
  TIcon Icon;
  TMemoryStream Stream;
  Stream.WriteBuffer(Ico.data(), static_cast<int64_t>(Ico.size()));
  // Writing leaves the position at the end, where the icon would find nothing to read.
  Stream.SetPosition(0);
  Icon.LoadFromStream(Stream);
  TGIFImage Image;
  Image.AddFrame(&Icon);
  TGIFFrame& Frame = *Image.Frames(0);
  TBitmap& Bitmap = *Frame.GetBitmap();
  ASSERT_EQ(Bitmap.Width(), 2);
  ASSERT_EQ(Bitmap.Height(), 2);
  EXPECT_EQ(Bitmap.Canvas().Pixels(0, 0), 0x0000FF);
  // Black in the file, but masked out, so the magenta ground shows through. An opaque black pixel
  // would have stayed black.
  EXPECT_EQ(Bitmap.Canvas().Pixels(1, 0), 0xFF00FF);
  EXPECT_EQ(Bitmap.Canvas().Pixels(1, 1), 0xFF00FF);
  EXPECT_EQ(Frame.TransparentColor, 0xFF00FF);
  EXPECT_EQ(Image.ScreenWidth(), 2);
}
