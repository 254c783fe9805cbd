// The object model: a new image, frames, versions, sharing and the unit's routines.
#include <gtest/gtest.h>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tests/support/GifBuilder.h"

using namespace support;

TEST(ObjectModel, NewImageIsEmpty) {
  TGIFImage Image;
  EXPECT_TRUE(Image.Empty());
  EXPECT_EQ(Image.FrameIndex(), -1);
  EXPECT_EQ(Image.Version(), gvUnknown);
  EXPECT_EQ(Image.BackgroundColor(), NoColor);
  EXPECT_EQ(Image.Count(), 0);
  EXPECT_EQ(Image.ScreenWidth(), 0);
  // Data is there from the start, with the image as its one holder, even though there are no
  // frames yet.
  ASSERT_NE(Image.Data(), nullptr);
  EXPECT_EQ(Image.Data()->RefCount(), 1);
  EXPECT_EQ(Image.Width(), 0);
}

TEST(ObjectModel, AddFrameMakes87aThen89a) {
  TGIFImage Image;
  TBitmap Picture;
  Picture.SetSize(3, 2);
  int Changes = 0;
  Image.SetOnChange([&](TObject*) { ++Changes; });
  // The first frame gives version 87a, the second raises it to 89a. Each added frame becomes the
  // current one, and OnChange is not called for it.
  EXPECT_EQ(Image.AddFrame(&Picture), 0);
  EXPECT_EQ(Image.Version(), gv87a);
  EXPECT_EQ(Image.FrameIndex(), 0);
  EXPECT_EQ(Image.AddFrame(&Picture), 1);
  EXPECT_EQ(Image.Version(), gv89a);
  EXPECT_EQ(Image.FrameIndex(), 1);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Image.ScreenWidth(), 3);
  EXPECT_EQ(Image.ScreenHeight(), 2);
}

TEST(ObjectModel, NewImageDropsFramesButKeepsTheScreenFields) {
  TGIFImage Image;
  Load(Image, SimpleGif(5, 4, 2, std::vector<uint8_t>(20, 1)));
  // Kept only to compare addresses; NewImage may have released the object, so it must not be read
  // afterwards.
  TGIFData* Old = Image.Data();
  Image.NewImage();
  EXPECT_EQ(Image.Count(), 0);
  EXPECT_NE(Image.Data(), Old);
  EXPECT_EQ(Image.ScreenWidth(), 0);  // reads as 0 while empty
  EXPECT_EQ(Image.FrameIndex(), -1);
  EXPECT_EQ(Image.Version(), gvUnknown);
}

TEST(ObjectModel, SettingTheSizeAlwaysFails) {
  TGIFImage Image;
  Load(Image, SimpleGif(5, 4, 2, std::vector<uint8_t>(20, 1)));
  // 5 is the width the image already has: even setting the same value fails, and so does 0.
  for (int Value : {5, 6, 0}) {
    try {
      Image.SetWidth(Value);
      ADD_FAILURE() << "SetWidth(" << Value << ") passed";
    } catch (const EInvalidGraphicOperation& Error) {
      EXPECT_EQ(Error.Message(), "Cannot change the Size of a GIF image");
    }
    EXPECT_THROW(Image.SetHeight(Value), EInvalidGraphicOperation);
  }
  EXPECT_EQ(Image.Width(), 5);
}

TEST(ObjectModel, FramesIndexErrorIsTheListsError) {
  TGIFImage Image;
  try {
    Image.Frames(0);
    FAIL();
  } catch (const EListError& Error) {
    EXPECT_EQ(Error.Message(), "List index out of bounds (0)");
  }
}

TEST(ObjectModel, ColorsToBitsTable) {
  for (int Bits = 1; Bits <= 8; ++Bits) EXPECT_EQ(ColorsToBits(static_cast<uint16_t>(1 << Bits)), Bits);
  // Accepted counts run from 2 to 256: 1 and 512 are powers of 2 as well but are refused like the
  // rest.
  for (uint16_t Count : {0, 1, 3, 6, 255, 257, 512}) {
    try {
      ColorsToBits(Count);
      ADD_FAILURE() << Count;
    } catch (const EInvalidGraphicOperation& Error) {
      EXPECT_EQ(Error.Message(), "Wrong number of colors; must be a power of 2");
    }
  }
}

// Red lands in the lowest byte: 0x12 + (0x34 << 8) + (0x56 << 16) = 0x563412.
TEST(ObjectModel, ItemToColorIsRedFirst) { EXPECT_EQ(ItemToColor(TGIFColorItem{0x12, 0x34, 0x56}), 0x563412); }

// The text is what follows "GIF" in a file's signature; the labels are the bytes that come after
// 0x21 in an extension block.
TEST(ObjectModel, VersionTextsAndLabels) {
  EXPECT_STREQ(GIFVersionText(gvUnknown), "");
  EXPECT_STREQ(GIFVersionText(gv87a), "87a");
  EXPECT_STREQ(GIFVersionText(gv89a), "89a");
  EXPECT_EQ(ExtensionLabel(ekGraphicControl), 0xF9);
  EXPECT_EQ(ExtensionLabel(ekPlainText), 0x01);
  EXPECT_EQ(ExtensionLabel(ekApplication), 0xFF);
  EXPECT_EQ(ExtensionLabel(ekComment), 0xFE);
}

TEST(ObjectModel, ReleasingNullIsAllowed) { TSharedImage::Release(nullptr); }

// The last release empties the stream (FreeHandle) before the object goes;
// the sanitizer build sees any leak or double free here.
TEST(ObjectModel, SharedItemLivesWhileReferenced) {
  // A new item starts with no references: two calls to Reference bring the count to 2. Whoever
  // creates one has to take a reference before releasing it.
  auto* Item = new TGIFItem;
  Item->Reference();
  auto Stream = std::make_unique<TMemoryStream>();
  Stream->WriteBuffer("abc", 3);
  Item->ImageData = std::make_unique<TImageData>(std::move(Stream));
  Item->Reference();
  EXPECT_EQ(Item->RefCount(), 2);
  TSharedImage::Release(Item);
  EXPECT_EQ(Item->RefCount(), 1);
  EXPECT_EQ(Item->ImageData->Size(), 3);
  // This release frees the item, so nothing may touch Item after it.
  TSharedImage::Release(Item);
}

TEST(ObjectModel, FindExtensionSearchesFromTheEnd) {
  EXPECT_EQ(FindExtension(nullptr, ekComment), nullptr);
  TExtensionList List;
  EXPECT_EQ(FindExtension(&List, ekComment), nullptr);
  for (TGIFExtensionKind Kind : {ekComment, ekGraphicControl, ekComment}) {
    List.push_back(std::make_unique<TExtension>());
    List.back()->Kind = Kind;
  }
  // The list holds comments at 0 and 2; the later one is found.
  EXPECT_EQ(FindExtension(&List, ekComment), List[2].get());
  EXPECT_EQ(FindExtension(&List, ekGraphicControl), List[1].get());
  EXPECT_EQ(FindExtension(&List, ekApplication), nullptr);
  // FreeExtensionList works on the owning pointer itself and leaves it null, so a second call
  // finds nothing to free.
  std::unique_ptr<TExtensionList> Owned = std::make_unique<TExtensionList>(std::move(List));
  FreeExtensionList(Owned);
  EXPECT_EQ(Owned, nullptr);
  FreeExtensionList(Owned);
}

TEST(ObjectModel, ExtensionAssignCopiesKindFixedPartAndData) {
  TExtension Source;
  Source.Kind = ekApplication;
  Source.Fixed.Application.BlockSize = 11;
  Source.Fixed.Application.Identifier[0] = 'N';
  Source.Data = std::make_unique<TStringList>();
  Source.Data->Add("one");
  TExtension Copy;
  Copy.Assign(&Source);
  EXPECT_EQ(Copy.Kind, ekApplication);
  EXPECT_EQ(Copy.Fixed.Application.Identifier[0], 'N');
  ASSERT_NE(Copy.Data, nullptr);
  EXPECT_EQ(Copy.Data->Strings(0), "one");
  // The strings go into a list of Copy's own, so changing or freeing Source leaves them intact.
  EXPECT_NE(Copy.Data.get(), Source.Data.get());

  // A source without Data leaves the target's Data as it was.
  TExtension Control;
  Control.Kind = ekGraphicControl;
  // Kind changes while the old strings stay, so Copy is now a graphic control that still carries
  // "one".
  Copy.Assign(&Control);
  EXPECT_EQ(Copy.Kind, ekGraphicControl);
  ASSERT_NE(Copy.Data, nullptr);
  EXPECT_EQ(Copy.Data->Strings(0), "one");

  // A source of another class is refused with an exception, not ignored.
  TStringList NotAnExtension;
  EXPECT_THROW(Copy.Assign(&NotAnExtension), EConvertError);
}

TEST(ObjectModel, FrameNewImageResetsPropertiesNotBitmapOrExtensions) {
  TGIFImage Image;
  Load(Image, SimpleGif(2, 1, 1, {1, 0}));
  TGIFFrame& Frame = *Image.Frames(0);
  Frame.Comment().Add("note");
  Frame.TransparentColor = 0x123456;
  Frame.AnimateInterval = 70;
  Frame.Interlaced = true;
  // NewImage swaps the whole item for an empty one, while the bitmap and the comment stay with the
  // frame. Old serves only for the address comparison.
  TGIFItem* Old = Frame.Item();
  TBitmap* Bitmap = Frame.Bitmap();
  Frame.NewImage();
  EXPECT_NE(Frame.Item(), Old);
  EXPECT_EQ(Frame.Item()->ImageData, nullptr);
  EXPECT_EQ(Frame.TransparentColor, NoColor);
  EXPECT_EQ(Frame.AnimateInterval, 0);
  EXPECT_FALSE(Frame.Interlaced);
  EXPECT_EQ(Frame.Bitmap(), Bitmap);
  ASSERT_NE(Frame.FindComment(false), nullptr);
  EXPECT_EQ(Frame.FindComment(false)->Strings(0), "note");
}

// Tearing an image down notifies nobody.
TEST(ObjectModel, DestructionSendsNoChange) {
  int Changes = 0;
  {
    TGIFImage Image;
    Load(Image, SimpleGif(2, 1, 1, {1, 0}));
    // The handler is set after Load so that notifications from loading cannot be counted. Changes
    // lives outside the inner block because the handler refers to it until the image is gone.
    Image.SetOnChange([&](TObject*) { ++Changes; });
  }
  EXPECT_EQ(Changes, 0);
}
