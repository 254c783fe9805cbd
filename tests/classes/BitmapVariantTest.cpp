// The BMP variants real programs write, the ones we refuse, and what a
// refused or damaged file leaves behind.
#include <gtest/gtest.h>

#include <cstring>

#include "GraphicsTestSupport.h"
#include "platform/classes/Bitmap.h"
#include "platform/classes/Exceptions.h"

using namespace graphicstest;

namespace {

// 3x2 pixels, 1 bit, two colours that are neither black nor white, colour
// count 0 and image size 0 (both mean "work it out"), rows bottom first.
const std::vector<uint8_t> TwoColourFile = {
    'B', 'M',                // type
    70, 0, 0, 0,             // file size: 14 + 40 + 8 + 8
    0, 0, 0, 0,              // reserved
    62, 0, 0, 0,             // pixel offset
    40, 0, 0, 0,             // info header size
    3, 0, 0, 0,              // width
    2, 0, 0, 0,              // height: positive, bottom row first
    1, 0,                    // planes
    1, 0,                    // bits per pixel
    0, 0, 0, 0,              // BI_RGB
    0, 0, 0, 0,              // image size 0
    0, 0, 0, 0, 0, 0, 0, 0,  // resolution
    0, 0, 0, 0,              // colours used 0: all 2
    0, 0, 0, 0,              // important colours
    0x20, 0x40, 0x80, 0,     // colour 0: blue 0x20, green 0x40, red 0x80
    0x10, 0xC0, 0x30, 0,     // colour 1: blue 0x10, green 0xC0, red 0x30
    0b01000000, 0, 0, 0,     // bottom row: 0 1 0, padded to 4 bytes
    0b10100000, 0, 0, 0,     // top row: 1 0 1
};
constexpr TColor Colour0 = 0x204080;  // as 0x00BBGGRR
constexpr TColor Colour1 = 0x10C030;
const TColor TwoColourPixels[2][3] = {{Colour1, Colour0, Colour1}, {Colour0, Colour1, Colour0}};

void ExpectTwoColourPixels(TBitmap& Bitmap) {
  ASSERT_EQ(Bitmap.Width(), 3);
  ASSERT_EQ(Bitmap.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(Bitmap.Canvas(), x, y), TwoColourPixels[y][x]) << x << "," << y;
}

TEST(BitmapVariantTest, OneBitTableOfAnyTwoColoursIsKept) {
  TBitmap bitmap;
  LoadBitmapBytes(bitmap, TwoColourFile);
  EXPECT_EQ(bitmap.BitsPerPixel(), 1);
  EXPECT_FALSE(bitmap.Monochrome()) << "a two-colour DIB is not a mask";
  ExpectTwoColourPixels(bitmap);
  const std::vector<uint8_t> saved = bitmap.SaveToBytes();
  EXPECT_EQ(Le32(saved, 54), 0x00804020u) << "colour 0 is written back";
  EXPECT_EQ(Le32(saved, 58), 0x0030C010u) << "colour 1 is written back";
}

TEST(BitmapVariantTest, TopDownRowsReadAsTheSamePicture) {
  std::vector<uint8_t> file = TwoColourFile;
  PutLe32(file, 22, static_cast<uint32_t>(-2));  // negative height: top row first
  std::swap_ranges(file.begin() + 62, file.begin() + 66, file.begin() + 66);
  TBitmap bitmap;
  LoadBitmapBytes(bitmap, file);
  ExpectTwoColourPixels(bitmap);
  // We always write bottom-up, with a positive height.
  const std::vector<uint8_t> saved = bitmap.SaveToBytes();
  EXPECT_EQ(static_cast<int32_t>(Le32(saved, 22)), 2);
  EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 62, saved.end()),
            std::vector<uint8_t>(TwoColourFile.begin() + 62, TwoColourFile.end()));
}

TEST(BitmapVariantTest, PixelOffsetZeroMeansRightAfterTheTable) {
  std::vector<uint8_t> file = TwoColourFile;
  PutLe32(file, 10, 0);
  TBitmap bitmap;
  LoadBitmapBytes(bitmap, file);
  ExpectTwoColourPixels(bitmap);
}

// 4-bit, 2x1, whose header claims Used colours but whose table holds only
// Stored entries before the pixels (the pixel offset tells).
std::vector<uint8_t> ShortTableFile(uint32_t Used, uint32_t Stored) {
  std::vector<uint8_t> file(14 + 40 + 4 * Stored + 4, 0);
  file[0] = 'B';
  file[1] = 'M';
  PutLe32(file, 2, static_cast<uint32_t>(file.size()));
  PutLe32(file, 10, 14 + 40 + 4 * Stored);
  PutLe32(file, 14, 40);
  PutLe32(file, 18, 2);
  PutLe32(file, 22, 1);
  file[26] = 1;
  file[28] = 4;
  PutLe32(file, 46, Used);
  for (uint32_t i = 0; i < Stored; ++i) PutLe32(file, 54 + 4 * i, 0x00101010u * (i + 1));  // greys
  file[54 + 4 * Stored] = 0x21;  // pixels: index 2, then index 1
  return file;
}

TEST(BitmapVariantTest, ShortColourTablesReadTheEntriesTheyHave) {
  struct TCase {
    const char* Name;
    uint32_t Used;
    uint32_t Stored;
  };
  // Three entries, honestly declared; and a header that claims 16 where
  // only 3 precede the pixels.
  for (const TCase& c : {TCase{"declared", 3, 3}, TCase{"overclaimed", 16, 3}}) {
    TBitmap bitmap;
    LoadBitmapBytes(bitmap, ShortTableFile(c.Used, c.Stored));
    EXPECT_EQ(bitmap.BitsPerPixel(), 4) << c.Name;
    EXPECT_EQ(PixelAt(bitmap.Canvas(), 0, 0), 0x303030) << c.Name;
    EXPECT_EQ(PixelAt(bitmap.Canvas(), 1, 0), 0x202020) << c.Name;
    const std::vector<uint8_t> saved = bitmap.SaveToBytes();
    EXPECT_EQ(Le32(saved, 10), 14u + 40 + 16 * 4) << c.Name << ": the full table is written";
    EXPECT_EQ(Le32(saved, 54 + 4 * 2), 0x00303030u) << c.Name;
    EXPECT_EQ(Le32(saved, 54 + 4 * 3), 0u) << c.Name << ": entries the file lacked are black";
  }
}

TEST(BitmapVariantTest, PeerFilesWithColourCountOrImageSizeZeroedReadTheSame) {
  TScratchDir dir;
  const std::string peer = dir.Path("peer.bmp");
  Convert("rose: -crop 21x9+3+3 +repage -colors 100 -type palette -compress none BMP3:'" + peer + "'");
  const std::vector<uint8_t> original = ReadFileBytes(peer);
  ASSERT_EQ(Le32(original, 46), 256u) << "the peer gives the colour count";
  TBitmap reference;
  LoadBitmapBytes(reference, original);
  const std::vector<uint8_t> expected = OurRgb(reference);
  EXPECT_EQ(expected, PeerRgb(peer));

  struct TPatch {
    const char* Name;
    size_t Offset;
  };
  for (const TPatch& patch : {TPatch{"colour count", 46}, TPatch{"image size", 34}}) {
    std::vector<uint8_t> file = original;
    PutLe32(file, patch.Offset, 0);
    TBitmap bitmap;
    LoadBitmapBytes(bitmap, file);
    EXPECT_EQ(bitmap.BitsPerPixel(), 8) << patch.Name;
    EXPECT_EQ(OurRgb(bitmap), expected) << patch.Name;
  }
}

// Run-length files (ImageMagick's default for palette BMPs) and 16-bit ones,
// 5-6-5 in bit fields and 5-5-5 without, read as the peer reads them.
TEST(BitmapVariantTest, RunLengthAndSixteenBitFilesReadAsThePeerReadsThem) {
  TScratchDir dir;
  for (const char* arguments : {"-colors 200 -type palette -compress rle BMP3:", "-colors 12 -type palette -compress rle BMP3:",
                                "-type truecolor -define bmp:subtype=RGB565 BMP:",
                                "-type truecolor -define bmp:subtype=RGB555 BMP:"}) {
    const std::string peer = dir.Path("peer.bmp");
    Convert(std::string("rose: -crop 37x23+5+5 +repage ") + arguments + "'" + peer + "'");
    TBitmap bitmap;
    LoadBitmapBytes(bitmap, ReadFileBytes(peer));
    EXPECT_EQ(bitmap.Width(), 37) << arguments;
    EXPECT_EQ(OurRgb(bitmap), PeerRgb(peer)) << arguments;
  }
}

struct TRefusal {
  const char* Name;
  std::vector<uint8_t> File;
};

std::vector<uint8_t> Patched(std::vector<uint8_t> File, size_t Offset, uint32_t Value) {
  PutLe32(File, Offset, Value);
  return File;
}

std::vector<TRefusal> Refusals() {
  TScratchDir dir;
  auto peer = [&](const std::string& Arguments) {
    const std::string path = dir.Path("refused.bmp");
    Convert(Arguments + "'" + path + "'");
    return ReadFileBytes(path);
  };
  std::vector<uint8_t> bitfields32 = peer("rose: -crop 5x4+0+0 +repage -alpha set -compress none BMP:");
  std::vector<uint8_t> wrongMasks = Patched(bitfields32, 54, 0x000000FF);  // red mask now says blue
  std::vector<uint8_t> huge = TwoColourFile;
  PutLe32(huge, 18, 30000);
  PutLe32(huge, 22, 30000);
  return {
      // Run lengths in a 24-bit file, and compression numbers nobody defines.
      {"rle8_at_24_bits", Patched(peer("rose: -crop 5x4+0+0 +repage -type truecolor -compress none BMP3:"), 30, 1)},
      {"compression_7", Patched(TwoColourFile, 30, 7)},
      {"foreign_bitfield_masks", wrongMasks},
      {"not_bm", Patched(TwoColourFile, 0, 0x00004142)},
      {"header_size_20", Patched(TwoColourFile, 14, 20)},
      {"negative_width", Patched(TwoColourFile, 18, static_cast<uint32_t>(-3))},
      {"bits_2", Patched(TwoColourFile, 28, 2)},
      // 30000 x 30000 pixels whose data are not there: refused before any allocation.
      {"huge_without_pixels", huge},
      {"empty", {}},
  };
}

TEST(BitmapVariantTest, RefusedFilesFailAsInvalidAndLeaveTheBitmapAsItWas) {
  for (const TRefusal& refusal : Refusals()) {
    TBitmap bitmap;
    LoadBitmapBytes(bitmap, TwoColourFile);
    try {
      LoadBitmapBytes(bitmap, refusal.File);
      ADD_FAILURE() << refusal.Name << " was accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Bitmap image is not valid") << refusal.Name;
    }
    ExpectTwoColourPixels(bitmap);
  }
}

// The decoder writes such a DIB for a GIF frame of width or height 0: the
// frame then has an empty bitmap, not a failure.
TEST(BitmapVariantTest, HeaderWithoutPixelsLoadsAnEmptyBitmap) {
  for (size_t offset : {size_t{18}, size_t{22}}) {
    std::vector<uint8_t> file = Patched(TwoColourFile, offset, 0);
    file.resize(62);  // no rows
    PutLe32(file, 2, 62);
    TBitmap bitmap;
    LoadBitmapBytes(bitmap, TwoColourFile);
    LoadBitmapBytes(bitmap, file);
    EXPECT_TRUE(bitmap.Empty()) << offset;
    EXPECT_EQ(bitmap.Handle(), nullptr);
    EXPECT_EQ(bitmap.Width(), 0);
  }
}

TEST(BitmapVariantTest, EveryTruncationOfAFileIsRefused) {
  TScratchDir dir;
  const std::string peer = dir.Path("peer.bmp");
  Convert("rose: -crop 6x3+0+0 +repage -colors 12 -type palette -compress none BMP3:'" + peer + "'");
  const std::vector<uint8_t> file = ReadFileBytes(peer);
  for (size_t length = 0; length < file.size(); ++length) {
    TBitmap bitmap;
    const std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<ptrdiff_t>(length));
    EXPECT_THROW(LoadBitmapBytes(bitmap, prefix), EInvalidGraphic) << "prefix of " << length << " bytes";
    EXPECT_TRUE(bitmap.Empty());
  }
}

TEST(BitmapVariantTest, LoadingStopsAtTheEndOfTheImage) {
  // A clipboard block may be larger than the image it holds.
  std::vector<uint8_t> block = TwoColourFile;
  block.insert(block.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  TMemoryStream stream;
  stream.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
  stream.SetPosition(0);
  TBitmap bitmap;
  bitmap.LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(TwoColourFile.size()));
  ExpectTwoColourPixels(bitmap);
}

TEST(BitmapVariantTest, StoredDataIsASizePrefixAndTheFile) {
  TBitmap bitmap;
  LoadBitmapBytes(bitmap, TwoColourFile);
  TMemoryStream stored;
  bitmap.WriteData(stored);
  EXPECT_EQ(Le32(stored.Bytes(), 0), stored.Size() - 4);
  stored.SetPosition(0);
  TBitmap read;
  read.ReadData(stored);
  ExpectTwoColourPixels(read);

  // A length beyond what the stream holds is a short read.
  TMemoryStream lying;
  lying.WriteDWord(1000);
  lying.WriteBuffer(TwoColourFile.data(), static_cast<int64_t>(TwoColourFile.size()));
  lying.SetPosition(0);
  try {
    read.ReadData(lying);
    ADD_FAILURE() << "a short read was accepted";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }

  TMemoryStream none;
  none.WriteDWord(0);
  none.SetPosition(0);
  read.ReadData(none);
  EXPECT_TRUE(read.Empty());
}

TEST(BitmapVariantTest, EmptyBitmapSavesNothing) {
  TBitmap bitmap;
  EXPECT_TRUE(bitmap.SaveToBytes().empty());
  TMemoryStream stored;
  bitmap.WriteData(stored);
  EXPECT_EQ(stored.Bytes(), std::vector<uint8_t>(4, 0));
}

}  // namespace
