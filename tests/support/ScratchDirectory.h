/*
 * Gives a test its own directory and small file helpers that throw when a file cannot be opened or
 * written. The helpers take complete paths, which operator/ builds from a name. The byte-vector
 * versions go through the string ones, and files are opened in binary mode so the contents pass
 * unchanged.
 */
#pragma once
// A fresh directory under the system's temporary folder, removed with
// everything in it when the test ends.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

class TScratchDirectory {
 public:
  TScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "plumavex-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = name.data();
  }
  // Owner rights are added to the top directory first, since a test may have removed them and
  // deletion would then fail. The error_code overloads keep filesystem errors from being thrown
  // out of the destructor.
  ~TScratchDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(FPath, ignored);
  }
  // A copy would remove the same directory a second time, possibly while the other object is still
  // using it.
  TScratchDirectory(const TScratchDirectory&) = delete;
  TScratchDirectory& operator=(const TScratchDirectory&) = delete;

  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& Name) const { return FPath + "/" + Name; }

 private:
  std::string FPath;
};

inline void WriteFile(const std::string& Path, const std::string& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + Path);
}

inline void WriteFile(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  WriteFile(Path, std::string(Bytes.begin(), Bytes.end()));
}

inline std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  // Distinguishes a file that cannot be opened from an empty one, which returns an empty string.
  if (!in) throw std::runtime_error("cannot read " + Path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> ReadBytes(const std::string& Path) {
  const std::string Bytes = ReadFile(Path);
  return std::vector<uint8_t>(Bytes.begin(), Bytes.end());
}

// Names in Directory, hidden ones included: a leftover temporary file shows here.
inline std::set<std::string> ListDirectory(const std::string& Directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Directory))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace test
