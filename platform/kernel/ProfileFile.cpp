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

TProfileFileState ReadFileAt(const std::string& Path, std::string& Text) {
  Text.clear();
  // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come.
  TFileDescriptor file(::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  // No file there: nothing at the name, or a file where a folder of the path should be.
  if (!file.IsOpen()) return errno == ENOENT || errno == ENOTDIR ? pfMissing : pfUnreadable;
  struct stat info;
  if (::fstat(file.Handle(), &info) != 0) return pfUnreadable;
  if (!S_ISREG(info.st_mode)) return pfNotAFile;
  if (info.st_size > LargestProfileFile) return pfTooLarge;
  // The file may grow while it is read: read one byte past the limit at most.
  const size_t limit = static_cast<size_t>(LargestProfileFile);
  char chunk[8192];
  while (Text.size() <= limit) {
    const ssize_t n = ::read(file.Handle(), chunk, std::min(sizeof chunk, limit + 1 - Text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) return pfRead;
    Text.append(chunk, static_cast<size_t>(n));
  }
  const TProfileFileState state = Text.size() > limit ? pfTooLarge : pfUnreadable;
  Text.clear();
  return state;
}

// How many of the first Limit bytes of Value can be kept without cutting a
// UTF-8 sequence in two. Bytes that form no sequence are kept as they are.
size_t WholeCharactersWithin(std::string_view Value, size_t Limit) {
  if (Value.size() <= Limit) return Value.size();
  size_t lead = Limit;
  while (lead > 0 && Limit - lead < 3 && (static_cast<unsigned char>(Value[lead]) & 0xC0) == 0x80) --lead;
  const auto first = static_cast<unsigned char>(Value[lead]);
  const size_t length = first >= 0xF0 && first < 0xF8 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  return lead < Limit && lead + length > Limit && first >= 0xC0 ? lead : Limit;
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

TProfileFileState ReadProfileFile(std::string_view FileName, std::string& Text) {
  Text.clear();
  if (FileName.empty() || FileName.find('\0') != std::string_view::npos) return pfMissing;
  return ReadFileAt(ProfileFilePath(FileName), Text);
}

int GetPrivateProfileString(std::string_view Section, std::string_view Key, std::string_view Default,
                            char* ReturnedString, int Size, std::string_view FileName,
                            TProfileFileState* State) {
  if (ReturnedString == nullptr || Size <= 0) return 0;
  std::string text;
  std::optional<std::string> value;
  const TProfileFileState state = ReadProfileFile(FileName, text);
  if (State != nullptr) *State = state;
  if (state == pfRead) value = FindProfileValue(text, Section, Key);
  const std::string_view result = value ? std::string_view(*value) : Default;
  const size_t count = WholeCharactersWithin(result, static_cast<size_t>(Size - 1));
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
  const TProfileFileState state = ReadFileAt(path, text);
  if (state != pfRead && state != pfMissing) return false;
  mode_t mode = 0644;
  struct stat info;
  if (state == pfRead && ::stat(path.c_str(), &info) == 0) mode = info.st_mode & 07777;
  return ReplaceFileAtomically(path, SetProfileValue(text, Section, Key, Value), mode);
}
