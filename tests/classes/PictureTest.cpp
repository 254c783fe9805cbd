// The picture container, the format registries, assignment between
// graphics, and saving that never destroys the file it replaces.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "GraphicsTestSupport.h"
#include "platform/classes/Bitmap.h"
#include "platform/classes/ClipboardFormats.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Icon.h"
#include "platform/classes/Metafile.h"
#include "platform/classes/Picture.h"
#include "platform/classes/PictureFormats.h"

using namespace graphicstest;

namespace {

// The fill must come before the single pixel, or it would paint over it. The result is red at x =
// 0 and blue at x = 1, so a swapped, lost or untouched pixel shows in later checks.
void MakeRedBlue(TBitmap& Bitmap) {
  Bitmap.SetSize(2, 1);
  Bitmap.Canvas().Brush().SetColor(clRed);
  Bitmap.Canvas().FillRect(Rect(0, 0, 2, 1));
  Bitmap.Canvas().SetPixels(1, 0, clBlue);
}

// The bitmap is gone when this returns; only the file at the returned path remains, and Dir must
// outlive its use.
std::string WriteRedBlueBmp(const TScratchDir& Dir, const std::string& Name) {
  TBitmap bitmap;
  MakeRedBlue(bitmap);
  const std::string path = Dir.Path(Name);
  bitmap.SaveToFile(path);
  return path;
}

// A graphic that writes half its content and then fails, as a full disk would.
class TFailingGraphic : public TMetafile {
 public:
  std::string ClassName() const override { return "TFailingGraphic"; }
  void SaveToStream(TStream& Stream) override {
    Stream.WriteBuffer("half", 4);
    throw EWriteError("Stream write error");
  }
};

TEST(PictureTest, LoadFromFileChoosesTheClassByExtension) {
  TScratchDir dir;
  const std::string bmp = WriteRedBlueBmp(dir, "a.bmp");
  // The same bytes under an upper-case extension, so only the letter case of the name differs from
  // the first file.
  std::filesystem::copy_file(bmp, dir.Path("UPPER.BMP"));
  Convert("-size 16x16 xc:none -fill red -draw 'rectangle 2,2 9,9' '" + dir.Path("a.ico") + "'");
  struct TCase {
    std::string File;
    std::string Class;
  };
  for (const TCase& c : {TCase{bmp, "TBitmap"}, TCase{dir.Path("UPPER.BMP"), "TBitmap"},
                         TCase{dir.Path("a.ico"), "TIcon"}}) {
    TPicture picture;
    picture.LoadFromFile(c.File);
    // An ASSERT, because the following lines dereference the graphic; a null here has to end the
    // test.
    ASSERT_NE(picture.Graphic(), nullptr) << c.File;
    EXPECT_EQ(picture.Graphic()->ClassName(), c.Class) << c.File;
    EXPECT_GT(picture.Width(), 0);
  }
}

TEST(PictureTest, UnknownExtensionIsNamedInTheFailure) {
  TScratchDir dir;
  const std::string bmp = WriteRedBlueBmp(dir, "a.bmp");
  // The content is a valid bitmap, so the extension alone can cause the refusal.
  std::filesystem::copy_file(bmp, dir.Path("a.xyz"));
  TPicture picture;
  try {
    picture.LoadFromFile(dir.Path("a.xyz"));
    // ADD_FAILURE records the error but lets the test go on, so the check after the handler still
    // runs.
    ADD_FAILURE() << "an unknown extension was accepted";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Unknown picture file extension (.xyz)");
  }
  EXPECT_EQ(picture.Graphic(), nullptr);
}

TEST(PictureTest, MissingOrBadFileLeavesThePictureAsItWas) {
  TScratchDir dir;
  TPicture picture;
  picture.LoadFromFile(WriteRedBlueBmp(dir, "a.bmp"));
  // The address is kept, not just the size: comparing it after both failed loads shows that the
  // picture still holds the very same object, not an equal one built again.
  TGraphic* before = picture.Graphic();
  const std::string missing = dir.Path("missing.bmp");
  try {
    picture.LoadFromFile(missing);
    ADD_FAILURE() << "a missing file was accepted";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + missing);
  }
  // These five bytes begin with the bitmap signature but are shorter than the 14-byte file header,
  // so the failure comes from decoding rather than from opening the file.
  WriteFileBytes(dir.Path("bad.bmp"), {'B', 'M', 1, 2, 3});
  EXPECT_THROW(picture.LoadFromFile(dir.Path("bad.bmp")), EInvalidGraphic);
  EXPECT_EQ(picture.Graphic(), before);
  EXPECT_EQ(picture.Width(), 2);
}

TEST(PictureTest, GraphicLoadFromMissingFileLeavesItUntouched) {
  TScratchDir dir;
  TBitmap bitmap;
  MakeRedBlue(bitmap);
  EXPECT_THROW(bitmap.LoadFromFile(dir.Path("missing.bmp")), EFOpenError);
  // The blue pixel exists only if the earlier drawing survived the failed load.
  EXPECT_EQ(PixelAt(bitmap.Canvas(), 1, 0), clBlue);
}

TEST(PictureTest, RegisteredFormatsAreFoundAndReplaceable) {
  // Registered with a dot and in upper case, then found as "pvt" and ".pvt": neither the dot nor
  // the letter case counts in the key.
  RegisterFileFormat(".PVT", "Test pictures", GraphicFactory<TMetafile>());
  const TFileFormat* format = FindFileFormat("pvt");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->Description, "Test pictures");
  EXPECT_EQ(format->Factory()->ClassName(), "TMetafile");
  // A second registration under the same extension takes the place of the first. The lookup is
  // then made afresh instead of reading through the pointer obtained before the change.
  RegisterFileFormat("pvt", "Test pictures, again", GraphicFactory<TBitmap>());
  EXPECT_EQ(FindFileFormat(".pvt")->Factory()->ClassName(), "TBitmap");
  EXPECT_NE(FindFileFormat("bmp"), nullptr) << "registering another format keeps the standard ones";
  // A filter entry is the description with its pattern, a bar, then the bare pattern, as file
  // dialogs expect.
  EXPECT_NE(GraphicFilter().find("Test pictures, again (*.pvt)|*.pvt"), std::string::npos);
  EXPECT_EQ(FindFileFormat("nothing"), nullptr);
}

TEST(PictureTest, ClipboardFormatsMapNumbersToClasses) {
  EXPECT_TRUE(SupportsClipboardFormat(StandardBitmapFormat));
  // This has to run before the registration below, which makes the same number supported.
  EXPECT_FALSE(SupportsClipboardFormat(0xC0DE));
  RegisterClipboardFormat(0xC0DE, GraphicFactory<TMetafile>());
  ASSERT_TRUE(TPicture::SupportsClipboardFormat(0xC0DE));
  // The lookup yields a pointer to a factory, hence the dereference before the call that creates
  // the graphic.
  EXPECT_EQ((*FindClipboardFormat(0xC0DE))()->ClassName(), "TMetafile");
}

TEST(PictureTest, BitmapTravelsThroughTheClipboardFormatAsABmpFile) {
  TBitmap bitmap;
  MakeRedBlue(bitmap);
  uint32_t format = 0;
  std::vector<uint8_t> data;
  HPALETTE palette = nullptr;
  bitmap.SaveToClipboardFormat(format, data, palette);
  EXPECT_EQ(format, StandardBitmapFormat);
  // The clipboard data is byte for byte what saving the bitmap gives, so no separate encoding has
  // to be kept in step.
  EXPECT_EQ(data, bitmap.SaveToBytes());
  TPicture picture;
  picture.LoadFromClipboardFormat(format, data, palette);
  ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
  EXPECT_EQ(PixelAt(picture.Bitmap().Canvas(), 1, 0), clBlue);
  // The data is still good here; only the format number is unknown. Both the picture and the
  // bitmap must refuse it by number rather than try to decode the bytes.
  EXPECT_THROW(picture.LoadFromClipboardFormat(0xBAD, data, nullptr), EInvalidGraphic);
  EXPECT_THROW(bitmap.LoadFromClipboardFormat(0xBAD, data, nullptr), EInvalidGraphic);
}

TEST(PictureTest, SetGraphicHoldsACopyOfTheSameClass) {
  TBitmap bitmap;
  MakeRedBlue(bitmap);
  TPicture picture;
  int changes = 0;
  // The handler is set before the graphic, so the count covers the whole sequence: 1 after
  // SetGraphic, 2 after drawing on the held copy.
  picture.SetOnChange([&](TObject*) { ++changes; });
  picture.SetGraphic(&bitmap);
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_NE(picture.Graphic(), &bitmap);
  EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap");
  EXPECT_EQ(changes, 1);
  // The copy is independent, and its changes reach the picture.
  picture.Bitmap().Canvas().SetPixels(0, 0, clLime);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(PixelAt(bitmap.Canvas(), 0, 0), clRed);
  picture.SetGraphic(nullptr);
  EXPECT_EQ(picture.Graphic(), nullptr);
}

TEST(PictureTest, TypedAccessorsReplaceOtherKinds) {
  TPicture picture;
  // The picture is empty at this point, so asking for its bitmap has to create and hold one;
  // otherwise the width of 3 would be lost.
  picture.Bitmap().SetSize(3, 3);
  EXPECT_EQ(picture.Width(), 3);
  // Asking for an icon while a bitmap is held replaces the 3 by 3 bitmap with an empty icon. A
  // mere read through the wrong accessor therefore discards the content.
  TIcon& icon = picture.Icon();
  EXPECT_EQ(picture.Graphic(), &icon);
  EXPECT_TRUE(icon.Empty());
  EXPECT_EQ(&picture.Icon(), &icon) << "the held icon is kept";
}

TEST(PictureTest, AssignmentRules) {
  TBitmap bitmap;
  MakeRedBlue(bitmap);
  TMetafile metafile;
  metafile.SetWidth(2);
  metafile.SetHeight(2);
  TIcon icon;

  // Between bitmaps: a copy.
  TBitmap copy;
  copy.Assign(&bitmap);
  EXPECT_EQ(OurRgb(copy), OurRgb(bitmap));
  // Equal pixels but different handles: the copy does not share the source's handle, and drawing
  // on it below leaves the source red.
  EXPECT_NE(copy.Handle(), bitmap.Handle());
  copy.Canvas().SetPixels(0, 0, clLime);
  EXPECT_EQ(PixelAt(bitmap.Canvas(), 0, 0), clRed);

  // From null: empty, with a change notification.
  int changes = 0;
  // Set only after the earlier copy and drawing, so the count of 1 belongs to the null assignment
  // alone.
  copy.SetOnChange([&](TObject*) { ++changes; });
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Empty());
  EXPECT_EQ(changes, 1);

  // From other graphics: the assignment failure, the bitmap unchanged.
  struct TCase {
    TPersistent* Source;
    const char* Message;
  };
  for (const TCase& c : {TCase{&metafile, "Cannot assign a TMetafile to a TBitmap"},
                         TCase{&icon, "Cannot assign a TIcon to a TBitmap"}}) {
    // Each case gets a fresh target, so damage done by one refused assignment cannot hide in the
    // next.
    TBitmap target;
    MakeRedBlue(target);
    try {
      target.Assign(c.Source);
      ADD_FAILURE() << c.Message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_EQ(PixelAt(target.Canvas(), 1, 0), clBlue);
  }
  TMetafile other;
  EXPECT_THROW(other.Assign(&bitmap), Exception);

  // Through a picture: the held graphic.
  TPicture picture;
  picture.SetGraphic(&bitmap);
  TBitmap fromPicture;
  // The source is the picture, not a bitmap, so the assignment has to reach the graphic it holds
  // for the pixels to arrive.
  fromPicture.Assign(&picture);
  EXPECT_EQ(OurRgb(fromPicture), OurRgb(bitmap));
  TPicture second;
  second.Assign(&picture);
  EXPECT_NE(second.Graphic(), picture.Graphic());
  EXPECT_EQ(second.Graphic()->ClassName(), "TBitmap");
}

TEST(PictureTest, PaletteBitmapCopiesKeepDepthAndPalette) {
  TScratchDir dir;
  const std::string peer = dir.Path("p.bmp");
  // A hundred colours are too many for 4 bits (16) but fit in 8 (256), which gives the depth
  // checked below. Rows of 31 one-byte pixels are padded to 32 bytes, so the file also has padding
  // in each row.
  Convert("rose: -crop 31x20+10+10 +repage -colors 100 -type palette -compress none BMP3:'" + peer + "'");
  TBitmap bitmap;
  bitmap.LoadFromFile(peer);
  TBitmap copy;
  copy.Assign(&bitmap);
  ASSERT_EQ(bitmap.BitsPerPixel(), 8);
  EXPECT_EQ(copy.BitsPerPixel(), 8);
  ASSERT_NE(copy.Palette(), nullptr);
  // The palettes are separate handles, while the equal bytes below show that their content is the
  // same.
  EXPECT_NE(copy.Palette(), bitmap.Palette());
  EXPECT_EQ(copy.SaveToBytes(), bitmap.SaveToBytes());
}

TEST(PictureTest, StoredPictureCarriesItsGraphicsClass) {
  TBitmap bitmap;
  MakeRedBlue(bitmap);
  TPicture picture;
  picture.SetGraphic(&bitmap);

  // Keeps the two callbacks instead of running them, so the test can call them later on a stream
  // of its choice.
  class TRecordingFiler : public TFiler {
   public:
    void DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& ReadData,
                              const std::function<void(TStream&)>& WriteData, bool HasData) override {
      Names.push_back(Name);
      Stored = HasData;
      Reader = ReadData;
      Writer = WriteData;
    }
    std::vector<std::string> Names;
    bool Stored = false;
    std::function<void(TStream&)> Reader;
    std::function<void(TStream&)> Writer;
  };
  TRecordingFiler filer;
  picture.DefineProperties(filer);
  ASSERT_EQ(filer.Names, std::vector<std::string>{"Data"});
  EXPECT_TRUE(filer.Stored);
  TMemoryStream stored;
  filer.Writer(stored);
  // The class name comes first as a length byte and its characters: 7 + "TBitmap", 8 bytes in all.
  // The hex escape ends at the T, which is not a hex digit.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.Memory()), 8), "\x07TBitmap");

  // Writing left the position at the end; the reader needs it back at the length byte.
  stored.SetPosition(0);
  TPicture read;
  TRecordingFiler readFiler;
  read.DefineProperties(readFiler);
  EXPECT_FALSE(readFiler.Stored) << "an empty picture stores nothing";
  // The reader gets only the stream, and yet fills the picture that defined it, so that picture
  // must still be alive when the callback runs.
  readFiler.Reader(stored);
  ASSERT_NE(read.Graphic(), nullptr);
  EXPECT_EQ(OurRgb(read.Bitmap()), OurRgb(bitmap));

  // A graphic's own "Data" is stored only when it is not empty.
  TRecordingFiler graphicFiler;
  TBitmap empty;
  empty.DefineProperties(graphicFiler);
  EXPECT_EQ(graphicFiler.Names, std::vector<std::string>{"Data"});
  EXPECT_FALSE(graphicFiler.Stored);
}

TEST(PictureTest, FailedSaveLeavesTheOldFileByteForByte) {
  TScratchDir dir;
  const std::string target = WriteRedBlueBmp(dir, "keep.bmp");
  // Taken before the failing save, since afterwards there is nothing else to compare the file
  // with.
  const std::vector<uint8_t> before = ReadFileBytes(target);
  TFailingGraphic failing;
  EXPECT_THROW(failing.SaveToFile(target), EWriteError);
  EXPECT_EQ(ReadFileBytes(target), before);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
    (void)entry;
    ++files;
  }
  // The one entry is the old file itself; a second would be the half-written output.
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";

  // A save that works replaces the file.
  TBitmap other;
  other.SetSize(3, 3);
  other.SaveToFile(target);
  EXPECT_EQ(ReadFileBytes(target), other.SaveToBytes());
}

TEST(PictureTest, SaveIntoAPlaceThatCannotHoldFilesFails) {
  TScratchDir dir;
  // Root ignores permissions, so the "folder" is a regular file.
  WriteFileBytes(dir.Path("file"), {1});
  TBitmap bitmap;
  MakeRedBlue(bitmap);
  EXPECT_THROW(bitmap.SaveToFile(dir.Path("file/inside.bmp")), EStreamError);
  EXPECT_EQ(ReadFileBytes(dir.Path("file")), std::vector<uint8_t>{1});
}

}  // namespace
