// Registration, loading by file and by the stored "Data" property.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gif/GIFImg.h"
#include "platform/classes/ClipboardFormats.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Picture.h"
#include "platform/classes/PictureFormats.h"
#include "platform/user/WindowSystem.h"
#include "tests/support/GifBuilder.h"

using namespace support;

namespace {

// A temporary folder that lives as long as the object. The process number keeps test programs
// running at the same time apart, and the counter does so for several folders within one program.
class ScratchDir {
 public:
  ScratchDir() {
    FPath = std::filesystem::temp_directory_path() /
            ("plumavex-gif-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++));
    std::filesystem::create_directories(FPath);
  }
  ~ScratchDir() {
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program. A folder that cannot be removed does not fail the test.
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
  }
  std::string Write(const std::string& Name, const TBytes& Bytes) const {
    const std::string Path = (FPath / Name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned.
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                static_cast<std::streamsize>(Bytes.size()));
    return Path;
  }
  std::string Path(const std::string& Name) const { return (FPath / Name).string(); }

 private:
  static inline int Counter = 0;
  std::filesystem::path FPath;
};

// What a stored layout's writer would learn from DefineProperties.
class TRecordingFiler : public TFiler {
 public:
  // Calls neither callback but keeps both, so that a test can run them later on a stream of its
  // own.
  void DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& Read,
                            const std::function<void(TStream&)>& Write, bool HasData) override {
    Names.push_back(Name);
    Stored = HasData;
    ReadData = Read;
    WriteData = Write;
  }
  // Names grows with each definition, while the other fields hold just the latest one. A filer
  // passed to two images therefore ends up with the callbacks of the second.
  std::vector<std::string> Names;
  bool Stored = false;
  std::function<void(TStream&)> ReadData;
  std::function<void(TStream&)> WriteData;
};

// Rewinds after writing, since the position would otherwise stand at the end and a reader would
// find nothing.
TMemoryStream StreamOf(const TBytes& Bytes) {
  TMemoryStream Stream;
  Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  Stream.SetPosition(0);
  return Stream;
}

// Writes the length as four bytes, lowest first: 300 becomes 2C 01 00 00. Length is separate from
// the real size so that a test can store a wrong one.
TBytes SizePrefixed(const TBytes& Gif, uint32_t Length) {
  TBytes Bytes{static_cast<uint8_t>(Length), static_cast<uint8_t>(Length >> 8), static_cast<uint8_t>(Length >> 16),
               static_cast<uint8_t>(Length >> 24)};
  Bytes.insert(Bytes.end(), Gif.begin(), Gif.end());
  return Bytes;
}

}  // namespace

// Registering twice is deliberate: the lookups afterwards must still find the formats and the
// classes. The objects made by the factories are temporaries, so the casts are checked within the
// same statement.
TEST(Persistence, RegistrationNamesTheFormats) {
  RegisterGIFImageUnit();
  RegisterGIFImageUnit();
  const TFileFormat* Format = FindFileFormat("gif");
  ASSERT_NE(Format, nullptr);
  EXPECT_EQ(Format->Description, "CompuServe GIF Image");
  EXPECT_NE(dynamic_cast<TGIFImage*>(Format->Factory().get()), nullptr);
  EXPECT_EQ(GIFClipboardFormat(), RegisterClipboardFormatName("GIF Image"));
  const TGraphicFactory* Clipboard = FindClipboardFormat(GIFClipboardFormat());
  ASSERT_NE(Clipboard, nullptr);
  EXPECT_NE(dynamic_cast<TGIFImage*>((*Clipboard)().get()), nullptr);
  std::unique_ptr<TPersistent> Image(CreateRegisteredClass("TGIFImage"));
  EXPECT_NE(dynamic_cast<TGIFImage*>(Image.get()), nullptr);
  std::unique_ptr<TPersistent> Frame(CreateRegisteredClass("TGIFFrame"));
  EXPECT_NE(dynamic_cast<TGIFFrame*>(Frame.get()), nullptr);
}

// As a program does at start: the picture container learns "gif" from the unit.
TEST(Persistence, PictureLoadsAGifFileAsATGIFImage) {
  RegisterGIFImageUnit();
  ScratchDir Dir;
  // The extension is in capitals while the format is registered as "gif", so the lookup has to
  // ignore case.
  const std::string Path = Dir.Write("two.GIF", SimpleGif(2, 1, 1, {1, 0}));
  TPicture Picture;
  Picture.LoadFromFile(Path);
  auto* Image = dynamic_cast<TGIFImage*>(Picture.Graphic());
  ASSERT_NE(Image, nullptr);
  EXPECT_EQ(Image->Count(), 1);
  EXPECT_EQ(Image->FrameIndex(), 0);
  EXPECT_NE(Image->Frames(0)->Bitmap(), nullptr);
}

// Loads a good image first, so the final count of 1 shows that the failed open came before
// anything was cleared.
TEST(Persistence, MissingFileLeavesTheImageAlone) {
  TGIFImage Image;
  Load(Image, SimpleGif(2, 1, 1, {1, 0}));
  ScratchDir Dir;
  const std::string Missing = Dir.Path("missing.gif");
  try {
    Image.LoadFromFile(Missing);
    FAIL();
  } catch (const EFOpenError& Error) {
    EXPECT_EQ(Error.Message(), "Cannot open file " + Missing);
  }
  EXPECT_EQ(Image.Count(), 1);
}

// Two bytes that belong to no GIF precede the stream's position. Loading must begin at the
// position, not at the start, and leave the stream at its end.
TEST(Persistence, LoadFromStreamTakesEverythingFromThePosition) {
  TBytes Bytes{'x', 'y'};
  const TBytes Gif = SimpleGif(2, 1, 1, {1, 0});
  Bytes.insert(Bytes.end(), Gif.begin(), Gif.end());
  TMemoryStream Stream = StreamOf(Bytes);
  Stream.SetPosition(2);
  TGIFImage Image;
  Image.LoadFromStream(Stream);
  EXPECT_EQ(Image.Count(), 1);
  EXPECT_EQ(Stream.Position(), Stream.Size());
}

struct TDataCase {
  const char* Name;
  // The value -1000 is a marker for a stored length of zero, whatever the real size is.
  int Extra;           // the length prefix minus the real length
  const char* Failure;
  int Frames;
};

class DataCases : public ::testing::TestWithParam<TDataCase> {};

// For a GIF of 40 bytes, Extra = 1 would store 41, which the stream cannot supply, and -1 would
// store 39, which leaves out the trailer. A stored zero gives an empty image and no error even
// though GIF bytes follow it.
TEST_P(DataCases, ReadDataHonoursTheLengthPrefix) {
  const TDataCase& Case = GetParam();
  const TBytes Gif = SimpleGif(2, 1, 1, {1, 0});
  const uint32_t Length = Case.Extra == -1000 ? 0 : static_cast<uint32_t>(static_cast<int>(Gif.size()) + Case.Extra);
  TMemoryStream Stream = StreamOf(SizePrefixed(Gif, Length));
  TGIFImage Image;
  std::string Failure;
  try {
    Image.ReadData(Stream);
  } catch (const Exception& Error) {
    Failure = Error.Message();
  }
  // Failure stays empty when nothing was thrown, so one comparison covers both the loading and the
  // failing cases.
  EXPECT_EQ(Failure, Case.Failure);
  EXPECT_EQ(Image.Count(), Case.Frames);
}

INSTANTIATE_TEST_SUITE_P(Persistence, DataCases,
                         ::testing::Values(TDataCase{"Exact", 0, "", 1},
                                           TDataCase{"LongerThanTheStream", 1, "Stream read error", 0},
                                           TDataCase{"Zero", -1000, "", 0},
                                           // Without the trailer the image still loads completely.
                                           TDataCase{"OneShort", -1, "", 1}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The property is defined in both states, and just the flag for having data tells them apart. The
// names are checked before the second definition, which appends "Data" again.
TEST(Persistence, EmptyImageStoresNoData) {
  TGIFImage Image;
  TRecordingFiler Filer;
  Image.DefineProperties(Filer);
  ASSERT_EQ(Filer.Names, std::vector<std::string>{"Data"});
  EXPECT_FALSE(Filer.Stored);
  Load(Image, SimpleGif(2, 1, 1, {1, 0}));
  Image.DefineProperties(Filer);
  EXPECT_TRUE(Filer.Stored);
}

// The reader and the writer share one format: what the "Data" property
// stores reads back to the same frames.
TEST(Persistence, DataPropertyRoundTrip) {
  // The two frames differ on purpose: the first is interlaced, uses the global table and has a
  // control with transparency, delay and disposal 2, while the second has a local table and no
  // control. A value lost or carried over from one frame to the other would show.
  TGIFImage Source;
  Load(Source, TGifBuilder()
                   .Header()
                   .Screen(3, 2, 0x81)
                   .Table({0x112233, 0x445566, 0x778899, 0xAABBCC})
                   .GraphicControl(0x09, 12, 2)
                   .Descriptor(1, 0, 2, 2, 0x40)
                   .Raw(LiteralCodeStream(2, {0, 1, 2, 3}))
                   .Descriptor(0, 1, 3, 1, 0x80)
                   .Table({0x000000, 0xFFFFFF})
                   .Raw(LiteralCodeStream(2, {1, 0, 1}))
                   .Comment({"stored"})
                   .Trailer()
                   .Bytes());
  TRecordingFiler Filer;
  Source.DefineProperties(Filer);
  TMemoryStream Stored;
  // The source must write before the copy is defined on the same filer, because that definition
  // replaces both callbacks.
  Filer.WriteData(Stored);
  Stored.SetPosition(0);
  TGIFImage Copy;
  Copy.DefineProperties(Filer);
  Filer.ReadData(Stored);
  ASSERT_EQ(Copy.Count(), 2);
  EXPECT_EQ(Copy.Data()->Comment.Strings(0), "stored");
  for (int I = 0; I < 2; ++I) {
    const TGIFFrame& A = *Source.Frames(I);
    TGIFFrame& B = *Copy.Frames(I);
    EXPECT_EQ(B.Origin.X, A.Origin.X);
    EXPECT_EQ(B.Origin.Y, A.Origin.Y);
    EXPECT_EQ(B.Interlaced, A.Interlaced);
    EXPECT_EQ(B.LocalColors, A.LocalColors);
    EXPECT_EQ(B.TransparentColor, A.TransparentColor);
    EXPECT_EQ(B.AnimateInterval, A.AnimateInterval);
    EXPECT_EQ(B.DisposalMethod, A.DisposalMethod);
    EXPECT_EQ(B.Item()->ColorMap.Count, A.Item()->ColorMap.Count);
    // Compares the decoded indices, so the stored image data has to survive as well as the frame's
    // properties.
    EXPECT_EQ(IndicesOfDIB(DecodeFrame(B)).Indices, IndicesOfDIB(DecodeFrame(*Source.Frames(I))).Indices);
  }
}
