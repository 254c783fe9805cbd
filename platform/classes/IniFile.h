#pragma once
// TIniFile: the settings object over a private profile file. Names longer
// than the old platform's buffers allowed are cut as it cut them.
#include <string>

#include "platform/classes/Object.h"

class TIniFile : public TObject {
 public:
  explicit TIniFile(const std::string& FileName) : FFileName(FileName) {}
  std::string ClassName() const override { return "TIniFile"; }
  const std::string& FileName() const { return FFileName; }

  // Section and Key are cut to 127 characters, Default to 255; the value
  // comes back through a 256-byte buffer, so at most 255 characters. A file
  // that is not a regular file, or cannot be read, raises EFOpenError
  // "Cannot open file %s"; one larger than a settings file can be raises
  // Exception; both with the file's full name.
  std::string ReadString(const std::string& Section, const std::string& Key, const std::string& Default);
  // Section and Key are cut to 127 characters. A failed write raises
  // Exception "Unable to write to %s" with the file name as given.
  void WriteString(const std::string& Section, const std::string& Key, const std::string& Value);

 private:
  std::string FFileName;
};
