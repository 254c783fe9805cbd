// A file kept open to read ranges of later: what it reads, and what it
// refuses once the file is no longer what was opened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/SharedFile.h"
#include "tests/support/ScratchDirectory.h"

namespace {

std::vector<uint8_t> Numbered(size_t Count) {
  std::vector<uint8_t> Bytes(Count);
  for (size_t I = 0; I < Count; ++I) Bytes[I] = static_cast<uint8_t>(I * 31 + 7);
  return Bytes;
}

void Write(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                               static_cast<std::streamsize>(Bytes.size()));
}

std::shared_ptr<const TSharedFile> OpenPath(const std::string& Path) {
  const TFileDescriptor Handle(::open(Path.c_str(), O_RDONLY | O_CLOEXEC));
  return TSharedFile::Open(Handle.Handle());  // its own descriptor: this one closes here
}

TEST(SharedFile, ReadsRangesThroughItsOwnDescriptor) {
  test::TScratchDirectory Scratch;
  const std::string Path = Scratch.Path() + "/bytes";
  const auto Bytes = Numbered(10000);
  Write(Path, Bytes);
  const auto File = OpenPath(Path);
  ASSERT_NE(File, nullptr);
  EXPECT_EQ(File->Size(), 10000);
  std::vector<uint8_t> Out(300);
  ASSERT_TRUE(File->ReadAt(4000, Out.data(), Out.size()));
  EXPECT_TRUE(std::equal(Out.begin(), Out.end(), Bytes.begin() + 4000));
  EXPECT_FALSE(File->ReadAt(9900, Out.data(), Out.size()));  // past the end
}

TEST(SharedFile, RefusesWhatIsNotARegularFile) {
  int Pipe[2];
  ASSERT_EQ(::pipe(Pipe), 0);
  EXPECT_EQ(TSharedFile::Open(Pipe[0]), nullptr);
  ::close(Pipe[0]);
  ::close(Pipe[1]);
  test::TScratchDirectory Scratch;
  EXPECT_EQ(OpenPath(Scratch.Path()), nullptr);
  EXPECT_EQ(TSharedFile::Open(-1), nullptr);
}

// Deleting the file keeps its content readable; cutting it short, or
// growing it, is a changed file and every read fails from then on.
TEST(SharedFile, ReadsOnAfterDeletionAndRefusesAChangedFile) {
  test::TScratchDirectory Scratch;
  const std::string Path = Scratch.Path() + "/bytes";
  const auto Bytes = Numbered(5000);
  Write(Path, Bytes);
  const auto Deleted = OpenPath(Path);
  std::filesystem::remove(Path);
  std::vector<uint8_t> Out(100);
  ASSERT_TRUE(Deleted->ReadAt(0, Out.data(), Out.size()));
  EXPECT_TRUE(std::equal(Out.begin(), Out.end(), Bytes.begin()));

  Write(Path, Bytes);
  const auto Cut = OpenPath(Path);
  std::filesystem::resize_file(Path, 4000);
  EXPECT_FALSE(Cut->Unchanged());
  EXPECT_FALSE(Cut->ReadAt(0, Out.data(), Out.size()));  // the bytes are there, the file is not the one read

  Write(Path, Bytes);
  const auto Grown = OpenPath(Path);
  std::ofstream(Path, std::ios::binary | std::ios::app) << "more";
  EXPECT_FALSE(Grown->ReadAt(0, Out.data(), Out.size()));
}

}  // namespace
