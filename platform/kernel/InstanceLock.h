#pragma once
// An exclusive, non-blocking flock() on a file, held while the object lives.
// Two holders of the same path exclude each other even within one process,
// since each opens its own file description.
#include <string>

#include "platform/kernel/FileDescriptor.h"

class TInstanceLock {
 public:
  // Tries once to take the lock; Acquired() tells whether it worked. The
  // file is created (mode 0600) when missing and opened close-on-exec, so
  // programs started by the holder do not inherit the lock. A symbolic link
  // or a file owned by another user is not trusted and never counts as held.
  explicit TInstanceLock(const std::string& Path);

  bool Acquired() const { return FAcquired; }
  // True when another holder has the lock; false when we hold it or when the
  // lock file could not be used at all.
  bool HeldElsewhere() const { return FHeldElsewhere; }

 private:
  TFileDescriptor FFile;
  bool FAcquired = false;
  bool FHeldElsewhere = false;
};
