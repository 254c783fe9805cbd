#pragma once
// The GIF files of the shared corpus that the animator's tests walk.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace animtest {

inline std::string CorpusDir() { return PLUMAVEX_CORPUS_DIR; }

// Every .gif directly inside the corpus folder Sub, sorted by name.
inline std::vector<std::string> CorpusGifs(const std::string& Sub) {
  std::vector<std::string> Files;
  const std::filesystem::path Dir = std::filesystem::path(CorpusDir()) / Sub;
  if (!std::filesystem::is_directory(Dir)) return Files;
  for (const auto& Entry : std::filesystem::directory_iterator(Dir))
    if (Entry.is_regular_file() && Entry.path().extension() == ".gif") Files.push_back(Entry.path().string());
  std::sort(Files.begin(), Files.end());
  return Files;
}

}  // namespace animtest
