#pragma once
// TSharedFile: a regular file kept open so that ranges of it can be read
// later, as the frames of a picture read from it are needed, instead of
// holding the whole file in memory. Reads go through pread, never through a
// mapping: a file cut short under a mapping would kill the process with
// SIGBUS, where pread just comes back short.
//
// The descriptor is its own (a duplicate), so the file stays readable when
// the stream it was opened by is closed, and when the file is deleted or
// renamed over (the old content lives on as long as it is open). A file
// written to in place no longer holds what was read: every read compares the
// file's size and modification time with those it had when opened, and
// fails once they differ.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>

#include "platform/kernel/FileDescriptor.h"

class TSharedFile {
 public:
  // The file open on Handle, or null when it is not a regular file or no
  // descriptor is left to duplicate it into.
  static std::shared_ptr<const TSharedFile> Open(int Handle);

  TSharedFile(TFileDescriptor Handle, const struct stat& Info);
  TSharedFile(const TSharedFile&) = delete;
  TSharedFile& operator=(const TSharedFile&) = delete;

  // The file's size when it was opened.
  int64_t Size() const { return FSize; }
  // Reads Count bytes at Offset into Out. False when fewer came, or when the
  // file has changed since it was opened (Out then holds nothing to rely on).
  bool ReadAt(int64_t Offset, uint8_t* Out, size_t Count) const;
  // The file still is as it was opened: same size, same modification time.
  bool Unchanged() const;

 private:
  TFileDescriptor FHandle;
  int64_t FSize = 0;
  timespec FModified{};
};
