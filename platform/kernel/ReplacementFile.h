#pragma once
// Saving a file so that its readers see the old content or the new, never a
// part, and so that a save killed half-way leaves nothing behind.
//
// The new content goes to an unnamed file in the target's folder (O_TMPFILE)
// that only gets a name when it is complete, a moment before it is renamed
// over the target. Where the file system has no unnamed files, the file is
// named ".plumavex-<pid>-<n>" from the start; either way, a name left by a
// process that no longer runs is removed by the next save into that folder.
#include <sys/types.h>

#include <string>

#include "platform/kernel/FileDescriptor.h"

// What a save to a path meets there.
enum TSaveTargetKind {
  skNew,        // nothing yet: a new file is made
  skRegular,    // a regular file, replaced as a whole
  skStream,     // a character device or a FIFO (a terminal, /dev/stdout, a pipe): written to directly
  skRefused,    // a directory, socket or block device: not saved over
};

struct TSaveTarget {
  TSaveTargetKind Kind = skNew;
  // Where the content lands: the path itself, or where its symbolic links
  // lead, so that a link stays a link (dotfile managers rely on that).
  std::string Path;
  mode_t Mode = 0;  // of the file replaced (skRegular)
};

TSaveTarget FindSaveTarget(const std::string& Path);

class TReplacementFile {
 public:
  // Opens the file that will replace Target (a resolved skNew or skRegular path).
  explicit TReplacementFile(const std::string& Target);
  ~TReplacementFile();
  TReplacementFile(const TReplacementFile&) = delete;
  TReplacementFile& operator=(const TReplacementFile&) = delete;

  bool IsOpen() const { return FFile.IsOpen(); }
  int Handle() const { return FFile.Handle(); }
  // Gives the file Mode, puts it on disk, and renames it over the target,
  // the folder synced after; false (errno set) when any step fails, and the
  // target is then as it was.
  bool Commit(mode_t Mode);

 private:
  bool GiveName();

  std::string FTarget;
  std::string FDirectory;
  std::string FName;  // empty while the file is unnamed
  TFileDescriptor FFile;
};

// The permissions a new file takes: 0666 less the umask.
mode_t NewFileMode();

// Removes the replacement files in Directory whose saving process is gone.
void RemoveStaleReplacements(const std::string& Directory);
