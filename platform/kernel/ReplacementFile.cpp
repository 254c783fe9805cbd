#include "platform/kernel/ReplacementFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* NamePrefix = ".plumavex-";
constexpr int MaxLinkHops = 40;

std::string DirectoryOf(const std::string& Path) {
  const size_t slash = Path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : Path.substr(0, slash);
}

// A symbolic link is followed even when it dangles: the save then makes the
// file it names.
std::string FollowLinks(const std::string& Path) {
  std::string current = Path;
  for (int hop = 0; hop < MaxLinkHops; ++hop) {
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096), '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n <= 0) return current;
    target.resize(static_cast<size_t>(n));
    current = target.front() == '/' ? target : DirectoryOf(current) + "/" + target;
  }
  return current;
}

std::string ReplacementName(const std::string& Directory) {
  static std::atomic<unsigned> counter{0};
  return Directory + "/" + NamePrefix + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(static_cast<unsigned>(std::rand()) & 0xFFFF);
}

// The pid in ".plumavex-<pid>-...", or 0 for other names.
pid_t SaverOf(const char* Name) {
  const std::string name(Name);
  const std::string prefix(NamePrefix);
  if (name.rfind(prefix, 0) != 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
  return pid > 0 && end != nullptr && *end == '-' ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

TSaveTarget FindSaveTarget(const std::string& Path) {
  TSaveTarget target;
  struct stat info;
  if (::stat(Path.c_str(), &info) != 0) {
    target.Kind = skNew;
    target.Path = FollowLinks(Path);
    return target;
  }
  if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
    // Opened by its own name: /dev/stdout leads through /proc to a pipe no path names.
    target.Kind = skStream;
    target.Path = Path;
  } else if (S_ISREG(info.st_mode)) {
    target.Kind = skRegular;
    target.Path = FollowLinks(Path);
    target.Mode = info.st_mode & 07777;
  } else {
    target.Kind = skRefused;
    target.Path = Path;
  }
  return target;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

TReplacementFile::TReplacementFile(const std::string& Target) : FTarget(Target), FDirectory(DirectoryOf(Target)) {
  // Files a killed save of ours left in this folder go before a new one comes.
  RemoveStaleReplacements(FDirectory);
#ifdef O_TMPFILE
  FFile = TFileDescriptor(::open(FDirectory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (FFile.IsOpen()) return;
#endif
  for (int attempt = 0; attempt < 100 && !FFile.IsOpen(); ++attempt) {
    const std::string name = ReplacementName(FDirectory);
    FFile = TFileDescriptor(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (FFile.IsOpen()) FName = name;
    else if (errno != EEXIST) return;
  }
}

TReplacementFile::~TReplacementFile() {
  FFile.Reset();
  if (!FName.empty()) ::unlink(FName.c_str());
}

// An unnamed file is linked in through its /proc entry, which needs no
// privilege (AT_EMPTY_PATH would).
bool TReplacementFile::GiveName() {
  if (!FName.empty()) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(FFile.Handle());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = ReplacementName(FDirectory);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      FName = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool TReplacementFile::Commit(mode_t Mode) {
  if (!FFile.IsOpen()) return false;
  if (::fchmod(FFile.Handle(), Mode) != 0) return false;
  if (::fsync(FFile.Handle()) != 0) return false;
  if (!GiveName()) return false;
  if (!FFile.Close()) return false;
  if (::rename(FName.c_str(), FTarget.c_str()) != 0) return false;
  FName.clear();
  // The rename is on disk only once the folder is.
  TFileDescriptor directory(::open(FDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.IsOpen()) ::fsync(directory.Handle());
  return true;
}

void RemoveStaleReplacements(const std::string& Directory) {
  DIR* folder = ::opendir(Directory.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = ::readdir(folder)) {
    const pid_t saver = SaverOf(entry->d_name);
    if (saver == 0 || saver == ::getpid()) continue;
    if (::kill(saver, 0) == 0 || errno != ESRCH) continue;  // still running, or not ours to judge
    ::unlinkat(::dirfd(folder), entry->d_name, 0);
  }
  ::closedir(folder);
}
