#pragma once
// The program's numbered texts and the platform's own messages.
#include <string>

namespace StringId {
constexpr int UnknownVersion = 61092;       // "Unknown GIF version"
constexpr int NoGIFData = 61093;          // "No GIF Data to write"
constexpr int CorruptData = 61094;          // "GIF encoded data is corrupt"
constexpr int CodeSizeRange = 61095;        // "GIF code size not in range 2 to 9"
constexpr int WrongColorCount = 61096;      // "Wrong number of colors; must be a power of 2"
constexpr int UnrecognizedExtension = 61097; // "Unrecognized extension block: %.2x"
constexpr int EncodeError = 61098;        // "GIF image encoding error"
constexpr int CannotResize = 61099;         // "Cannot change the Size of a GIF image"
constexpr int GifDescription = 61100;       // "CompuServe GIF Image"
constexpr int ImageTooLarge = 61101;        // "GIF image is too large to decode"
constexpr int StreamReadError = 61443;      // "Stream read error"
}  // namespace StringId

// Text of a numbered string; empty when the number is unknown.
std::string LoadStr(int Id);

// The platform's messages, quoted by the system.
namespace PlatformText {
extern const char* const SReadError;        // "Stream read error"
extern const char* const SWriteError;       // "Stream write error"
extern const char* const SFOpenError;       // "Cannot open file %s"
extern const char* const SFCreateError;     // "Cannot create file %s"
extern const char* const SIniFileWriteError;// "Unable to write to %s"
extern const char* const SProfileTooLarge;  // "Settings file %s is larger than 1 MB and is not read"
extern const char* const SAssignError;      // "Cannot assign a %s to a %s"
extern const char* const SInvalidBitmap;    // "Bitmap image is not valid"
extern const char* const SNoTimers;         // "Not enough timers available"
extern const char* const SNotImplemented;   // "Function not yet implemented"
extern const char* const SGIFImageSize;     // "Cannot change the Size of a GIF image"
extern const char* const SNoGIFData;        // "No GIF Data to write"
extern const char* const SGIFEncodeError;   // "GIF image encoding error"
extern const char* const SListIndexError;   // "List index out of bounds (%d)"
extern const char* const SOutOfMemory;      // "Out of memory"
}  // namespace PlatformText

// printf-style formatting into a std::string (used for the %s / %d / %.2x texts).
std::string FormatText(const char* Format, ...) __attribute__((format(printf, 1, 2)));
