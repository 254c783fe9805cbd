/*
 * Wraps a duplicate of a caller's descriptor together with the size and modification time it had
 * at opening, the baseline each later read is checked against.
 */
#include "platform/kernel/SharedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::shared_ptr<const TSharedFile> TSharedFile::Open(int Handle) {
  struct stat Info;
  if (Handle < 0 || ::fstat(Handle, &Info) != 0 || !S_ISREG(Info.st_mode)) return nullptr;
  TFileDescriptor Own(::fcntl(Handle, F_DUPFD_CLOEXEC, 0));
  if (!Own.IsOpen()) return nullptr;
  return std::make_shared<const TSharedFile>(std::move(Own), Info);
}

TSharedFile::TSharedFile(TFileDescriptor Handle, const struct stat& Info)
    : FHandle(std::move(Handle)), FSize(static_cast<int64_t>(Info.st_size)), FModified(Info.st_mtim) {}

// Checked after the read: a write to the file, before or while it was read,
// has moved the modification time by then.
bool TSharedFile::ReadAt(int64_t Offset, uint8_t* Out, size_t Count) const {
  size_t Done = 0;
  while (Done < Count) {
    // The duplicate shares its file position with the caller's descriptor; pread takes its own
    // offset and leaves that position alone.
    const ssize_t N = ::pread(FHandle.Handle(), Out + Done, Count - Done, static_cast<off_t>(Offset + Done));
    if (N < 0 && errno == EINTR) continue;
    // Zero is end of file: 10 bytes asked at offset 95 of 100 bring 5, then 0, and the read fails.
    if (N <= 0) return false;
    Done += static_cast<size_t>(N);
  }
  return Unchanged();
}

bool TSharedFile::Unchanged() const {
  struct stat Info;
  return ::fstat(FHandle.Handle(), &Info) == 0 && static_cast<int64_t>(Info.st_size) == FSize &&
         Info.st_mtim.tv_sec == FModified.tv_sec && Info.st_mtim.tv_nsec == FModified.tv_nsec;
}
