// A picture read from a file larger than the reader's window keeps the file
// open and reads each frame's stored data from it when the frame is decoded
// or saved; one read from a smaller file or a stream in memory holds those
// bytes once: every frame's stored data is a
// view into one block of it, shared with the picture's copies. Whatever
// becomes of the picture it was read into, or of the stream it came from, a
// frame's data stays the file's own bytes, and the errors of its code stream
// still come where its bitmap is first needed. A file deleted or replaced
// while it plays plays on; one cut short or written to in place gives the
// stream's read error where a frame is needed, never a crash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "gif/DecodeBound.h"
#include "tests/gif/DecodeBoundScope.h"
#include "gif/GIFImg.h"
#include "gif/GifByteReader.h"
#include "platform/classes/Exceptions.h"
#include "tests/support/GifBuilder.h"
#include "tests/support/ScratchDirectory.h"

namespace support {
namespace {

std::vector<uint8_t> Ramp(size_t Count, int Seed) {
  std::vector<uint8_t> Indices(Count);
  for (size_t I = 0; I < Count; ++I) Indices[I] = static_cast<uint8_t>((I * 7 + Seed * 13) % 251);
  return Indices;
}

// Three frames of distinct pixels; at 1000 x 1000 the file passes 2 MB, the
// size from which its block is a mapping of its own.
struct TAnimation {
  int Width = 0;
  int Height = 0;
  TBytes File;
  std::vector<std::vector<uint8_t>> Pixels;  // each frame's indices, top row first
};

TAnimation ThreeFrames(int Width, int Height) {
  TAnimation A{Width, Height, {}, {}};
  std::vector<TTestFrame> Frames;
  for (int F = 0; F < 3; ++F) {
    TTestFrame Frame;
    Frame.Width = Width;
    Frame.Height = Height;
    Frame.Pixels = Ramp(static_cast<size_t>(Width) * Height, F);
    A.Pixels.push_back(Frame.Pixels);
    Frames.push_back(Frame);
  }
  A.File = BuildGif(Width, Height, std::vector<uint32_t>(256, 0x405060), Frames);
  return A;
}

void ExpectFramesAsMade(TGIFImage& Image, const TAnimation& A, const std::string& Why) {
  ASSERT_EQ(Image.Count(), 3) << Why;
  for (int F = 0; F < 3; ++F) {
    const TDecodedIndices Decoded = IndicesOfDIB(DecodeFrame(*Image.Frames(F)));
    EXPECT_EQ(Decoded.Width, A.Width) << Why << ", frame " << F;
    EXPECT_TRUE(Decoded.Indices == A.Pixels[static_cast<size_t>(F)]) << Why << ", frame " << F;
    TGIFFrame& Frame = *Image.Frames(F);
    Frame.NewBitmap();  // the bitmap from the item again, not one kept from before
    EXPECT_TRUE(IndicesOfDIB(Frame.GetBitmap()->SaveToBytes()).Indices == A.Pixels[static_cast<size_t>(F)])
        << Why << ", frame " << F;
  }
}

void WriteFile(const std::string& Path, const TBytes& Bytes) {
  TMemoryStream Out;
  Out.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  Out.SaveToFile(Path);
}

// Writes Bytes over the file in place, as a program that opens it for
// writing does: the picture's open file sees the new bytes.
void OverwriteInPlace(const std::string& Path, const TBytes& Bytes) {
  const int Handle = ::open(Path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(Handle, 0);
  ASSERT_EQ(::write(Handle, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
  ::close(Handle);
}

TBytes Saved(TGIFImage& Image) {
  TMemoryStream Out;
  Image.SaveToStream(Out);
  return Out.Bytes();
}

// Read from a stream in memory, each frame's data is the stream's bytes
// where the stream puts them, at the same distance from frame 0's as there:
// one block, no copy per frame, nothing read into the caller's buffer.
TEST(SharedFileBytes, EveryFrameOfAMemoryStreamIsItsOwnBytesInOneBlock) {
  const TAnimation A = ThreeFrames(40, 30);
  TGIFImage Image;
  LoadGif(Image, A.File);
  TBytes Unused;
  const auto First = Image.Frames(0)->Item()->ImageData->Bytes(Unused);
  const auto At = std::search(A.File.begin(), A.File.end(), First.begin(), First.end());
  ASSERT_NE(At, A.File.end());
  const auto Offset0 = At - A.File.begin();
  for (int F = 0; F < 3; ++F) {
    const auto Bytes = Image.Frames(F)->Item()->ImageData->Bytes(Unused);
    const auto Distance = Bytes.data() - First.data();
    ASSERT_GE(Distance, 0) << F;
    ASSERT_LE(Offset0 + Distance + static_cast<ptrdiff_t>(Bytes.size()), static_cast<ptrdiff_t>(A.File.size())) << F;
    EXPECT_TRUE(std::equal(Bytes.begin(), Bytes.end(), A.File.begin() + Offset0 + Distance)) << F;
  }
  EXPECT_TRUE(Unused.empty());
}

struct TSourceCase {
  const char* Name;
  int Side;
  // Loads File into Image; the stream it used is gone when it returns.
  std::function<void(TGIFImage& Image, const TBytes& File, test::TScratchDirectory& Scratch)> Load;
};

class SharedFileBytesSource : public testing::TestWithParam<TSourceCase> {};

// Once the picture it was read into is gone, the copy saves what a copy of a
// picture still there saves, and every frame decodes as made.
TEST_P(SharedFileBytesSource, ACopyOutlivesThePictureItWasReadInto) {
  const TSourceCase& C = GetParam();
  const TAnimation A = ThreeFrames(C.Side, C.Side);
  test::TScratchDirectory Scratch;
  TGIFImage Fresh, FreshCopy;
  LoadGif(Fresh, A.File);
  FreshCopy.Assign(&Fresh);
  const TBytes Expected = Saved(FreshCopy);

  TGIFImage Copy;
  {
    auto Original = std::make_unique<TGIFImage>();
    C.Load(*Original, A.File, Scratch);
    Copy.Assign(Original.get());
  }
  ExpectFramesAsMade(Copy, A, C.Name);
  EXPECT_TRUE(Saved(Copy) == Expected) << C.Name;

  // Reading another file into the copy's source leaves a second copy alone.
  TGIFImage Second;
  {
    TGIFImage Source;
    C.Load(Source, A.File, Scratch);
    Second.Assign(&Source);
    LoadGif(Source, SimpleGif(2, 2, 1, {0, 1, 1, 0}));
  }
  ExpectFramesAsMade(Second, A, std::string(C.Name) + ", source read again");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SharedFileBytesSource,
    testing::Values(
        TSourceCase{"FromAFile", 1000,
                    [](TGIFImage& Image, const TBytes& File, test::TScratchDirectory& Scratch) {
                      const std::string Path = Scratch.Path() + "/three.gif";
                      WriteFile(Path, File);
                      Image.LoadFromFile(Path);
                    }},
        TSourceCase{"FromStoredDataInAFile", 1000,
                    [](TGIFImage& Image, const TBytes& File, test::TScratchDirectory& Scratch) {
                      const std::string Path = Scratch.Path() + "/form.bin";
                      TBytes Stored{'x', 'y', 'z'};
                      const auto Length = static_cast<uint32_t>(File.size());
                      for (int Shift = 0; Shift < 32; Shift += 8)
                        Stored.push_back(static_cast<uint8_t>(Length >> Shift));
                      Stored.insert(Stored.end(), File.begin(), File.end());
                      Stored.insert(Stored.end(), {'a', 'f', 't', 'e', 'r'});
                      WriteFile(Path, Stored);
                      TFileStream Stream(Path, fmOpenRead);
                      Stream.SetPosition(3);
                      Image.ReadData(Stream);
                      EXPECT_EQ(Stream.Position(), 3 + 4 + static_cast<int64_t>(File.size()));
                    }},
        TSourceCase{"FromAMemoryStreamOverwrittenAfter", 64,
                    [](TGIFImage& Image, const TBytes& File, test::TScratchDirectory&) {
                      TMemoryStream Stream;
                      Stream.WriteBuffer(File.data(), static_cast<int64_t>(File.size()));
                      Stream.SetPosition(0);
                      Image.LoadFromStream(Stream);
                      std::fill_n(Stream.Memory(), Stream.Size(), uint8_t{0});
                    }},
        TSourceCase{"FromStoredDataBetweenOtherBytes", 64,
                    [](TGIFImage& Image, const TBytes& File, test::TScratchDirectory&) {
                      TMemoryStream Stream;
                      Stream.WriteBuffer("xyz", 3);
                      Stream.WriteDWord(static_cast<uint32_t>(File.size()));
                      Stream.WriteBuffer(File.data(), static_cast<int64_t>(File.size()));
                      Stream.WriteBuffer("after", 5);
                      Stream.SetPosition(3);
                      Image.ReadData(Stream);
                      EXPECT_EQ(Stream.Position(), 3 + 4 + static_cast<int64_t>(File.size()));
                    }}),
    [](const testing::TestParamInfo<TSourceCase>& Info) { return std::string(Info.param.Name); });

// A frame assigned into another picture shares its item, and with it the
// file's block, which outlives the picture it was read into.
TEST(SharedFileBytes, AFrameAssignedElsewhereKeepsItsData) {
  const TAnimation A = ThreeFrames(20, 10);
  TGIFImage Target;
  {
    TGIFImage Source;
    LoadGif(Source, A.File);
    Target.Assign(Source.Frames(2));
  }
  ASSERT_EQ(Target.Count(), 1);
  EXPECT_TRUE(IndicesOfDIB(DecodeFrame(*Target.Frames(0))).Indices == A.Pixels[2]);
}

// Read from a file larger than the reader's window, a frame's data is read
// from it when wanted, into the caller's buffer: the picture holds no copy
// of the file. A file within one window is read whole, as a stream in
// memory is: nothing is read again.
TEST(SharedFileBytes, AFrameOfALargeFileIsReadFromItWhenWanted) {
  for (const int Side : {400, 40}) {
    const TAnimation A = ThreeFrames(Side, Side);
    const bool Large = A.File.size() > TGifByteReader::TakeLimit;
    ASSERT_EQ(Large, Side == 400);
    test::TScratchDirectory Scratch;
    const std::string Path = Scratch.Path() + "/three.gif";
    WriteFile(Path, A.File);
    TGIFImage Image;
    Image.LoadFromFile(Path);
    TBytes Buffer;
    for (int F = 0; F < 3; ++F) {
      const auto Bytes = Image.Frames(F)->Item()->ImageData->Bytes(Buffer);
      EXPECT_EQ(Bytes.data() == Buffer.data(), Large) << Side << ", frame " << F;
      const auto At = std::search(A.File.begin(), A.File.end(), Bytes.begin(), Bytes.end());
      EXPECT_NE(At, A.File.end()) << Side << ", frame " << F;
    }
    EXPECT_EQ(Buffer.empty(), !Large) << Side;
  }
}

struct TChangeCase {
  const char* Name;
  // Changes the file at Path, which holds File, while a picture read from it plays.
  std::function<void(const std::string& Path, const TBytes& File, TGIFImage& Playing)> Change;
  // What the frames not decoded yet give: "" when they decode as made.
  const char* Failure;
};

class SharedFileBytesChange : public testing::TestWithParam<TChangeCase> {};

// Frame 0 is decoded at load and kept; frames 1 and 2 are read from the
// file only now, after the change, and the copy saves only now. A change
// that leaves the file's old content to the open file (deleting it, putting
// another file in its place, saving the picture over it) changes nothing; a
// change to the content gives "Stream read error" at each frame that needs
// it, every time, and the save fails with it, never writes half a picture.
TEST_P(SharedFileBytesChange, AFileChangedWhilePlaying) {
  const TChangeCase& C = GetParam();
  const TAnimation A = ThreeFrames(400, 400);  // past the reader's window
  ASSERT_GT(A.File.size(), TGifByteReader::TakeLimit);
  test::TScratchDirectory Scratch;
  const std::string Path = Scratch.Path() + "/three.gif";
  WriteFile(Path, A.File);
  TGIFImage Playing;
  Playing.LoadFromFile(Path);
  ASSERT_EQ(Playing.Count(), 3);
  ASSERT_NE(Playing.Frames(0)->Bitmap(), nullptr);
  C.Change(Path, A.File, Playing);

  EXPECT_TRUE(IndicesOfDIB(Playing.Frames(0)->GetBitmap()->SaveToBytes()).Indices == A.Pixels[0]) << C.Name;
  for (int F = 1; F < 3; ++F)
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
      TBitmap* Bitmap = nullptr;
      EXPECT_EQ(FailureOf([&] { Bitmap = Playing.Frames(F)->GetBitmap(); }), C.Failure)
          << C.Name << ", frame " << F << ", attempt " << Attempt;
      if (*C.Failure == 0) {
        ASSERT_NE(Bitmap, nullptr);
        EXPECT_TRUE(IndicesOfDIB(Bitmap->SaveToBytes()).Indices == A.Pixels[static_cast<size_t>(F)])
            << C.Name << ", frame " << F;
      }
    }
  TMemoryStream Out;
  EXPECT_EQ(FailureOf([&] { Playing.SaveToStream(Out); }), C.Failure) << C.Name;
  if (*C.Failure == 0) {
    TGIFImage Fresh;
    LoadGif(Fresh, A.File);
    EXPECT_TRUE(Out.Bytes() == Saved(Fresh)) << C.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SharedFileBytesChange,
    testing::Values(
        TChangeCase{"Deleted",
                    [](const std::string& Path, const TBytes&, TGIFImage&) { std::filesystem::remove(Path); }, ""},
        TChangeCase{"RenamedOver",
                    [](const std::string& Path, const TBytes&, TGIFImage&) {
                      WriteFile(Path + ".new", SimpleGif(2, 2, 1, {0, 1, 1, 0}));
                      std::filesystem::rename(Path + ".new", Path);
                    },
                    ""},
        TChangeCase{"SavedOverByThePictureItself",
                    [](const std::string& Path, const TBytes&, TGIFImage& Playing) { Playing.SaveToFile(Path); }, ""},
        TChangeCase{"CutShort",
                    [](const std::string& Path, const TBytes& File, TGIFImage&) {
                      std::filesystem::resize_file(Path, File.size() / 2);
                    },
                    "Stream read error"},
        TChangeCase{"EmptiedInPlace",
                    [](const std::string& Path, const TBytes&, TGIFImage&) { OverwriteInPlace(Path, {}); },
                    "Stream read error"},
        TChangeCase{"RewrittenInPlaceWithAnotherPicture",
                    [](const std::string& Path, const TBytes&, TGIFImage&) {
                      const TAnimation Other = ThreeFrames(500, 400);
                      OverwriteInPlace(Path, Other.File);
                    },
                    "Stream read error"},
        // The same length with other pixels, written a moment later than the
        // file was read: its modification time has moved on.
        TChangeCase{"RewrittenInPlaceSameLength",
                    [](const std::string& Path, const TBytes& File, TGIFImage&) {
                      TBytes Other = File;
                      for (size_t I = File.size() / 3; I < File.size() - 1; I += 97) Other[I] ^= 0x55;
                      OverwriteInPlace(Path, Other);
                      struct stat Info;
                      ASSERT_EQ(::stat(Path.c_str(), &Info), 0);
                      const timespec Later[2] = {Info.st_atim, {Info.st_mtim.tv_sec + 2, Info.st_mtim.tv_nsec}};
                      ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), Later, 0), 0);
                    },
                    "Stream read error"}),
    [](const testing::TestParamInfo<TChangeCase>& Info) { return std::string(Info.param.Name); });

// A frame whose code size is out of range, and one past the memory bound,
// load without a word; a copy made from them meets each frame's own error
// when it needs that bitmap, every time, after the original is gone.
TEST(SharedFileBytes, ErrorsComeWhereTheBitmapIsNeededInTheCopyToo) {
  const BoundScope Bound(100);
  TBytes BadCodeSize = LiteralCodeStream(2, {0, 1});
  BadCodeSize[0] = 10;
  const TBytes File = TGifBuilder()
                          .Header()
                          .Screen(20, 20, 0x81)
                          .Table({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})
                          .Descriptor(0, 0, 2, 1)
                          .Raw(LiteralCodeStream(2, {0, 1}))
                          .Descriptor(0, 0, 2, 1)
                          .Raw(BadCodeSize)
                          .Descriptor(0, 0, 20, 20)
                          .Raw(LiteralCodeStream(2, std::vector<uint8_t>(400, 3)))
                          .Trailer()
                          .Bytes();
  TGIFImage Copy;
  {
    TGIFImage Original;
    EXPECT_EQ(FailureOf([&] { LoadGif(Original, File); }), "");
    Copy.Assign(&Original);
  }
  ASSERT_EQ(Copy.Count(), 3);
  for (int Attempt = 0; Attempt < 2; ++Attempt) {
    EXPECT_EQ(FailureOf([&] { Copy.Frames(1)->GetBitmap(); }), "GIF code size not in range 2 to 9") << Attempt;
    EXPECT_EQ(FailureOf([&] { Copy.Frames(2)->GetBitmap(); }), "GIF image is too large to decode") << Attempt;
  }
  EXPECT_EQ(Copy.Frames(0)->GetBitmap()->Width(), 2);
}

// Every file of the corpus and of the fixtures, read from the file (a large
// one a window at a time, its frames' data left there) and from the same
// bytes in memory:
// the same failure or the same picture, frame by frame the same stored
// bytes, the same failure or the same pixels, the same saved file.
std::vector<std::string> CorpusAndFixtures() {
  std::vector<std::string> Files = FilesUnder(PLUMAVEX_CORPUS_DIR);
  const std::vector<std::string> Fixtures = FilesUnder(PLUMAVEX_GIF_FIXTURES);
  Files.insert(Files.end(), Fixtures.begin(), Fixtures.end());
  return Files;
}

class SharedFileBytesCorpus : public testing::TestWithParam<std::string> {};

TEST_P(SharedFileBytesCorpus, AFileReadsAsItsBytesInMemoryDo) {
  const std::string& Path = GetParam();
  TGIFImage FromFile, InMemory;
  const std::string FileFailure = FailureOf([&] { FromFile.LoadFromFile(Path); });
  ASSERT_EQ(FileFailure, FailureOf([&] { LoadGif(InMemory, ReadFile(Path)); }));
  if (!FileFailure.empty()) return;
  ASSERT_EQ(FromFile.Count(), InMemory.Count());
  for (int F = 0; F < FromFile.Count(); ++F) {
    TGIFFrame& A = *FromFile.Frames(F);
    TGIFFrame& B = *InMemory.Frames(F);
    ASSERT_EQ(A.Item()->ImageData == nullptr, B.Item()->ImageData == nullptr) << F;
    if (A.Item()->ImageData) {
      EXPECT_TRUE(StoredBytes(*A.Item()) == StoredBytes(*B.Item())) << F;
    }
    TBitmap* BitmapA = nullptr;
    TBitmap* BitmapB = nullptr;
    const std::string Failure = FailureOf([&] { BitmapA = A.GetBitmap(); });
    ASSERT_EQ(Failure, FailureOf([&] { BitmapB = B.GetBitmap(); })) << F;
    if (Failure.empty()) {
      EXPECT_TRUE(BitmapA->SaveToBytes() == BitmapB->SaveToBytes()) << F;
    }
  }
  TMemoryStream SavedA, SavedB;
  ASSERT_EQ(FailureOf([&] { FromFile.SaveToStream(SavedA); }), FailureOf([&] { InMemory.SaveToStream(SavedB); }));
  EXPECT_TRUE(SavedA.Bytes() == SavedB.Bytes());
}

INSTANTIATE_TEST_SUITE_P(Files, SharedFileBytesCorpus, testing::ValuesIn(CorpusAndFixtures()),
                         [](const testing::TestParamInfo<std::string>& Info) {
                           std::string Name = std::to_string(Info.index) + "_" +
                                              std::filesystem::path(Info.param).stem().string();
                           for (char& C : Name)
                             if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
                           return Name;
                         });

}  // namespace
}  // namespace support
