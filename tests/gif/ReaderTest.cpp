// The stream reader: what it keeps of each block, and how it fails.
#include <gtest/gtest.h>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tests/support/GifBuilder.h"

using namespace support;

namespace {

// One red-or-blue pixel, written out byte by byte.
const TBytes OnePixelGif = {
    'G', 'I', 'F', '8', '9', 'a',  // signature and version
    0x01, 0x00, 0x01, 0x00,        // logical screen 1 x 1
    0x80,                          // global table present, 2 entries
    0x01,                          // background colour: entry 1
    0x00,                          // pixel aspect ratio
    0xFF, 0x00, 0x00,              // entry 0: red
    0x00, 0x00, 0xFF,              // entry 1: blue
    0x2C,                          // image
    0x00, 0x00, 0x00, 0x00,        // at 0, 0
    0x01, 0x00, 0x01, 0x00,        // 1 x 1
    0x00,                          // no local table, not interlaced
    0x02,                          // minimum code size 2: clear 4, end 5, 3-bit codes
    0x02, 0x44, 0x01,              // one sub-block: clear, 0, end
    0x00,                          // block terminator
    0x3B,                          // trailer
};

// Entries are written with red in the high byte, while a TColor has blue there. Entry 3, 0x0000FF,
// is therefore expected as 0xFF0000 in the tests below.
const std::vector<uint32_t> FourColours = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// A 2 x 1 image in the four-colour global table, indices 1 and 2.
TGifBuilder& TwoPixelImage(TGifBuilder& Builder, uint8_t Flags = 0) {
  // Appends to the given builder and returns it, so calls can be chained. No local table is
  // written, so Flags must not have the 0x80 bit that announces one.
  return Builder.Descriptor(0, 0, 2, 1, Flags).Raw(LiteralCodeStream(2, {1, 2}));
}

// The low three bits of 0x81 are 1, which announces 2 << 1 = 4 entries and must match the size of
// FourColours. No trailer is added, so the caller decides what follows the table and how the
// stream ends.
TGifBuilder FourColourStream(const char* Header = "GIF89a") {
  TGifBuilder Builder;
  Builder.Header(Header).Screen(2, 1, 0x81).Table(FourColours);
  return Builder;
}

// Returns the message of the failure, or an empty string when the load succeeds. It loads into an
// image of its own, so a test that also wants to see what is left after a failure must load again
// into another.
std::string LoadFailure(const TBytes& Bytes, bool DecodeFirst = true) {
  TGIFImage Image;
  try {
    Load(Image, Bytes, DecodeFirst);
  } catch (const Exception& Error) {
    return Error.Message();
  }
  return "";
}

}  // namespace

// Checks the parsed values against the bytes. In the screen flags 0x80 both the table size field
// and the colour resolution field are 0, and each is stored as one less than the number of bits,
// so both properties read 1.
TEST(Reader, KeepsWhatTheOnePixelStreamSays) {
  TGIFImage Image;
  int Changes = 0;
  Image.SetOnChange([&](TObject*) { ++Changes; });
  Load(Image, OnePixelGif);
  // A complete load sends one notification, not one for each block or for the decoding of the
  // first frame.
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Image.Version(), gv89a);
  EXPECT_EQ(Image.ScreenWidth(), 1);
  EXPECT_EQ(Image.ScreenHeight(), 1);
  EXPECT_EQ(Image.BackgroundColor(), 0xFF0000);  // blue, as a colour value
  EXPECT_EQ(Image.Data()->BitsPerPixel, 1);
  EXPECT_EQ(Image.Data()->ColorResBits, 1);
  ASSERT_EQ(Image.Count(), 1);
  EXPECT_EQ(Image.FrameIndex(), 0);
  TGIFFrame& Frame = *Image.Frames(0);
  EXPECT_FALSE(Frame.LocalColors);
  EXPECT_EQ(Frame.Item()->BitsPerPixel, 1);
  EXPECT_EQ(Frame.Item()->ColorMap.Count, 2);
  EXPECT_EQ(Frame.TransparentColor, NoColor);
  ASSERT_NE(Frame.Bitmap(), nullptr);  // the first frame is decoded at load
  EXPECT_EQ(Frame.Bitmap()->Width(), 1);
  // The image data starts at byte 29: 6 for the header, 7 for the screen, 6 for the table and 10
  // for the image descriptor with its introducer. Leaving off the trailer gives the code size, the
  // sub-block with its length byte and the terminator, which the frame must keep unchanged.
  const TBytes Stored(OnePixelGif.begin() + 29, OnePixelGif.end() - 1);
  EXPECT_EQ(StoredBytes(*Frame.Item()), Stored);

  // With the last argument false the same stream is read but not decoded, so the frame has no
  // bitmap.
  TGIFImage Lazy;
  Load(Lazy, OnePixelGif, false);
  EXPECT_EQ(Lazy.Frames(0)->Bitmap(), nullptr);
}

// Asks for decoding at load, which applies to the first frame alone. The second has its data but
// no bitmap.
TEST(Reader, LaterFramesStayUndecoded) {
  TGifBuilder Builder = FourColourStream();
  TwoPixelImage(Builder);
  TwoPixelImage(Builder).Trailer();
  TGIFImage Image;
  Load(Image, Builder.Bytes());
  ASSERT_EQ(Image.Count(), 2);
  EXPECT_NE(Image.Frames(0)->Bitmap(), nullptr);
  EXPECT_EQ(Image.Frames(1)->Bitmap(), nullptr);
}

// One stream with its expected outcome. The frame count is checked after failures too, because
// frames completed before the error stay in the image.
struct TStreamCase {
  const char* Name;
  TBytes Bytes;
  const char* Failure;  // "" when the stream loads
  int Frames;           // frames kept, loaded or not
};

class StreamCases : public ::testing::TestWithParam<TStreamCase> {};

// Loads without decoding, so a failure here comes from reading the blocks and not from the pixel
// data. After any failure no frame is current, even when some were kept.
TEST_P(StreamCases, LoadOrFailAsTheFormatSays) {
  const TStreamCase& Case = GetParam();
  TGIFImage Image;
  std::string Failure;
  try {
    Load(Image, Case.Bytes, false);
  } catch (const Exception& Error) {
    Failure = Error.Message();
  }
  EXPECT_EQ(Failure, Case.Failure);
  EXPECT_EQ(Image.Count(), Case.Frames);
  if (!Failure.empty()) {
    EXPECT_EQ(Image.FrameIndex(), -1);
  }
}

// Joins the pieces in order, which lets a case place stray bytes between otherwise valid blocks.
TBytes Concat(std::initializer_list<TBytes> Parts) {
  TBytes All;
  for (const TBytes& Part : Parts) All.insert(All.end(), Part.begin(), Part.end());
  return All;
}

// DropAtEnd must not exceed the size, since the end iterator is moved back without a check.
TBytes Cut(const TBytes& Bytes, size_t DropAtEnd) { return TBytes(Bytes.begin(), Bytes.end() - DropAtEnd); }

// The image block alone, without header or trailer, so a case can use it more than once in a
// stream.
TBytes ImageBytes() {
  TGifBuilder Builder;
  return TwoPixelImage(Builder).Bytes();
}

// Built during static initialisation from FourColours, which must stay defined above it: objects
// in one source file are initialised in the order they are written.
const TBytes Head = FourColourStream().Bytes();

// Zero bytes count differently by place: as the first block code they end the load without error
// and without frames, between images they are skipped, and after the last image with nothing
// behind them they are an error. A header of five bytes fails, yet a full header with a cut screen
// gives an empty image. LocalTableCutShort announces four entries, 12 bytes, and supplies 3. A
// frame whose own data is cut short is not counted, while one completed before the error is.
INSTANTIATE_TEST_SUITE_P(
    Reader, StreamCases,
    ::testing::Values(
        TStreamCase{"MixedCaseVersion", Concat({FourColourStream("gif89A").Bytes(), ImageBytes(), {0x3B}}), "", 1},
        TStreamCase{"Version88a", Concat({FourColourStream("GIF88a").Bytes(), ImageBytes()}), "Unknown GIF version",
                    0},
        TStreamCase{"SignatureGIX", Concat({FourColourStream("GIX89a").Bytes(), ImageBytes()}),
                    "Unknown GIF version", 0},
        TStreamCase{"FiveBytes", {'G', 'I', 'F', '8', '9'}, "Unknown GIF version", 0},
        TStreamCase{"FirstBlockCodeZero", Concat({Head, {0x00}, ImageBytes()}), "", 0},
        TStreamCase{"EndsAfterImageData", Concat({Head, ImageBytes()}), "", 1},
        TStreamCase{"ZeroBytesBetweenImages", Concat({Head, ImageBytes(), {0, 0, 0}, ImageBytes(), {0x3B}}), "", 2},
        TStreamCase{"ZeroBytesAtTheEnd", Concat({Head, ImageBytes(), {0, 0}}), "GIF encoded data is corrupt", 1},
        TStreamCase{"GarbageAfterImage", Concat({Head, ImageBytes(), {0x55}, ImageBytes()}),
                    "GIF encoded data is corrupt", 1},
        // 0x21 0x2C: an image introducer where a label should be.
        TStreamCase{"UnknownLabel", Concat({Head, {0x21, 0x2C, 0x00}, ImageBytes()}),
                    "Unrecognized extension block: 2C", 0},
        TStreamCase{"StrayByteAfterControl",
                    Concat({Head, TGifBuilder().GraphicControl(0, 5, 0).Bytes(), {0x55}, ImageBytes()}),
                    "Stream read error", 0},
        TStreamCase{"StrayLastByteAfterComment",
                    Concat({Head, ImageBytes(), TGifBuilder().Comment({"hi"}).Bytes(), {0x55}}), "", 1},
        TStreamCase{"StrayByteAfterCommentWithMore",
                    Concat({Head, ImageBytes(), TGifBuilder().Comment({"hi"}).Bytes(), {0x55, 0x3B}}),
                    "Stream read error", 1},
        TStreamCase{"DescriptorCutShort", Concat({Head, {0x2C, 0, 0, 0, 0, 2}}), "Stream read error", 0},
        TStreamCase{"LocalTableCutShort", Concat({Head, {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0x81, 1, 2, 3}}),
                    "Stream read error", 0},
        TStreamCase{"SubBlockCutShort", Cut(Concat({Head, ImageBytes()}), 3), "Stream read error", 0},
        // A length byte missing at the very end ends the chain.
        TStreamCase{"CodeSizeLastByte", Concat({Head, {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0x00, 0x02}}), "", 1},
        TStreamCase{"ScreenCutShort", {'G', 'I', 'F', '8', '7', 'a', 10, 0}, "", 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Reader, SourceShorterThanSizeFailsBeforeReading) {
  TMemoryStream Stream;
  Stream.WriteBuffer(OnePixelGif.data(), static_cast<int64_t>(OnePixelGif.size()));
  Stream.SetPosition(0);
  TGIFImage Image;
  // The inner handler checks the message and throws again, so that the outer macro still sees the
  // exception and checks its type.
  EXPECT_THROW(
      {
        try {
          // The announced size is far more than the stream holds, and the reader must notice this
          // before it takes a byte.
          Image.ReadStream(1 << 30, Stream, true);
        } catch (const EReadError& Error) {
          EXPECT_EQ(Error.Message(), "Stream read error");
          throw;
        }
      },
      EReadError);
  // An untouched position shows that the size was compared first, rather than the read failing
  // part of the way through.
  EXPECT_EQ(Stream.Position(), 0);
}

// Size zero is a valid way to empty an image: no header is demanded, and one change notification
// is sent as after a normal load.
TEST(Reader, EmptySizeGivesAnEmptyImageAndNotifies) {
  TMemoryStream Stream;
  TGIFImage Image;
  int Changes = 0;
  Image.SetOnChange([&](TObject*) { ++Changes; });
  Image.ReadStream(0, Stream, true);
  EXPECT_TRUE(Image.Empty());
  EXPECT_EQ(Image.FrameIndex(), -1);
  EXPECT_EQ(Changes, 1);
}

// The counter sees just the second load, since LoadFailure uses its own image. The stream holds
// one good image and then a stray byte, so the frame, the version and the global table remain, but
// no frame is current and no notification goes out.
TEST(Reader, FailureKeepsCompletedFramesAndSendsNoNotification) {
  TGIFImage Image;
  int Changes = 0;
  Image.SetOnChange([&](TObject*) { ++Changes; });
  EXPECT_EQ(LoadFailure(Concat({Head, ImageBytes(), {0x55}})), "GIF encoded data is corrupt");
  EXPECT_THROW(Load(Image, Concat({Head, ImageBytes(), {0x55}})), EInvalidGraphicOperation);
  EXPECT_EQ(Image.Count(), 1);
  EXPECT_EQ(Image.FrameIndex(), -1);
  EXPECT_EQ(Image.Version(), gv89a);
  EXPECT_EQ(Image.Data()->ColorMap.Count, 4);
  EXPECT_EQ(Changes, 0);
}

// Frame 0 has no colour table at all, so it cannot be decoded; it alone goes.
TEST(Reader, UndecodableFirstFrameIsDroppedAtLoad) {
  // The screen flags announce no global table and the first image has no local one, while the
  // second image brings its own two colours.
  const TBytes Bytes = TGifBuilder()
                           .Header()
                           .Screen(2, 1)
                           .Descriptor(0, 0, 2, 1)
                           .Raw(LiteralCodeStream(2, {1, 2}))
                           .Descriptor(0, 0, 1, 1, 0x80)
                           .Table({0x102030, 0x405060})
                           .Raw(LiteralCodeStream(2, {1}))
                           .Trailer()
                           .Bytes();
  TGIFImage Image;
  EXPECT_EQ(LoadFailure(Bytes), "Wrong number of colors; must be a power of 2");
  EXPECT_THROW(Load(Image, Bytes), EInvalidGraphicOperation);
  ASSERT_EQ(Image.Count(), 1);
  // The remaining frame is the former second one, as its local table shows, and it has become the
  // current frame. This differs from a failure while reading, which leaves the index at -1.
  EXPECT_EQ(Image.FrameIndex(), 0);
  EXPECT_TRUE(Image.Frames(0)->LocalColors);

  // Without decoding, the same stream loads and both frames stay. The missing table then shows as
  // zero colours and zero bits per pixel.
  TGIFImage Lazy;
  Load(Lazy, Bytes, false);
  ASSERT_EQ(Lazy.Count(), 2);
  EXPECT_EQ(Lazy.Frames(0)->Item()->BitsPerPixel, 0);
  EXPECT_EQ(Lazy.Frames(0)->Item()->ColorMap.Count, 0);
}

// The low bits of 0x83 give 2 << 3 = 16 entries, so the background index 255 lies outside the
// table. The load must not fail over it, and the table is kept.
TEST(Reader, BackgroundIndexBeyondTheTableIsNoColour) {
  std::vector<uint32_t> Sixteen(16, 0x808080);
  const TBytes Bytes = TGifBuilder().Header().Screen(1, 1, 0x83, 255).Table(Sixteen).Trailer().Bytes();
  TGIFImage Image;
  Load(Image, Bytes);
  EXPECT_EQ(Image.BackgroundColor(), NoColor);
  EXPECT_EQ(Image.Data()->ColorMap.Count, 16);
}

// Extensions placed before one image and the frame properties they should lead to.
struct TControlCase {
  const char* Name;
  std::vector<TBytes> Extensions;  // before the image
  TColor Transparent;
  // The frame's interval is the stored delay times ten, cut to 16 bits: 6554 * 10 = 65540, which
  // leaves 4.
  uint16_t Interval;
  uint8_t Disposal;
  // Counts what is left in the frame's list, whatever its kind: controls, application extensions
  // and comments alike.
  size_t KeptExtensions;
};

class ControlCases : public ::testing::TestWithParam<TControlCase> {};

// The extensions go between the global table and the single image, so whatever applies to the next
// image lands on frame 0.
TEST_P(ControlCases, ApplyToTheNextImage) {
  const TControlCase& Case = GetParam();
  TGifBuilder Builder = FourColourStream();
  for (const TBytes& Extension : Case.Extensions) Builder.Raw(Extension);
  TwoPixelImage(Builder).Trailer();
  TGIFImage Image;
  Load(Image, Builder.Bytes());
  ASSERT_EQ(Image.Count(), 1);
  const TGIFFrame& Frame = *Image.Frames(0);
  EXPECT_EQ(Frame.TransparentColor, Case.Transparent);
  EXPECT_EQ(Frame.AnimateInterval, Case.Interval);
  EXPECT_EQ(static_cast<int>(Frame.DisposalMethod), Case.Disposal);
  // A frame without extensions may have no list at all, and that counts as zero here.
  EXPECT_EQ(Frame.Extensions() ? Frame.Extensions()->size() : 0u, Case.KeptExtensions);
}

TBytes Control(uint8_t Flags, uint16_t Delay, uint8_t Index) {
  return TGifBuilder().GraphicControl(Flags, Delay, Index).Bytes();
}

// The disposal is in bits 2 to 4 of the flags, so 0x04 gives 1 and 0x0C gives 3. With two controls
// the longer delay is kept (30 against 7 gives 300), while disposal and transparency follow the
// later one. Index 4 is the first outside the four-entry table and gives no transparent colour. A
// plain text block uses up the control before it, so neither reaches the image, but an application
// extension ahead of them stays.
INSTANTIATE_TEST_SUITE_P(
    Reader, ControlCases,
    ::testing::Values(
        TControlCase{"DelayTimesTen", {Control(0, 10, 0)}, NoColor, 100, 0, 1},
        TControlCase{"DelayWrapsIn16Bits", {Control(0, 6554, 0)}, NoColor, 4, 0, 1},
        // Flags 0x09: transparent, disposal 2.
        TControlCase{"TransparentEntry", {Control(0x09, 0, 2)}, 0x00FF00, 0, 2, 1},
        TControlCase{"TransparentIndexBeyondTheTable", {Control(0x01, 0, 4)}, NoColor, 0, 0, 1},
        TControlCase{"ClearedFlagAfterASetOne", {Control(0x01, 0, 1), Control(0x00, 0, 1)}, NoColor, 0, 0, 2},
        TControlCase{"LongestDelayLastDisposal", {Control(0x04, 30, 0), Control(0x0C, 7, 0)}, NoColor, 300, 3, 2},
        TControlCase{"PlainTextDropsTheControl",
                     {Control(0x09, 50, 2), TGifBuilder().PlainText({"text"}).Bytes()}, NoColor, 0, 0, 0},
        // Kept, so a save writes the loop count back, but it changes no frame property.
        TControlCase{"ApplicationIsKeptAndChangesNothing",
                     {TGifBuilder().Application("NETSCAPE2.0", {std::string("\x01\x00\x00", 3)}).Bytes()}, NoColor,
                     0, 0, 1},
        TControlCase{"PlainTextKeepsTheApplication",
                     {TGifBuilder().Application("NETSCAPE2.0", {std::string("\x01\x00\x00", 3)}).Bytes(),
                      Control(0x09, 50, 2), TGifBuilder().PlainText({"text"}).Bytes()},
                     NoColor, 0, 0, 1},
        TControlCase{"CommentBeforeImageIsTheFrames", {TGifBuilder().Comment({"frame"}).Bytes()}, NoColor, 0, 0,
                     1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The owner of a comment depends on its place: with an image still to come it goes to that frame,
// and the comment of the whole image stays empty.
TEST(Reader, CommentsBeforeTheFirstImageBelongToTheFrame) {
  TGifBuilder Builder = FourColourStream();
  Builder.Comment({"for the frame"});
  TwoPixelImage(Builder).Trailer();
  TGIFImage Image;
  Load(Image, Builder.Bytes());
  EXPECT_EQ(Image.Data()->Comment.Count(), 0);
  ASSERT_NE(Image.Frames(0)->FindComment(false), nullptr);
  EXPECT_EQ(Image.Frames(0)->FindComment(false)->Strings(0), "for the frame");
}

// A later comment replaces the earlier one instead of adding to it. The count of 2 comes from the
// two parts of the second comment, which are kept as separate strings.
TEST(Reader, LastCommentBeforeTheTrailerWins) {
  TGifBuilder Builder = FourColourStream();
  TwoPixelImage(Builder).Comment({"first"}).Comment({"second", "part two"}).Trailer();
  TGIFImage Image;
  Load(Image, Builder.Bytes());
  ASSERT_EQ(Image.Data()->Comment.Count(), 2);
  EXPECT_EQ(Image.Data()->Comment.Strings(0), "second");
  EXPECT_EQ(Image.Data()->Comment.Strings(1), "part two");
}

TEST(Reader, ExtensionFixedPartIsKeptAsRead) {
  TGifBuilder Builder = FourColourStream();
  // Block size 5 instead of 4 is read as if it were 4.
  Builder.Raw({0x21, 0xF9, 5, 0x01, 0x02, 0x00, 0x03, 0x00});
  TwoPixelImage(Builder).Trailer();
  TGIFImage Image;
  Load(Image, Builder.Bytes());
  // After the size byte 5 come the flags 01, the delay 02 00 and the index 03, four bytes in
  // total, and the last 00 ends the block. The odd size is kept as it was read.
  const TExtension* Control = FindExtension(Image.Frames(0)->Extensions(), ekGraphicControl);
  ASSERT_NE(Control, nullptr);
  EXPECT_EQ(static_cast<unsigned>(Control->Fixed.GraphicControl.BlockSize), 5);
  EXPECT_EQ(static_cast<unsigned>(Control->Fixed.GraphicControl.DelayTime), 2);
  EXPECT_EQ(static_cast<unsigned>(Control->Fixed.GraphicControl.TransparentIndex), 3);
  EXPECT_EQ(Image.Frames(0)->TransparentColor, 0xFF0000);
}

// The flags 0xC0 combine 0x80 for a local table with 0x40 for interlacing. Their low bits are 0,
// so the table has two entries and one bit per pixel. The origin 3, 4 lies outside the 2 x 1
// screen and is still kept as read.
TEST(Reader, LocalTableAndInterlaceFlag) {
  TGifBuilder Builder = FourColourStream();
  Builder.Descriptor(3, 4, 2, 1, 0xC0).Table({0x112233, 0x445566}).Raw(LiteralCodeStream(2, {1, 0})).Trailer();
  TGIFImage Image;
  Load(Image, Builder.Bytes());
  const TGIFFrame& Frame = *Image.Frames(0);
  EXPECT_TRUE(Frame.LocalColors);
  EXPECT_TRUE(Frame.Interlaced);
  EXPECT_EQ(Frame.Origin.X, 3);
  EXPECT_EQ(Frame.Origin.Y, 4);
  EXPECT_EQ(Frame.Item()->PackedFields, 0xC0);
  EXPECT_EQ(Frame.Item()->BitsPerPixel, 1);
  EXPECT_EQ(Frame.Item()->ColorMap.Count, 2);
  // Entry 1 is written red first as 44 55 66, and the colour value has blue in the high byte,
  // hence 0x665544.
  EXPECT_EQ(ItemToColor(Frame.Item()->ColorMap.Colors[1]), 0x665544);
}
