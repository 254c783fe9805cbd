#include "platform/kernel/ProfileFile.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/kernel/FileDescriptor.h"
#include "platform/kernel/ProfileText.h"
#include "platform/kernel/ReplacementFile.h"

namespace {

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  return "/";
}

std::string DirectoryOf(const std::string& Path) {
  const size_t slash = Path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : Path.substr(0, slash);
}

// mkdir -p; false when some part exists and is not a directory or cannot be made.
bool MakeDirectories(const std::string& Path) {
  struct stat info;
  if (::stat(Path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  if (errno != ENOENT) return false;
  const std::string parent = DirectoryOf(Path);
  if (parent != Path && !MakeDirectories(parent)) return false;
  return ::mkdir(Path.c_str(), 0755) == 0 || errno == EEXIST;
}

enum TReadOutcome { roRead, roMissing, roFailed };

TReadOutcome ReadWholeFile(const std::string& Path, std::string& Text) {
  TFileDescriptor file(::open(Path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen()) return errno == ENOENT ? roMissing : roFailed;
  Text.clear();
  char chunk[8192];
  for (;;) {
    const ssize_t n = ::read(file.Handle(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return roFailed;
    if (n == 0) return roRead;
    Text.append(chunk, static_cast<size_t>(n));
  }
}

bool WriteAll(int Handle, std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t n = ::write(Handle, Bytes.data(), Bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    Bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Replaced whole through an unnamed file, so a killed save leaves neither a
// half-written profile nor a temporary file behind.
bool ReplaceFileAtomically(const std::string& Path, std::string_view Text, mode_t Mode) {
  RemoveStaleReplacements(DirectoryOf(Path));
  TReplacementFile replacement(Path);
  if (!replacement.IsOpen()) return false;
  if (!WriteAll(replacement.Handle(), Text)) return false;
  return replacement.Commit(Mode);
}

}  // namespace

std::string WindowsDirectory() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome != nullptr && configHome[0] == '/') return configHome;
  return HomeDirectory() + "/.config";
}

std::string ProfileFilePath(std::string_view FileName) {
  if (!FileName.empty() && FileName.front() == '/') return std::string(FileName);
  std::string directory = WindowsDirectory();
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory.append(FileName);
}

int GetPrivateProfileString(std::string_view Section, std::string_view Key, std::string_view Default,
                            char* ReturnedString, int Size, std::string_view FileName) {
  if (ReturnedString == nullptr || Size <= 0) return 0;
  std::string text;
  std::optional<std::string> value;
  if (!FileName.empty() && ReadWholeFile(ProfileFilePath(FileName), text) == roRead)
    value = FindProfileValue(text, Section, Key);
  const std::string_view result = value ? std::string_view(*value) : Default;
  const size_t count = std::min(result.size(), static_cast<size_t>(Size - 1));
  std::memcpy(ReturnedString, result.data(), count);
  ReturnedString[count] = '\0';
  return static_cast<int>(count);
}

bool WritePrivateProfileString(std::string_view Section, std::string_view Key, std::string_view Value,
                               std::string_view FileName) {
  if (FileName.empty() || FileName.find('\0') != std::string_view::npos) return false;
  if (!IsStorableProfileSection(Section) || !IsStorableProfileKey(Key) || !IsStorableProfileValue(Value))
    return false;
  const TSaveTarget target = FindSaveTarget(ProfileFilePath(FileName));
  // A profile is a file of its own: never written over a device or a pipe.
  if (target.Kind != skNew && target.Kind != skRegular) return false;
  const std::string& path = target.Path;
  if (!MakeDirectories(DirectoryOf(path))) return false;

  std::string text;
  const TReadOutcome outcome = ReadWholeFile(path, text);
  if (outcome == roFailed) return false;
  mode_t mode = 0644;
  struct stat info;
  if (outcome == roRead && ::stat(path.c_str(), &info) == 0) mode = info.st_mode & 07777;
  return ReplaceFileAtomically(path, SetProfileValue(text, Section, Key, Value), mode);
}
