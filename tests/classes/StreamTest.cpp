/*
 * Exercises the memory, file and read-only streams through their common calls, and then
 * SaveFileAtomically, which gives a writer callback a stream and replaces the target only if the
 * callback succeeds. MemoryStreamOf supplies rewound input and MessageOf turns an expected
 * exception into its text. The streams keep a position that reads, writes, seeks and size changes
 * move, so the order of calls within a test matters. ReadBuffer and the typed reads raise on a
 * short read, while plain Read returns the count it got.
 */
#include "platform/classes/Stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "platform/classes/Exceptions.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchDirectory.h"

namespace {

// Runs Action and gives the message of the exception of type E it raises.
template <typename E, typename F>
std::string MessageOf(F Action) {
  // An exception of a type unrelated to E is not caught here and fails the test. If nothing is
  // raised, the text returned at the end matches no expected message, so the comparison fails as
  // well.
  try {
    Action();
  } catch (const E& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

TMemoryStream MemoryStreamOf(const std::vector<uint8_t>& Bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  // Writing leaves the position at the end; without this the first read of every test would come
  // up short.
  stream.SetPosition(0);
  return stream;
}

TEST(StreamRead, ShortReadFailsWithStreamReadError) {
  TMemoryStream stream = MemoryStreamOf({1, 2, 3});
  // One byte more than the stream holds, so the same buffer serves both the failing read of 4 and
  // the exact read of 3.
  uint8_t buffer[4];
  EXPECT_EQ(MessageOf<EReadError>([&] { stream.ReadBuffer(buffer, 4); }), "Stream read error");
  // One byte is left from position 2, but a double word needs four: a part of the value is not
  // enough.
  stream.SetPosition(2);
  EXPECT_EQ(MessageOf<EReadError>([&] { stream.ReadDWord(); }), "Stream read error");
  stream.SetPosition(3);
  EXPECT_EQ(MessageOf<EReadError>([&] { stream.ReadByte(); }), "Stream read error");
  stream.SetPosition(0);
  EXPECT_NO_THROW(stream.ReadBuffer(buffer, 3));
  // The position is at the end now, and asking for nothing there still succeeds.
  EXPECT_NO_THROW(stream.ReadBuffer(buffer, 0));
}

TEST(StreamRead, ShortReadFromAFileFails) {
  test::TScratchDirectory scratch;
  test::WriteFile(scratch / "short.bin", "abc");
  TFileStream file(scratch / "short.bin", fmOpenRead);
  char buffer[8];
  EXPECT_EQ(MessageOf<EReadError>([&] { file.ReadBuffer(buffer, 8); }), "Stream read error");
}

TEST(StreamRead, IntegersAreLittleEndian) {
  // The nine bytes are read as 1 + 2 + 4 + 2. The low byte comes first, so 34 12 reads as 0x1234.
  TMemoryStream stream = MemoryStreamOf({0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF});
  EXPECT_EQ(stream.ReadByte(), 0x01);
  EXPECT_EQ(stream.ReadWord(), 0x1234);
  EXPECT_EQ(stream.ReadDWord(), 0x12345678u);
  EXPECT_EQ(stream.ReadWord(), 0xFFFF);

  TMemoryStream out;
  out.WriteByte(0xAB);
  out.WriteWord(0xBEEF);
  out.WriteDWord(0xDEADC0DE);
  EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0xAB, 0xEF, 0xBE, 0xDE, 0xC0, 0xAD, 0xDE}));
}

TEST(StreamWrite, FullDiskIsReportedNeverIgnored) {
  // This Linux device opens normally, but each write to it fails for lack of space, so the error
  // has to come from the write and not from the open.
  TFileStream full("/dev/full", fmOpenWrite);
  const std::vector<uint8_t> bytes(100, 7);
  EXPECT_EQ(MessageOf<EWriteError>([&] { full.WriteBuffer(bytes.data(), 100); }), "Stream write error");
  EXPECT_THROW(full.WriteByte(1), EWriteError);
}

TEST(StreamWrite, WriteToAStreamOpenedForReadingFails) {
  test::TScratchDirectory scratch;
  test::WriteFile(scratch / "read-only.bin", "abc");
  // Opening succeeds; the wrong direction shows only when the write is tried.
  TFileStream file(scratch / "read-only.bin", fmOpenRead);
  EXPECT_THROW(file.WriteByte(1), EWriteError);
  EXPECT_EQ(test::ReadFile(scratch / "read-only.bin"), "abc");
}

TEST(StreamRead, ReadFromAStreamOpenedForWritingFails) {
  test::TScratchDirectory scratch;
  test::WriteFile(scratch / "write-only.bin", "abc");
  TFileStream file(scratch / "write-only.bin", fmOpenWrite);
  EXPECT_THROW(file.ReadByte(), EReadError);
}

TEST(FileStream, OpenErrorsQuoteTheName) {
  test::TScratchDirectory scratch;
  const std::string missing = scratch / "missing.gif";
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(missing, fmOpenRead); }), "Cannot open file " + missing);
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(missing, fmOpenReadWrite); }), "Cannot open file " + missing);
  // POSIX lets a directory be opened for reading, so refusing it takes a check beyond the open
  // call itself.
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(scratch.Path(), fmOpenRead); }),
            "Cannot open file " + scratch.Path());
  const std::string noDirectory = scratch / "no/such/dir/out.gif";
  // A missing parent folder in create mode counts as a failure to create, with its own exception
  // type and wording.
  EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream f(noDirectory, fmCreate); }),
            "Cannot create file " + noDirectory);
}

TEST(FileStream, OnlyARegularFileOpensAndNothingElseWaits) {
  test::TScratchDirectory scratch;
  const std::string fifo = scratch / "fifo.gif";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = scratch / "zero.gif";
  // The link leads to a device whose data never ends. Its refusal shows that the target of the
  // link decides, not the link.
  std::filesystem::create_symlink("/dev/zero", zero);
  const std::string regular = scratch / "plain.gif";
  test::WriteFile(regular, "GIF89a");
  // A FIFO without a writer used to hold the open for good.
  for (const std::string& name : {fifo, zero})
    EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(name, fmOpenRead); }), "Cannot open file " + name);
  // Nobody reads the FIFO: writing to it is refused rather than waited for.
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(fifo, fmOpenWrite); }), "Cannot open file " + fifo);
  TFileStream plain(regular, fmOpenRead);
  char bytes[6];
  EXPECT_EQ(plain.Read(bytes, 6), 6);
}

TEST(FileStream, CreateTruncatesAndSeekReportsPositions) {
  test::TScratchDirectory scratch;
  const std::string path = scratch / "data.bin";
  test::WriteFile(path, "old content that is long");
  {
    // The block closes the stream before the file is read back by name.
    TFileStream file(path, fmCreate);
    EXPECT_EQ(file.Size(), 0);
    file.WriteBuffer("hello", 5);
    EXPECT_EQ(file.Position(), 5);
    // From the end of "hello", 5 - 2 = 3, where the second 'l' stands. Reading it also shows that
    // a created file can be read as well as written.
    EXPECT_EQ(file.Seek(-2, soFromEnd), 3);
    EXPECT_EQ(file.ReadByte(), 'l');
    // The read left the position at 4, beyond the new end, so cutting to 2 has to pull it back to
    // 2.
    file.SetSize(2);
    EXPECT_EQ(file.Position(), 2);
  }
  EXPECT_EQ(test::ReadFile(path), "he");
}

TEST(MemoryStream, WritingPastTheEndGrowsAndZeroFillsTheGap) {
  TMemoryStream stream;
  // Moving past the end is allowed; the following write fills bytes 0 to 3 with zeros.
  stream.SetPosition(4);
  stream.WriteByte(9);
  EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{0, 0, 0, 0, 9}));
  stream.SetPosition(1);
  // Overwriting inside the data keeps the size: 07 lands at index 1, 08 at index 2, and the
  // position ends at 3.
  stream.WriteWord(0x0807);
  EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{0, 7, 8, 0, 9}));
  EXPECT_EQ(stream.Position(), 3);
}

TEST(MemoryStream, ReadAtTheEndMovesNothing) {
  TMemoryStream stream = MemoryStreamOf({1, 2});
  uint8_t buffer[4] = {};
  stream.SetPosition(2);
  EXPECT_EQ(stream.Read(buffer, 4), 0);
  // The remainder here would be 2 - 10 = -8; the answer must still be 0, not a negative count.
  stream.SetPosition(10);
  EXPECT_EQ(stream.Read(buffer, 4), 0);
  stream.SetPosition(1);
  EXPECT_EQ(stream.Read(buffer, 4), 1);
  EXPECT_EQ(buffer[0], 2);
}

TEST(MemoryStream, SeekFromEachOrigin) {
  TMemoryStream stream = MemoryStreamOf({1, 2, 3, 4, 5, 6});
  // Each result follows from the one before: 2, then 2 + 3 = 5, then 5 - 1 = 4. From the end of
  // six bytes, -6 gives 0 and 0 gives 6.
  EXPECT_EQ(stream.Seek(2, soFromBeginning), 2);
  EXPECT_EQ(stream.Seek(3, soFromCurrent), 5);
  EXPECT_EQ(stream.Seek(-1, soFromCurrent), 4);
  EXPECT_EQ(stream.Seek(-6, soFromEnd), 0);
  EXPECT_EQ(stream.Seek(0, soFromEnd), 6);
}

TEST(MemoryStream, SetSizeCutsAndKeepsThePositionInside) {
  TMemoryStream stream = MemoryStreamOf({1, 2, 3, 4});
  stream.SetPosition(4);
  stream.SetSize(2);
  EXPECT_EQ(stream.Position(), 2);
  // Growing again must give a zero, not the 3 that stood there before the cut.
  stream.SetSize(3);
  EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{1, 2, 0}));
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
}

TEST(MemoryStream, LoadFromStreamTakesTheWholeSourceFromItsStart) {
  TMemoryStream source = MemoryStreamOf({5, 6, 7});
  // The source stands at 2 and the copy is longer than the source, so neither the position nor the
  // old tail may affect the result.
  source.SetPosition(2);
  TMemoryStream copy = MemoryStreamOf({9, 9, 9, 9, 9});
  copy.LoadFromStream(source);
  EXPECT_EQ(copy.Bytes(), (std::vector<uint8_t>{5, 6, 7}));
  EXPECT_EQ(copy.Position(), 0);
}

TEST(Stream, CopyFromCopiesWholeSourceForZeroElseFromItsPosition) {
  TMemoryStream source = MemoryStreamOf({1, 2, 3, 4});
  source.SetPosition(3);
  TMemoryStream whole;
  EXPECT_EQ(whole.CopyFrom(source, 0), 4);
  EXPECT_EQ(whole.Bytes(), (std::vector<uint8_t>{1, 2, 3, 4}));

  // Copying 2 bytes from here takes 2 and 3 and leaves the source at 3 with one byte to go. The
  // request for 5 then fails without adding that byte, and a negative count copies nothing: the
  // size stays 2.
  source.SetPosition(1);
  TMemoryStream part;
  EXPECT_EQ(part.CopyFrom(source, 2), 2);
  EXPECT_EQ(part.Bytes(), (std::vector<uint8_t>{2, 3}));
  EXPECT_THROW(part.CopyFrom(source, 5), EReadError);
  EXPECT_EQ(part.CopyFrom(source, -1), 0);
  EXPECT_EQ(part.Size(), 2);
}

TEST(Stream, CopyFromSpansMoreThanOneBuffer) {
  std::vector<uint8_t> bytes(200000);
  // The product alone repeats every 256 bytes; adding i / 256 makes neighbouring blocks differ, so
  // index 0 holds 0 and index 256 holds 1.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 256);
  TMemoryStream source = MemoryStreamOf(bytes);
  TMemoryStream copy;
  copy.CopyFrom(source, 0);
  EXPECT_EQ(copy.Bytes(), bytes);
}

TEST(MemoryStream, FileRoundTrip) {
  test::TScratchDirectory scratch;
  TMemoryStream stream = MemoryStreamOf({0, 1, 0xFF, 0});
  stream.SaveToFile(scratch / "round.bin");
  TMemoryStream loaded;
  loaded.LoadFromFile(scratch / "round.bin");
  EXPECT_EQ(loaded.Bytes(), stream.Bytes());
  EXPECT_EQ(test::ListDirectory(scratch.Path()), std::set<std::string>{"round.bin"});
}

class SaveFileAtomicallyTest : public ::testing::Test {
 protected:
  // This must stay declared before the path: members are initialised in order of declaration, and
  // the path is built from this folder.
  test::TScratchDirectory FScratch;
  std::string FPath = FScratch / "picture.gif";
  void SetUp() override { test::WriteFile(FPath, "old picture"); }
  // Looks at the folder as well as the content, so a leftover temporary file fails the test even
  // when the old picture is intact.
  void ExpectOldFileAlone() {
    EXPECT_EQ(test::ReadFile(FPath), "old picture");
    EXPECT_EQ(test::ListDirectory(FScratch.Path()), std::set<std::string>{"picture.gif"});
  }
};

TEST_F(SaveFileAtomicallyTest, ReplacesTheFileWhenAllIsWritten) {
  SaveFileAtomically(FPath, [](TStream& out) { out.WriteBuffer("new", 3); });
  EXPECT_EQ(test::ReadFile(FPath), "new");
  EXPECT_EQ(test::ListDirectory(FScratch.Path()), std::set<std::string>{"picture.gif"});
}

TEST_F(SaveFileAtomicallyTest, ANewFileTakesThePermissionsTheUmaskAllows) {
  // The temporary file is made private; what replaces nothing must not stay so.
  const mode_t old = ::umask(027);
  // The umask belongs to the whole process, so it is narrowed just for this save and put back
  // before the checks.
  const std::string fresh = FScratch / "fresh.gif";
  SaveFileAtomically(fresh, [](TStream& out) { out.WriteBuffer("new", 3); });
  ::umask(old);
  struct stat info {};
  ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
  // The usual 0666 without the bits of 027 is 0640. The mask 0777 drops the file type from the
  // mode.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(SaveFileAtomicallyTest, WriterFailureKeepsTheOldFile) {
  // The writer's own exception comes out with its type unchanged, not turned into a stream error.
  EXPECT_THROW(SaveFileAtomically(FPath,
                                  [](TStream& out) {
                                    out.WriteBuffer("half", 4);
                                    throw std::runtime_error("encoder failed");
                                  }),
               std::runtime_error);
  ExpectOldFileAlone();
}

TEST_F(SaveFileAtomicallyTest, FullDiskKeepsTheOldFile) {
  const std::vector<uint8_t> big(4096, 1);
  {
    // The limit of 1024 bytes is below the 4096 written. The limiter lives only in this block, so
    // it ends before the files are checked.
    test::TFileSizeLimit fullAfter(1024);
    EXPECT_THROW(SaveFileAtomically(FPath, [&](TStream& out) { out.WriteBuffer(big.data(), 4096); }), EWriteError);
  }
  ExpectOldFileAlone();
}

TEST_F(SaveFileAtomicallyTest, UnwritableFolderFailsAndNamesTheFile) {
  const std::string blocker = FScratch / "blocker";
  // A regular file stands where the folder should be, so nothing can be created beneath it. The
  // message must name the file asked for.
  test::WriteFile(blocker, "");
  const std::string target = blocker + "/x.gif";
  EXPECT_EQ(MessageOf<EFCreateError>([&] { SaveFileAtomically(target, [](TStream&) {}); }),
            "Cannot create file " + target);
}

}  // namespace

TEST(ReadOnlyMemoryStream, ReadsAndSeeksLikeAMemoryStreamAndRefusesWrites) {
  const std::vector<uint8_t> bytes{1, 2, 3, 4, 5};
  TReadOnlyMemoryStream stream(bytes);
  EXPECT_EQ(stream.Size(), 5);
  EXPECT_EQ(stream.ReadWord(), 0x0201);
  EXPECT_EQ(stream.Seek(-1, soFromEnd), 4);
  EXPECT_EQ(stream.ReadByte(), 5);
  EXPECT_EQ(MessageOf<EReadError>([&] { stream.ReadByte(); }), "Stream read error");
  // Neither refused call may move the position or cut the data: the read after them still yields
  // 2, the byte at index 1.
  stream.SetPosition(1);
  EXPECT_EQ(MessageOf<EWriteError>([&] { stream.WriteByte(9); }), "Stream write error");
  EXPECT_EQ(MessageOf<EWriteError>([&] { stream.SetSize(0); }), "Stream write error");
  EXPECT_EQ(stream.ReadByte(), 2);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

// Reads of 32 MB and more are shared out among threads in parts; the bytes,
// the count and the position afterwards are those of one sequential read,
// also where the file ends inside a later part.
TEST(FileStream, LargeReadsMoveEveryByteAndStopWhereTheFileEnds) {
  test::TScratchDirectory scratch;
  const std::string path = scratch.Path() + "/large";
  // 50 MiB is well over the 32 MB from which reads are shared out, and the odd 12345 bytes keep
  // the end off any round boundary.
  const int64_t size = (int64_t{50} << 20) + 12345;
  {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + i / 65536);
    TMemoryStream out;
    out.WriteBuffer(bytes.data(), size);
    out.SaveToFile(path);
  }
  // The starts are the beginning, an unaligned offset, and one from which only 30 MiB + 12345
  // bytes remain although the request stays above 32 MB.
  for (const int64_t from : {int64_t{0}, int64_t{7}, int64_t{20} << 20}) {
    TFileStream in(path, fmOpenRead);
    in.SetPosition(from);
    std::vector<uint8_t> got(static_cast<size_t>(size));
    // The whole size asked each time: past the end for a later start.
    EXPECT_EQ(in.Read(got.data(), size), size - from) << from;
    EXPECT_EQ(in.Position(), size) << from;
    // Mismatches are counted and checked once, rather than with an expectation for each of some 50
    // million bytes.
    size_t wrong = 0;
    for (int64_t i = 0; i < size - from; ++i) {
      // The expected value is worked out from the offset in the file, so a part stored at the
      // wrong place in the buffer is noticed.
      const int64_t at = from + i;
      wrong += got[static_cast<size_t>(i)] != static_cast<uint8_t>(at * 131 + at / 65536);
    }
    EXPECT_EQ(wrong, 0u) << from;
  }
}
