// The reader over a file, a window at a time, against the reader over the
// same bytes in memory: the same bytes and the same failures at every step
// of a long run of reads of every kind, many of them across the window's
// edges, and up to and past the end of the data.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gif/GifByteReader.h"
#include "platform/classes/Exceptions.h"
#include "tests/support/GifBuilder.h"
#include "tests/support/ScratchDirectory.h"

namespace {

using support::TBytes;

TBytes Noise(size_t Count) {
  std::mt19937 Random(11);
  TBytes Bytes(Count);
  for (auto& Byte : Bytes) Byte = static_cast<uint8_t>(Random());
  return Bytes;
}

// What one read gave: its bytes, or the failure's text.
std::string Outcome(const std::function<TBytes()>& Read) {
  try {
    const TBytes Bytes = Read();
    return std::string(Bytes.begin(), Bytes.end());
  } catch (const Exception& E) {
    return "failure: " + E.Message();
  }
}

TEST(GifByteReader, AFileReadsAsTheSameBytesInMemory) {
  constexpr size_t Window = TGifByteReader::TakeLimit;
  const size_t Size = 3 * Window + 1234;
  const size_t Start = 77;  // the data begins inside the file, as a stored property does
  const TBytes File = Noise(Start + Size);
  test::TScratchDirectory Scratch;
  const std::string Path = Scratch.Path() + "/noise";
  {
    TMemoryStream Out;
    Out.WriteBuffer(File.data(), static_cast<int64_t>(File.size()));
    Out.SaveToFile(Path);
  }
  const TFileDescriptor Handle(::open(Path.c_str(), O_RDONLY | O_CLOEXEC));
  auto Shared = TSharedFile::Open(Handle.Handle());
  ASSERT_NE(Shared, nullptr);
  auto Block = std::make_shared<TByteBlock>(Size);
  std::copy(File.begin() + Start, File.end(), Block->Data());
  TGifByteReader FromFile(Shared, Start, Size);
  TGifByteReader InMemory(Block);

  std::mt19937 Random(5);
  // Each kind of read, given a count; the readers take turns doing the same.
  const auto Step = [](TGifByteReader& R, int Kind, size_t Count) -> TBytes {
    TBytes Out(Count);
    switch (Kind) {
      case 0: return {R.ReadByte()};
      case 1: return {R.ReadByteOrZero()};
      case 2: {
        const uint16_t Word = R.ReadWord();
        return {static_cast<uint8_t>(Word), static_cast<uint8_t>(Word >> 8)};
      }
      case 3: {
        const auto Taken = R.Take(Count);
        return TBytes(Taken.begin(), Taken.end());
      }
      case 4: R.Read(Out.data(), Count); return Out;
      case 5: R.ReadOrZero(Out.data(), Count); return Out;
      default: R.Skip(Count); return {};
    }
  };
  int Steps = 0;
  while (!InMemory.AtEnd() || Steps < 20000) {
    const int Kind = static_cast<int>(Random() % 7);
    // Mostly sub-block sizes, now and then more than a window (reads and skips).
    size_t Count = Random() % 300;
    if (Random() % 50 == 0) Count = Window + Random() % 1000;
    if (Kind == 3 && Count > Window) Count = Window;
    // Near the end, counts that reach just past it.
    if (InMemory.Remaining() < 600 && Random() % 2 == 0) Count = InMemory.Remaining() + Random() % 3;
    const std::string A = Outcome([&] { return Step(FromFile, Kind, Count); });
    const std::string B = Outcome([&] { return Step(InMemory, Kind, Count); });
    ASSERT_EQ(A, B) << "step " << Steps << ", kind " << Kind << ", count " << Count << ", at "
                    << InMemory.Position();
    ASSERT_EQ(FromFile.Position(), InMemory.Position()) << "step " << Steps;
    ++Steps;
    if (Steps > 200000) break;
  }
  EXPECT_TRUE(FromFile.AtEnd());
  EXPECT_EQ(FromFile.ImageDataSince(Size - 10)->Size(), 10);
}

}  // namespace
