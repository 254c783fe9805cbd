/*
 * Moves bytes between callers and memory blocks, files or bare descriptors, and saves files
 * through a replacement. The base class builds typed reads, copying and size on the virtual Read,
 * Write and Seek; a backend reports how many bytes it moved, and ReadBuffer and WriteBuffer turn a
 * shortfall into an exception. Memory streams keep their own position, while file streams rely on
 * the descriptor's offset in the kernel. SaveFileAtomically chooses by the kind of target between
 * writing straight through and filling a new file that is committed last.
 */
#include "platform/classes/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/classes/Exceptions.h"
#include "platform/kernel/FileDescriptor.h"
#include "platform/kernel/ReplacementFile.h"
#include "platform/kernel/StringTable.h"

// A Count of zero or less does nothing. After a short read the position stays where the read
// ended.
void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count > 0 && Read(Buffer, Count) != Count) throw EReadError(PlatformText::SReadError);
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count > 0 && Write(Buffer, Count) != Count) throw EWriteError(PlatformText::SWriteError);
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  // Only a Count of 0 rewinds the source; a positive Count copies from the source's present
  // position.
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  if (Count <= 0) return 0;
  const int64_t total = Count;
  // At most 64 KB go at a time: 150000 bytes move as 65536, 65536 and 18928.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(Count, 1 << 16)));
  while (Count > 0) {
    const int64_t n = std::min<int64_t>(Count, static_cast<int64_t>(buffer.size()));
    Source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    Count -= n;
  }
  return total;
}

// Found by seeking to the end and back, so the position is the same afterwards.
int64_t TStream::Size() {
  const int64_t position = Seek(0, soFromCurrent);
  const int64_t size = Seek(0, soFromEnd);
  Seek(position, soFromBeginning);
  return size;
}

uint8_t TStream::ReadByte() {
  uint8_t b;
  ReadBuffer(&b, 1);
  return b;
}

uint16_t TStream::ReadWord() {
  uint8_t b[2];
  ReadBuffer(b, 2);
  // Assembled by shifts, so the host's byte order does not matter: bytes 34 12 (hex) give 0x1234.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t TStream::ReadDWord() {
  uint8_t b[4];
  ReadBuffer(b, 4);
  // The casts come before the shifts because a byte promotes to a signed int, which a top byte of
  // 0x80 or more would overflow.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

void TStream::WriteByte(uint8_t Value) { WriteBuffer(&Value, 1); }

void TStream::WriteWord(uint16_t Value) {
  const uint8_t b[2] = {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8)};
  WriteBuffer(b, 2);
}

void TStream::WriteDWord(uint32_t Value) {
  const uint8_t b[4] = {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8),
                        static_cast<uint8_t>(Value >> 16), static_cast<uint8_t>(Value >> 24)};
  WriteBuffer(b, 4);
}

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  // A seek may have left the position past the end; that counts as nothing available, not as a
  // negative amount.
  const int64_t available = std::max<int64_t>(0, Size() - FPosition);
  const int64_t n = std::clamp<int64_t>(Count, 0, available);
  if (n > 0) std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  const int64_t end = FPosition + Count;
  // Growing also fills any gap with zeros: writing 2 bytes at position 10 of a 4-byte block makes
  // 12 bytes, with 4 to 9 zero.
  if (end > Size()) FData.resize(static_cast<size_t>(end));
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = end;
  return Count;
}

namespace {

// The position a seek in a block of Size bytes leads to: past the end is
// allowed, before the start is the start.
int64_t SeekInBlock(int64_t Position, int64_t Size, int64_t Offset, TSeekOrigin Origin) {
  // With Size 10, an Offset of -3 from the end gives 7, and -20 gives 0.
  switch (Origin) {
    case soFromBeginning: Position = Offset; break;
    case soFromCurrent: Position += Offset; break;
    case soFromEnd: Position = Size + Offset; break;
  }
  return std::max<int64_t>(Position, 0);
}

}  // namespace

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  FPosition = SeekInBlock(FPosition, Size(), Offset, Origin);
  return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  FData.resize(static_cast<size_t>(std::max<int64_t>(0, NewSize)), 0);
  if (FPosition > Size()) FPosition = Size();
}

int64_t TReadOnlyMemoryStream::Read(void* Buffer, int64_t Count) {
  const int64_t available = std::max<int64_t>(0, Size() - FPosition);
  const int64_t n = std::clamp<int64_t>(Count, 0, available);
  if (n > 0) std::memcpy(Buffer, FBytes.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TReadOnlyMemoryStream::Write(const void*, int64_t) { throw EWriteError(PlatformText::SWriteError); }

int64_t TReadOnlyMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  FPosition = SeekInBlock(FPosition, Size(), Offset, Origin);
  return FPosition;
}

void TReadOnlyMemoryStream::SetSize(int64_t) { throw EWriteError(PlatformText::SWriteError); }

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& Source) {
  Source.SetPosition(0);
  const int64_t size = Source.Size();
  // The block gets its final size first so that the source is read straight into it; the previous
  // content is gone even if that read then fails.
  SetSize(size);
  if (size > 0) Source.ReadBuffer(FData.data(), size);
  FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream& Dest) {
  // Takes the block from its first byte whatever the position, and leaves the position alone.
  if (!FData.empty()) Dest.WriteBuffer(FData.data(), Size());
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& FileName) {
  SaveFileAtomically(FileName, [this](TStream& out) { SaveToStream(out); });
}

TFileStream::TFileStream(const std::string& FileName, unsigned Mode) : FFileName(FileName) {
  // Compared whole before the mode is masked, since the low two bits of fmCreate match none of the
  // other modes. The umask still narrows 0666.
  if (Mode == fmCreate) {
    FHandle = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0) throw EFCreateError(FormatText(PlatformText::SFCreateError, FileName.c_str()));
    return;
  }
  const int access = (Mode & 3) == fmOpenWrite ? O_WRONLY : (Mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  // A FIFO opened without O_NONBLOCK waits for its other end. Reading takes
  // only a regular file; writing also takes a device (/dev/null), never a
  // directory.
  FHandle = ::open(FileName.c_str(), access | O_NONBLOCK | O_CLOEXEC);
  if (FHandle >= 0) {
    struct stat info;
    // Checked on the open descriptor rather than by name, so the file judged is the file that will
    // be read or written.
    const bool taken = ::fstat(FHandle, &info) == 0 &&
                       (S_ISREG(info.st_mode) || (access != O_RDONLY && !S_ISDIR(info.st_mode)));
    // -1 stands for a refused file as well as a failed F_GETFL. For a file that is taken,
    // O_NONBLOCK is removed again so that later transfers wait as usual.
    const int flags = taken ? ::fcntl(FHandle, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(FHandle, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      ::close(FHandle);
      // A throwing constructor does not run the destructor, hence the close here; -1 then leads to
      // the exception below.
      FHandle = -1;
    }
  }
  if (FHandle < 0) throw EFOpenError(FormatText(PlatformText::SFOpenError, FileName.c_str()));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

namespace {

// Up to Count bytes from Offset of the file; fewer only at its end or on an error.
int64_t ReadAt(int Handle, uint8_t* Out, int64_t Count, int64_t Offset) {
  int64_t done = 0;
  while (done < Count) {
    // pread takes its own offset and leaves the descriptor's alone, which lets several threads
    // share one handle.
    const ssize_t n = ::pread(Handle, Out + done, static_cast<size_t>(Count - done), Offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

constexpr int64_t SharedReadPart = int64_t{16} << 20;
constexpr unsigned SharedReadThreads = 4;

}  // namespace

// Reading a large file into fresh memory costs mostly the kernel's providing
// that memory, page by page, on the one core that reads; parts of at least
// 16 MB read on their own threads put a few cores to it (a 130 MB GIF: some
// 20 ms instead of 90 to 140 here). The parts are read whole, so the count
// moved is still the run of bytes from the start.
int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  auto* out = static_cast<uint8_t*>(Buffer);
  // One thread for each full 16 MB, limited to four and to the number of cores: with four cores,
  // 40 MB uses two threads and 130 MB uses four. The inner max covers hardware_concurrency
  // returning 0 when it cannot tell.
  const unsigned threads = static_cast<unsigned>(std::clamp<int64_t>(
      Count / SharedReadPart, 1, std::min(SharedReadThreads, std::max(1u, std::thread::hardware_concurrency()))));
  // Parts need a known starting offset. A small read, or a descriptor that cannot seek, gets -1
  // and takes the sequential loop.
  const int64_t start = threads > 1 ? ::lseek(FHandle, 0, SEEK_CUR) : -1;
  if (start < 0) {
    int64_t done = 0;
    while (done < Count) {
      const ssize_t n = ::read(FHandle, out + done, static_cast<size_t>(Count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
    }
    return done;
  }
  // Rounded up so that the parts cover Count; the last may be shorter. For 33554433 bytes on two
  // threads, they are 16777217 and 16777216.
  const int64_t part = (Count + threads - 1) / threads;
  std::vector<int64_t> moved(threads, 0);
  auto readPart = [&](unsigned k) {
    const int64_t from = part * k;
    // Each thread fills its own range of the buffer and its own slot of moved, so no lock is
    // needed.
    moved[k] = ReadAt(FHandle, out + from, std::min(part, Count - from), start + from);
  };
  std::vector<std::thread> helpers;
  for (unsigned k = 1; k < threads; ++k) helpers.emplace_back(readPart, k);
  // The calling thread reads the first part itself; the joins must come before moved is summed.
  readPart(0);
  for (auto& helper : helpers) helper.join();
  // Only an unbroken run counts: if the second of several 20 MB parts stops after 5 MB, the result
  // is 25 MB whatever later parts read. The descriptor's offset, which pread did not move, is then
  // set to the end of that run.
  int64_t done = 0;
  for (unsigned k = 0; k < threads; ++k) {
    done += moved[k];
    if (moved[k] < std::min(part, Count - part * k)) break;
  }
  ::lseek(FHandle, start + done, SEEK_SET);
  return done;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  int64_t done = 0;
  const auto* in = static_cast<const uint8_t*>(Buffer);
  // The kernel may accept only part of a block, so the rest is offered again. An error other than
  // an interruption ends the loop, and the short count tells the caller.
  while (done < Count) {
    const ssize_t n = ::write(FHandle, in + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int whence = Origin == soFromBeginning ? SEEK_SET : Origin == soFromCurrent ? SEEK_CUR : SEEK_END;
  const off_t result = ::lseek(FHandle, static_cast<off_t>(Offset), whence);
  // A failed seek is reported as -1, not as an exception.
  return result < 0 ? -1 : static_cast<int64_t>(result);
}

void TFileStream::SetSize(int64_t NewSize) {
  if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0) throw EWriteError(PlatformText::SWriteError);
  // ftruncate does not move the offset; left beyond the new end, it would make the next write open
  // a gap.
  if (Position() > NewSize) SetPosition(NewSize);
}

void TFileStream::Flush() {
  // fsync gives EINVAL for a descriptor that does not support syncing, such as a pipe; that is not
  // treated as a write failure.
  if (::fsync(FHandle) != 0 && errno != EINVAL) throw EWriteError(PlatformText::SWriteError);
}

namespace {

// A stream over a descriptor someone else owns.
class THandleStream : public TStream {
 public:
  // The handle is only borrowed, so there is no destructor here to close it.
  explicit THandleStream(int Handle) : FHandle(Handle) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    const ssize_t n = ::read(FHandle, Buffer, static_cast<size_t>(Count));
    return n < 0 ? 0 : n;
  }
  int64_t Write(const void* Buffer, int64_t Count) override {
    int64_t done = 0;
    const auto* in = static_cast<const uint8_t*>(Buffer);
    while (done < Count) {
      const ssize_t n = ::write(FHandle, in + done, static_cast<size_t>(Count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
    }
    return done;
  }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    const int whence = Origin == soFromBeginning ? SEEK_SET : Origin == soFromCurrent ? SEEK_CUR : SEEK_END;
    const off_t result = ::lseek(FHandle, static_cast<off_t>(Offset), whence);
    return result < 0 ? -1 : static_cast<int64_t>(result);
  }
  void SetSize(int64_t NewSize) override {
    if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0) throw EWriteError(PlatformText::SWriteError);
  }

 private:
  int FHandle;
};

[[noreturn]] void CannotCreate(const std::string& FileName, const char* Why = nullptr) {
  std::string text = FormatText(PlatformText::SFCreateError, FileName.c_str());
  if (Why != nullptr) text += std::string(": ") + Why;
  throw EFCreateError(text);
}

}  // namespace

// A terminal, a FIFO or /dev/stdout is written to as it is; a symbolic link
// is followed and what it leads to replaced; a regular file is replaced
// whole, never seen half-written, and keeps its permissions.
void SaveFileAtomically(const std::string& FileName, const std::function<void(TStream&)>& Write) {
  const TSaveTarget target = FindSaveTarget(FileName);
  if (target.Kind == skRefused) CannotCreate(FileName, "not a regular file, a character device or a FIFO");
  if (target.Kind == skStream) {
    // Opened waiting, as a shell's redirection would: a FIFO waits for its reader.
    const TFileDescriptor device(::open(target.Path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!device.IsOpen()) CannotCreate(FileName);
    THandleStream out(device.Handle());
    // These bytes reach the target at once, so what was written before an exception stays written.
    Write(out);
    return;
  }
  TReplacementFile file(target.Path);
  if (!file.IsOpen()) CannotCreate(FileName);
  {
    THandleStream out(file.Handle());
    // An exception from Write leaves the function before Commit, so unfinished content does not
    // take the target's place.
    Write(out);
  }
  // An existing regular file passes its own mode on to the replacement; otherwise the mode for new
  // files applies.
  if (!file.Commit(target.Kind == skRegular ? target.Mode : NewFileMode())) CannotCreate(FileName);
}
