// The two small rules of the shell: which parameter starts the saver, and
// which names read as GIF files.
#include <gtest/gtest.h>

#include "shell/FileExtension.h"
#include "shell/SaverMode.h"

TEST(SaverParameter, OnlySlashSAsAWholeInEitherCaseStartsTheSaver) {
  const struct {
    const char* Parameter;
    bool Saver;
  } cases[] = {
      {"/S", true}, {"/s", true}, {"-S", false}, {"/X", false}, {"/SS", false},
      {"/S ", false}, {"", false}, {"S", false}, {"/", false}, {"/c", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSaverParameter(c.Parameter), c.Saver) << '"' << c.Parameter << '"';
}

TEST(FileExtensionKey, TakesTheFileNamesLastDotUpperCasedAndCutToFour) {
  const struct {
    const char* Name;
    const char* Key;
  } cases[] = {
      {"anim.gif", ".GIF"},
      {"/home/me/Anim.GiF", ".GIF"},
      {"anim.gifs", ".GIF"},          // four characters are compared, the rest is ignored
      {"anim.gi", ".GI"},
      {"archive.tar.gif", ".GIF"},
      {"/dir.gif/anim", ""},          // a dot only in a directory part
      {"C:\\dir.gif\\anim", ""},
      {"C:anim", ""},
      {"c:x.gif", ".GIF"},
      {"noextension", ""},
      {"trailing.", "."},
      {"ä.gïf", ".G\xC3\xAF"},        // only ASCII letters change case
  };
  for (const auto& c : cases) EXPECT_EQ(FileExtensionKey(c.Name), c.Key) << c.Name;
}
