/*
 * Supplies message texts by number or as named constants, some of them printf templates that
 * FormatText fills in.
 */
#include "platform/kernel/StringTable.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

std::string LoadStr(int Id) {
  switch (Id) {
    case StringId::UnknownVersion: return "Unknown GIF version";
    case StringId::NoGIFData: return "No GIF Data to write";
    case StringId::CorruptData: return "GIF encoded data is corrupt";
    case StringId::CodeSizeRange: return "GIF code size not in range 2 to 9";
    case StringId::WrongColorCount: return "Wrong number of colors; must be a power of 2";
    // Returned with its placeholder intact; formatting it with 11 ends the text in "0b".
    case StringId::UnrecognizedExtension: return "Unrecognized extension block: %.2x";
    case StringId::EncodeError: return "GIF image encoding error";
    case StringId::CannotResize: return "Cannot change the Size of a GIF image";
    case StringId::GifDescription: return "CompuServe GIF Image";
    case StringId::ImageTooLarge: return "GIF image is too large to decode";
    case StringId::StreamReadError: return "Stream read error";
    default: return {};
  }
}

namespace PlatformText {
// Constants at namespace scope are internal to their file by default; the header's earlier extern
// declarations make these linkable from others.
const char* const SReadError = "Stream read error";
const char* const SWriteError = "Stream write error";
const char* const SFOpenError = "Cannot open file %s";
const char* const SFCreateError = "Cannot create file %s";
const char* const SIniFileWriteError = "Unable to write to %s";
// The limit is written out by hand and matches LargestProfileFile, 1 << 20 bytes, so the two must
// change together.
const char* const SProfileTooLarge = "Settings file %s is larger than 1 MB and is not read";
const char* const SAssignError = "Cannot assign a %s to a %s";
const char* const SInvalidBitmap = "Bitmap image is not valid";
const char* const SNoTimers = "Not enough timers available";
const char* const SNotImplemented = "Function not yet implemented";
const char* const SGIFImageSize = "Cannot change the Size of a GIF image";
const char* const SNoGIFData = "No GIF Data to write";
const char* const SGIFEncodeError = "GIF image encoding error";
const char* const SListIndexError = "List index out of bounds (%d)";
const char* const SOutOfMemory = "Out of memory";
}  // namespace PlatformText

std::string FormatText(const char* Format, ...) {
  va_list args;
  va_start(args, Format);
  va_list copy;
  // The measuring pass uses up the list it is given, so it gets a copy and args stays fresh for
  // the writing pass.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, Format, copy);
  va_end(copy);
  std::string result;
  // An encoding error gives a negative length, which like zero leaves the result empty.
  if (length > 0) {
    // One byte more for the NUL: "Cannot open file %s" with "a.gif" measures 22, takes a buffer of
    // 23, and 22 are kept.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), Format, args);
    result.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(args);
  return result;
}
