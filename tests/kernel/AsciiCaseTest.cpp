// Case folding touches A to Z only: bytes of other encodings (Latin-1 "É",
// UTF-8 sequences) stay, so a name that differs there stays different.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/AsciiCase.h"

namespace {

struct TFoldCase {
  std::string Text;
  std::string Lower;
  std::string Upper;
};

TEST(AsciiCase, FoldsLettersOnly) {
  const TFoldCase Cases[] = {
      {"Plumavex.INI", "plumavex.ini", "PLUMAVEX.INI"},
      {"/s", "/s", "/S"},
      {"@[`{", "@[`{", "@[`{"},  // the neighbours of A, Z, a and z
      {"\xC9t\xE9", "\xC9t\xE9", "\xC9T\xE9"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9"},
  };
  for (const TFoldCase& Case : Cases) {
    EXPECT_EQ(AsciiLowerCase(Case.Text), Case.Lower) << Case.Text;
    EXPECT_EQ(AsciiUpperCase(Case.Text), Case.Upper) << Case.Text;
  }
}

TEST(AsciiCase, SameIgnoringCaseComparesWholeNames) {
  EXPECT_TRUE(SameIgnoringAsciiCase("Config", "CONFIG"));
  EXPECT_FALSE(SameIgnoringAsciiCase("\xC9", "\xE9"));
  EXPECT_FALSE(SameIgnoringAsciiCase("Gif", "Gif "));
  EXPECT_FALSE(SameIgnoringAsciiCase("[", "{"));
}

}  // namespace
