// The clipboard operations on the in-memory clipboard: what a copy leaves
// there and what a paste makes of what it finds.
#include <gtest/gtest.h>

#include <algorithm>

#include "gif/GIFImg.h"
#include "imaging/DibPng.h"
#include "platform/classes/Exceptions.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/headless/HeadlessBackend.h"
#include "tests/support/BmpImage.h"
#include "tests/gif/WriterFixtures.h"

using Bytes = std::vector<uint8_t>;
using platform::headless::THeadlessBackend;

namespace {

// Gives each test a headless window system of its own, so nothing on the clipboard carries over.
// Tests act through the clipboard calls and TGIFImage, and look at or fill the clipboard directly
// through FBackend.
class ClipboardExchange : public testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<THeadlessBackend>(640, 480);
    // The pointer is taken before the move, since the driver owns the backend afterwards; FBackend
    // may be used only until TearDown.
    FBackend = backend.get();
    InstallWindowSystemDriver(std::move(backend));
  }
  void TearDown() override { ShutdownWindowSystem(); }

  // Copies the way the picture framework does: the image fills the
  // clipboard it finds open, then the returned format is stored beside it.
  void Copy(TGIFImage& Image) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    uint32_t format = 0;
    Bytes data;
    HPALETTE palette = nullptr;
    // SaveToClipboardFormat may store formats itself while the clipboard is open, and hands one
    // back in format and data. A format still 0 means there is none to add, as for a picture
    // without frames.
    Image.SaveToClipboardFormat(format, data, palette);
    if (format != 0) SetClipboardData(format, std::move(data));
    CloseClipboard();
  }

  // Sorted by byte value, so expected lists do not depend on the order of storing; capitals come
  // first, which puts "GIF Image" before "image/bmp".
  std::vector<std::string> OwnedFormats() const {
    std::vector<std::string> names;
    for (const auto& [name, data] : FBackend->OwnedClipboard()) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Null when nothing of that name was stored, so a test asserts on it before reading through it.
  const Bytes* Owned(const std::string& Name) const {
    for (const auto& [name, data] : FBackend->OwnedClipboard())
      if (name == Name) return &data;
    return nullptr;
  }

  THeadlessBackend* FBackend = nullptr;
};

// Builds a "GIF Image" block: the stream's length in 4 bytes, lowest first, then the stream. A
// stream of 300 bytes starts with 2C 01 00 00. Tail follows without being counted, as in a block
// larger than its stream.
Bytes Prefixed(const Bytes& Gif, const Bytes& Tail = {}) {
  Bytes block = {static_cast<uint8_t>(Gif.size()), static_cast<uint8_t>(Gif.size() >> 8),
                 static_cast<uint8_t>(Gif.size() >> 16), static_cast<uint8_t>(Gif.size() >> 24)};
  block.insert(block.end(), Gif.begin(), Gif.end());
  block.insert(block.end(), Tail.begin(), Tail.end());
  return block;
}

// The pixel bytes of a DIB file image.
Bytes RgbRows(const Bytes& DIB) {
  // The top byte is widened first, because shifting it by 24 as an int could reach the sign bit.
  const uint32_t offset = DIB[10] | DIB[11] << 8 | DIB[12] << 16 | static_cast<uint32_t>(DIB[13]) << 24;
  return Bytes(DIB.begin() + offset, DIB.end());
}

}  // namespace

TEST_F(ClipboardExchange, APictureReadFromAFileLeavesTheBitmapThePngAndBothGifFormats) {
  TGIFImage image;
  test::LoadImage(image, test::TwoByTwo87a);
  Copy(image);
  EXPECT_EQ(OwnedFormats(), (std::vector<std::string>{"GIF Image", "image/bmp", "image/gif", "image/png"}));
  const TPNGAsDIB png = PNGToDIBFile(*Owned("image/png"));
  EXPECT_FALSE(png.Transparent.has_value());
  // Frame 0 is black, white / white, black; rows bottom first, blue-green-red, padded to 4 bytes.
  EXPECT_EQ(RgbRows(png.DIB), (Bytes{255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0}));
  ASSERT_NE(Owned("GIF Image"), nullptr);
  EXPECT_EQ(*Owned("GIF Image"), Prefixed(test::TwoByTwo87a));
  EXPECT_EQ(*Owned("image/gif"), test::TwoByTwo87a);
  EXPECT_EQ((*Owned("image/bmp"))[0], 'B');
}

TEST_F(ClipboardExchange, APictureWithoutFramesOffersNothing) {
  TGIFImage image;
  Copy(image);
  EXPECT_TRUE(OwnedFormats().empty());
}

// Assign leaves the frame with a bitmap and no encoded data. Copying must not encode it just to
// offer the GIF formats, so both are absent here.
TEST_F(ClipboardExchange, AFrameNeverEncodedIsCopiedAsABitmapOnly) {
  const auto bitmap = test::BitmapOf(test::MakeBmp(3, 2, 24, {}, [](int32_t, int32_t) -> uint32_t { return 0x102030; }));
  TGIFImage image;
  image.Assign(bitmap.get());
  Copy(image);
  EXPECT_EQ(OwnedFormats(), (std::vector<std::string>{"image/bmp", "image/png"}));
  EXPECT_EQ(image.Frames(0)->Item()->ImageData, nullptr);  // nothing was encoded for the clipboard
}

TEST_F(ClipboardExchange, PastingABlockLargerThanItsStreamReadsThePrefixedLengthAndStartsAtFrame0) {
  TGIFImage animated;
  test::LoadImage(animated, test::ReadFileBytes(std::string(PLUMAVEX_CORPUS_DIR) + "/suite/animated_loop.gif"));
  const Bytes gif = test::SaveImage(animated);
  FBackend->SetForeignClipboard({{"GIF Image", Prefixed(gif, {1, 2, 3, 4, 5})}});
  TGIFImage pasted;
  // The data argument is empty, so the picture can come only from the block on the clipboard. The
  // 5 bytes after the stream must not disturb the reading.
  pasted.LoadFromClipboardFormat(GIFClipboardFormat(), {}, nullptr);
  EXPECT_EQ(pasted.Count(), animated.Count());
  EXPECT_EQ(pasted.FrameIndex(), 0);
  EXPECT_EQ(test::SaveImage(pasted), gif);
}

// When a GIF block and a bitmap lie side by side, the first frame shows the bitmap, while saving
// still writes the bytes of the stream. The two colours differ so that the test can tell which
// source was used.
TEST_F(ClipboardExchange, ThePastedFirstFrameShowsTheClipboardsBitmap) {
  // The stream's frame is black and white; the bitmap beside it is blue.
  const Bytes bmp = test::MakeBmp(2, 2, 24, {}, [](int32_t, int32_t) -> uint32_t { return 0x0000FF; });
  FBackend->SetForeignClipboard({{"GIF Image", Prefixed(test::TwoByTwo87a)}, {"image/bmp", bmp}});
  TGIFImage pasted;
  pasted.LoadFromClipboardFormat(GIFClipboardFormat(), {}, nullptr);
  ASSERT_EQ(pasted.Count(), 1);
  TBitmap* shown = pasted.Frames(0)->Bitmap();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->BitsPerPixel(), 24);
  EXPECT_EQ(shown->SaveToBytes(), bmp);
  EXPECT_EQ(test::SaveImage(pasted), test::TwoByTwo87a);  // the stored data are the stream's
}

TEST_F(ClipboardExchange, PastingOnlyABitmapGivesAOneFrameImage) {
  const Bytes bmp = test::MakeBmp(5, 4, 24, {}, [](int32_t x, int32_t) -> uint32_t { return x * 0x101010; });
  FBackend->SetForeignClipboard({{"image/bmp", bmp}});
  TGIFImage pasted;
  pasted.LoadFromClipboardFormat(StandardBitmapFormat, bmp, nullptr);
  ASSERT_EQ(pasted.Count(), 1);
  EXPECT_EQ(pasted.Width(), 5);
  EXPECT_EQ(pasted.Height(), 4);
  EXPECT_EQ(pasted.Version(), gv87a);
}

TEST_F(ClipboardExchange, MalformedGifDataRaisesTheReadersError) {
  // The prefix matches the 6 bytes that follow, so the error comes from the signature and not from
  // the length.
  FBackend->SetForeignClipboard({{"GIF Image", Prefixed({'G', 'I', 'F', '8', '8', 'a'})}});
  TGIFImage pasted;
  try {
    pasted.LoadFromClipboardFormat(GIFClipboardFormat(), {}, nullptr);
    // FAIL returns from the test and does not throw, so the handler sees only what the paste
    // raised.
    FAIL();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "Unknown GIF version");
  }
}

TEST_F(ClipboardExchange, TheTransparentColourOfTheFirstFrameIsClearInThePng) {
  // A 2 x 1 frame of black and white, white transparent.
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                     0x21, 0xF9, 4, 0x01, 0, 0, 1, 0,            // transparent index 1
                     0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,
                     0x02, 0x02, 0x44, 0x0A, 0x00, 0x3B};           // clear 0 1 end
  TGIFImage image;
  test::LoadImage(image, gif);
  Copy(image);
  ASSERT_NE(Owned("image/png"), nullptr);
  // The clear pixel comes back as a colour that PNGToDIBFile names in Transparent. The test
  // compares with that name instead of a fixed colour; its lowest byte is blue, so 0x102030 would
  // stand in the row as 30 20 10.
  const TPNGAsDIB png = PNGToDIBFile(*Owned("image/png"));
  ASSERT_TRUE(png.Transparent.has_value());
  const Bytes rows = RgbRows(png.DIB);
  // Blue, green, red: the black pixel, then the clear one in the colour named for it.
  EXPECT_EQ(Bytes(rows.begin(), rows.begin() + 6),
            (Bytes{0, 0, 0, static_cast<uint8_t>(*png.Transparent), static_cast<uint8_t>(*png.Transparent >> 8),
                   static_cast<uint8_t>(*png.Transparent >> 16)}));
}

// The opposite of a frame never encoded: there is a stream to offer but no picture to draw, so the
// bitmap and the PNG are left out.
TEST_F(ClipboardExchange, AFirstFrameWithoutPixelsOffersTheGifFormatsAlone) {
  const Bytes gif = test::ReadFileBytes(std::string(PLUMAVEX_CORPUS_DIR) + "/real/artificial-gif/zero-width-frame.gif");
  TGIFImage image;
  test::LoadImage(image, gif);
  Copy(image);
  EXPECT_EQ(OwnedFormats(), (std::vector<std::string>{"GIF Image", "image/gif"}));
}

TEST_F(ClipboardExchange, APastedPngKeepsItsClearPixelsTransparent) {
  // 3 x 1: red, clear, blue; made by DIBFileToPNG from a bitmap whose green pixel is named clear.
  const Bytes bmp = test::MakeBmp(3, 1, 24, {}, [](int32_t x, int32_t) -> uint32_t {
    return x == 0 ? 0xFF0000 : x == 1 ? 0x00FF00 : 0x0000FF;
  });
  FBackend->SetForeignClipboard({{"image/png", DIBFileToPNG(bmp, 0x00FF00)}});
  TGIFImage pasted;
  pasted.LoadFromClipboardFormat(GIFClipboardFormat(), {}, nullptr);
  ASSERT_EQ(pasted.Count(), 1);
  EXPECT_EQ(pasted.Width(), 3);
  ASSERT_NE(pasted.Frames(0)->TransparentColor, NoColor);
  TGIFImage again;
  // Saving and loading again shows that the transparency reached the GIF itself and not just the
  // pasted object.
  test::LoadImage(again, test::SaveImage(pasted));
  const TGIFFrame& frame = *again.Frames(0);
  ASSERT_NE(frame.TransparentColor, NoColor);
  const int16_t clear = frame.FindTransparentIndex();
  ASSERT_GE(clear, 0);
  TMemoryStream dib;
  again.Frames(0)->DecodeToDIBStream(dib);
  // The decoded frame is indexed, so here the row holds one index for each pixel: the middle one
  // must be the transparent index and its neighbours must not.
  const Bytes rows = RgbRows(dib.Bytes());
  EXPECT_EQ(rows[1], clear);
  EXPECT_NE(rows[0], clear);
  EXPECT_NE(rows[2], clear);
}

TEST_F(ClipboardExchange, AnEmptyBlockSaysSo) {
  // Not even the 4 length bytes are there, a case the paste reports with a message of its own.
  FBackend->SetForeignClipboard({{"GIF Image", {}}});
  TGIFImage pasted;
  try {
    pasted.LoadFromClipboardFormat(GIFClipboardFormat(), {}, nullptr);
    FAIL();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "the clipboard's GIF Image data is empty");
  }
}
