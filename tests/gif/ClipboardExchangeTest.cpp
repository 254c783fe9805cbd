// The clipboard operations on the in-memory clipboard: what a copy leaves
// there and what a paste makes of what it finds.
#include <gtest/gtest.h>

#include <algorithm>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/headless/HeadlessBackend.h"
#include "tests/support/BmpImage.h"
#include "tests/gif/WriterFixtures.h"

using Bytes = std::vector<uint8_t>;
using platform::headless::THeadlessBackend;

namespace {

class ClipboardExchange : public testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<THeadlessBackend>(640, 480);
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
    Image.SaveToClipboardFormat(format, data, palette);
    if (format != 0) SetClipboardData(format, std::move(data));
    CloseClipboard();
  }

  std::vector<std::string> OwnedFormats() const {
    std::vector<std::string> names;
    for (const auto& [name, data] : FBackend->OwnedClipboard()) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
  }

  const Bytes* Owned(const std::string& Name) const {
    for (const auto& [name, data] : FBackend->OwnedClipboard())
      if (name == Name) return &data;
    return nullptr;
  }

  THeadlessBackend* FBackend = nullptr;
};

Bytes Prefixed(const Bytes& Gif, const Bytes& Tail = {}) {
  Bytes block = {static_cast<uint8_t>(Gif.size()), static_cast<uint8_t>(Gif.size() >> 8),
                 static_cast<uint8_t>(Gif.size() >> 16), static_cast<uint8_t>(Gif.size() >> 24)};
  block.insert(block.end(), Gif.begin(), Gif.end());
  block.insert(block.end(), Tail.begin(), Tail.end());
  return block;
}

}  // namespace

TEST_F(ClipboardExchange, APictureReadFromAFileLeavesTheBitmapAndBothGifFormats) {
  TGIFImage image;
  test::LoadImage(image, test::TwoByTwo87a);
  Copy(image);
  EXPECT_EQ(OwnedFormats(), (std::vector<std::string>{"GIF Image", "image/bmp", "image/gif"}));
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

TEST_F(ClipboardExchange, AFrameNeverEncodedIsCopiedAsABitmapOnly) {
  const auto bitmap = test::BitmapOf(test::MakeBmp(3, 2, 24, {}, [](int32_t, int32_t) -> uint32_t { return 0x102030; }));
  TGIFImage image;
  image.Assign(bitmap.get());
  Copy(image);
  EXPECT_EQ(OwnedFormats(), (std::vector<std::string>{"image/bmp"}));
  EXPECT_EQ(image.Frames(0)->Item()->ImageData, nullptr);  // nothing was encoded for the clipboard
}

TEST_F(ClipboardExchange, PastingABlockLargerThanItsStreamReadsThePrefixedLengthAndStartsAtFrame0) {
  TGIFImage animated;
  test::LoadImage(animated, test::ReadFileBytes(std::string(PLUMAVEX_CORPUS_DIR) + "/suite/animated_loop.gif"));
  const Bytes gif = test::SaveImage(animated);
  FBackend->SetForeignClipboard({{"GIF Image", Prefixed(gif, {1, 2, 3, 4, 5})}});
  TGIFImage pasted;
  pasted.LoadFromClipboardFormat(GIFClipboardFormat(), {}, nullptr);
  EXPECT_EQ(pasted.Count(), animated.Count());
  EXPECT_EQ(pasted.FrameIndex(), 0);
  EXPECT_EQ(test::SaveImage(pasted), gif);
}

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
  FBackend->SetForeignClipboard({{"GIF Image", Prefixed({'G', 'I', 'F', '8', '8', 'a'})}});
  TGIFImage pasted;
  try {
    pasted.LoadFromClipboardFormat(GIFClipboardFormat(), {}, nullptr);
    FAIL();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "Unknown GIF version");
  }
}
