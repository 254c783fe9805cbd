#include "shell/FileExtension.h"

std::string FileExtensionKey(const std::string& FileName) {
  const size_t separator = FileName.find_last_of("\\:/");
  const size_t dot = FileName.rfind('.');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
  std::string key = FileName.substr(dot, 4);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

bool IsLoadableGifName(const std::string& FileName) {
  // Anything of 5 characters or fewer cannot hold a name and the extension.
  constexpr size_t ShortestLoadableName = 6;
  return FileName.size() >= ShortestLoadableName && FileExtensionKey(FileName) == GifExtensionKey;
}
