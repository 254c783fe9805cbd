/*
 * Reads and writes text settings by way of the profile functions, first cutting the text arguments
 * as a NUL-terminated buffer would. ReadString turns the reported file state into exceptions;
 * WriteString does so with a false result.
 */
#include "platform/classes/IniFile.h"

#include <cstring>

#include "platform/classes/Exceptions.h"
#include "platform/kernel/ProfileFile.h"
#include "platform/kernel/StringTable.h"

namespace {

// The old platform passed these as NUL-terminated buffers of fixed sizes.
constexpr size_t NameLimit = 127;
constexpr size_t DefaultLimit = 255;
constexpr int ValueBufferSize = 256;

// What a NUL-terminated copy of S in a buffer of Limit + 1 bytes would hold.
std::string_view AsBuffer(const std::string& S, size_t Limit) {
  // c_str() ends the text at its first NUL, then Limit cuts the rest; npos cuts nothing. The view
  // points into S, which must outlive it.
  return std::string_view(S.c_str()).substr(0, Limit);
}

}  // namespace

std::string TIniFile::ReadString(const std::string& Section, const std::string& Key, const std::string& Default) {
  char buffer[ValueBufferSize];
  TProfileFileState state = pfMissing;
  const int length = GetPrivateProfileString(AsBuffer(Section, NameLimit), AsBuffer(Key, NameLimit),
                                             AsBuffer(Default, DefaultLimit), buffer, ValueBufferSize,
                                             AsBuffer(FFileName, std::string::npos), &state);
  const std::string path = ProfileFilePath(AsBuffer(FFileName, std::string::npos));
  // pfMissing passes: a file that is not there raises nothing here.
  if (state == pfNotAFile || state == pfUnreadable)
    throw EFOpenError(FormatText(PlatformText::SFOpenError, path.c_str()));
  if (state == pfTooLarge) throw Exception(FormatText(PlatformText::SProfileTooLarge, path.c_str()));
  // The text stops at the first NUL even if length counts further.
  return std::string(buffer, ::strnlen(buffer, static_cast<size_t>(length)));
}

void TIniFile::WriteString(const std::string& Section, const std::string& Key, const std::string& Value) {
  if (!WritePrivateProfileString(AsBuffer(Section, NameLimit), AsBuffer(Key, NameLimit),
                                 AsBuffer(Value, std::string::npos), AsBuffer(FFileName, std::string::npos)))
    throw Exception(FormatText(PlatformText::SIniFileWriteError, FFileName.c_str()));
}
