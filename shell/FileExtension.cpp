#include "shell/FileExtension.h"
#include "platform/kernel/AsciiCase.h"

std::string FileExtensionKey(const std::string& FileName) {
  const size_t separator = FileName.find_last_of("\\:/");
  const size_t dot = FileName.rfind('.');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
  return AsciiUpperCase(FileName.substr(dot, 4));
}

bool IsLoadableGifName(const std::string& FileName) {
  // Anything of 5 characters or fewer cannot hold a name and the extension.
  constexpr size_t ShortestLoadableName = 6;
  return FileName.size() >= ShortestLoadableName && FileExtensionKey(FileName) == GifExtensionKey;
}
