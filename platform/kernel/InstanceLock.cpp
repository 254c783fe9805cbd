#include "platform/kernel/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// O_NOFOLLOW: in a shared /tmp another user could plant a link to a file of
// ours; a lock file that is not our own could be held by anyone.
int OpenLockFile(const std::string& Path) {
  const int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  int handle = ::open(Path.c_str(), O_RDWR | O_CREAT | flags, 0600);
  if (handle < 0 && errno == EACCES) handle = ::open(Path.c_str(), O_RDONLY | flags);
  return handle;
}

bool IsOwnRegularFile(int Handle) {
  struct stat info;
  return ::fstat(Handle, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace

TInstanceLock::TInstanceLock(const std::string& Path) : FFile(OpenLockFile(Path)) {
  if (!FFile.IsOpen() || !IsOwnRegularFile(FFile.Handle())) return;
  int result;
  do result = ::flock(FFile.Handle(), LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  FAcquired = result == 0;
  FHeldElsewhere = result != 0 && errno == EWOULDBLOCK;
}
