/*
 * Reads and writes INI settings through real files and checks what is left on disk. The fixture
 * points XDG_CONFIG_HOME at a scratch directory, so the relative name used throughout resolves
 * there unless a test overrides the variable again. A typical test prepares a file, calls the read
 * or write function, then compares raw bytes, file types or the directory listing. Refused and
 * failed writes are held to a strict rule: the previous content stays and no extra file appears.
 */
#include "platform/kernel/ProfileFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <filesystem>

#include "tests/support/EnvironmentOverride.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchDirectory.h"

using namespace std::string_literals;

namespace {

class ProfileFileTest : public ::testing::Test {
 protected:
  // Must be declared before FConfigHome, whose initializer uses its path. Members are destroyed in
  // reverse order, so the override ends while the directory object still exists.
  test::TScratchDirectory FScratch;
  test::TEnvironmentOverride FConfigHome{"XDG_CONFIG_HOME", FScratch.Path()};

  std::string IniPath() const { return FScratch / "plumavex.INI"; }

  // Returns the stored value or the default, as cut to Size. The buffer is filled with '#' and is
  // one byte longer than the size passed on, so the check at index n proves that the call wrote a
  // terminator there, and that the returned length leaves it out.
  std::string Read(const char* Section, const char* Key, const char* Default = "dflt", int Size = 256) {
    std::vector<char> buffer(static_cast<size_t>(Size) + 1, '#');
    const int n = GetPrivateProfileString(Section, Key, Default, buffer.data(), Size, "plumavex.INI");
    EXPECT_EQ(buffer[static_cast<size_t>(n)], '\0');
    return std::string(buffer.data(), static_cast<size_t>(n));
  }
};

TEST_F(ProfileFileTest, MissingFileSectionOrKeyGiveTheDefault) {
  // No file exists yet at this point; the later reads cover a file that lacks the key or the
  // section.
  EXPECT_EQ(Read("Config", "Gif"), "dflt");
  test::WriteFile(IniPath(), "[Other]\nGif=x\n[Config]\nPath=y\n");
  EXPECT_EQ(Read("Config", "Gif"), "dflt");
  EXPECT_EQ(Read("Missing", "Gif"), "dflt");
  EXPECT_EQ(Read("Other", "gif"), "x");
}

TEST_F(ProfileFileTest, BufferHoldsAtMostSizeMinusOneCharacters) {
  test::WriteFile(IniPath(), "[Config]\nGif=abcdef\n");
  // Size counts the terminator: 7 holds the six letters, 4 holds three, and 1 holds the terminator
  // alone. The default is cut by the same rule.
  EXPECT_EQ(Read("Config", "Gif", "", 7), "abcdef");
  EXPECT_EQ(Read("Config", "Gif", "", 4), "abc");
  EXPECT_EQ(Read("Config", "Gif", "", 1), "");
  EXPECT_EQ(Read("Config", "Missing", "defaults", 4), "def");

  // With a size of 0 there is no room even for a terminator, so the buffer must not be touched.
  char untouched = '#';
  EXPECT_EQ(GetPrivateProfileString("Config", "Gif", "", &untouched, 0, "plumavex.INI"), 0);
  EXPECT_EQ(untouched, '#');
}

TEST_F(ProfileFileTest, RelativeNameLivesInTheConfigHome) {
  ASSERT_TRUE(WritePrivateProfileString("Config", "Gif", "C:\\CAT.GIF", "plumavex.INI"));
  EXPECT_EQ(test::ReadFile(IniPath()), "[Config]\nGif=C:\\CAT.GIF\n");
  // Lookup ignores case, while the file keeps the spelling given to the write.
  EXPECT_EQ(Read("CONFIG", "GIF"), "C:\\CAT.GIF");
}

TEST_F(ProfileFileTest, AbsoluteNameIsUsedAsIs) {
  const std::string elsewhere = FScratch / "elsewhere/settings.ini";
  ASSERT_TRUE(WritePrivateProfileString("Config", "Gif", "x", elsewhere));
  EXPECT_EQ(test::ReadFile(elsewhere), "[Config]\nGif=x\n");
  EXPECT_FALSE(std::filesystem::exists(IniPath()));
}

TEST_F(ProfileFileTest, ConfigHomeFallsBackToHomeDotConfig) {
  test::TEnvironmentOverride home("HOME", FScratch.Path());
  // An empty or relative value counts as no setting at all, so the path comes from HOME instead.
  for (const char* configHome : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    test::TEnvironmentOverride unset("XDG_CONFIG_HOME", configHome);
    EXPECT_EQ(WindowsDirectory(), FScratch.Path() + "/.config");
    EXPECT_EQ(ProfileFilePath("plumavex.INI"), FScratch.Path() + "/.config/plumavex.INI");
  }
}

TEST_F(ProfileFileTest, WriteCreatesMissingDirectories) {
  const std::string nested = FScratch / "a/b/config";
  test::TEnvironmentOverride configHome("XDG_CONFIG_HOME", nested);
  ASSERT_TRUE(WritePrivateProfileString("Config", "Gif", "x", "plumavex.INI"));
  EXPECT_EQ(test::ReadFile(nested + "/plumavex.INI"), "[Config]\nGif=x\n");
}

TEST_F(ProfileFileTest, UnrelatedContentSurvivesByteForByte) {
  const std::string before =
      "; Plumavex settings\r\n"
      "\r\n"
      "[Desktop]\r\n"
      "Pattern=(None)\r\n"
      "gif=not this one\r\n"
      "\r\n"
      "[config]\r\n"
      "  ; chosen by the dialog\r\n"
      "GIF = C:\\OLD.GIF\r\n"
      "Other=\"kept\"\r\n"
      "\r\n"
      "[Last]\n"
      "mixed=endings\n";
  test::WriteFile(IniPath(), before);
  ASSERT_TRUE(WritePrivateProfileString("Config", "Gif", "C:\\NEW.GIF", "plumavex.INI"));
  std::string expected = before;
  // The whole key line is rewritten with the caller's spelling and no blanks around the equals
  // sign. The searched text stops before the CR LF, so that ending must survive. The "gif" line
  // under [Desktop] belongs to another section and stays.
  expected.replace(expected.find("GIF = C:\\OLD.GIF"), std::strlen("GIF = C:\\OLD.GIF"), "Gif=C:\\NEW.GIF");
  EXPECT_EQ(test::ReadFile(IniPath()), expected);

  ASSERT_TRUE(WritePrivateProfileString("Config", "Added", "1", "plumavex.INI"));
  // The offset of 2 steps past the CR LF that ends the "Other" line, so the new key is expected
  // right after the last key and before the blank line. It ends in CR LF even though the last
  // section uses bare LF.
  expected.insert(expected.find("\r\n\r\n[Last]") + 2, "Added=1\r\n");
  EXPECT_EQ(test::ReadFile(IniPath()), expected);
}

TEST_F(ProfileFileTest, StoredValueOfAnyLengthReadsCutToTheBuffer) {
  const std::string longValue(300, 'v');
  ASSERT_TRUE(WritePrivateProfileString("Config", "Gif", longValue, "plumavex.INI"));
  EXPECT_EQ(Read("Config", "Gif", "", 256), std::string(255, 'v'));
}

TEST_F(ProfileFileTest, WriteFailsWhenTheConfigHomeIsARegularFile) {
  // Root ignores permission bits, but nobody can make a directory inside a file.
  const std::string blocker = FScratch / "not-a-directory";
  test::WriteFile(blocker, "plain file");
  test::TEnvironmentOverride configHome("XDG_CONFIG_HOME", blocker);
  EXPECT_FALSE(WritePrivateProfileString("Config", "Gif", "x", "plumavex.INI"));
  EXPECT_EQ(test::ReadFile(blocker), "plain file");
  char buffer[16];
  // Reading through the same blocked path is no error for the caller: it gets the default, one
  // character long.
  EXPECT_EQ(GetPrivateProfileString("Config", "Gif", "d", buffer, sizeof buffer, "plumavex.INI"), 1);
  EXPECT_STREQ(buffer, "d");
}

TEST_F(ProfileFileTest, WriteFailsWhenTheFileIsADirectory) {
  std::filesystem::create_directory(IniPath());
  EXPECT_FALSE(WritePrivateProfileString("Config", "Gif", "x", "plumavex.INI"));
  EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
  // The listing may hold only the directory itself, so a failed write cannot leave a helper file
  // beside it.
  EXPECT_EQ(test::ListDirectory(FScratch.Path()), std::set<std::string>{"plumavex.INI"});
}

TEST_F(ProfileFileTest, FullDiskLeavesTheOldFileAndNoTemporaryFile) {
  const std::string before = "[Config]\nGif=old\n";
  test::WriteFile(IniPath(), before);
  {
    // The new text would take 214 bytes: 9 for the header, 4 for "Gif=", 200 for the value and 1
    // for the line feed. That passes the limit of 64, while the old 17-byte file fits. The inner
    // block ends the limit before the checks run.
    test::TFileSizeLimit fullAfter(64);
    EXPECT_FALSE(WritePrivateProfileString("Config", "Gif", std::string(200, 'n'), "plumavex.INI"));
  }
  EXPECT_EQ(test::ReadFile(IniPath()), before);
  EXPECT_EQ(test::ListDirectory(FScratch.Path()), std::set<std::string>{"plumavex.INI"});
}

TEST_F(ProfileFileTest, SuccessfulWriteLeavesNoTemporaryFileAndKeepsPermissions) {
  test::WriteFile(IniPath(), "[Config]\nGif=old\n");
  ASSERT_EQ(::chmod(IniPath().c_str(), 0600), 0);
  ASSERT_TRUE(WritePrivateProfileString("Config", "Gif", "new", "plumavex.INI"));
  struct stat info;
  ASSERT_EQ(::stat(IniPath().c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and keeps the permission bits, including
  // set-user-ID, set-group-ID and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(test::ListDirectory(FScratch.Path()), std::set<std::string>{"plumavex.INI"});
}

TEST_F(ProfileFileTest, WriteThroughASymbolicLinkUpdatesItsTarget) {
  const std::string target = FScratch / "dotfiles/plumavex.INI";
  std::filesystem::create_directory(FScratch / "dotfiles");
  test::WriteFile(target, "[Config]\nGif=old\n");
  std::filesystem::create_symlink(target, IniPath());
  ASSERT_TRUE(WritePrivateProfileString("Config", "Gif", "new", "plumavex.INI"));
  // A write that put a new file in place of the path would turn the link into a regular file and
  // leave the target old.
  EXPECT_TRUE(std::filesystem::is_symlink(IniPath()));
  EXPECT_EQ(test::ReadFile(target), "[Config]\nGif=new\n");
}

TEST_F(ProfileFileTest, RefusesNamesAndValuesThatWouldCorruptTheFile) {
  const std::string before = "[Config]\nGif=old\n";
  test::WriteFile(IniPath(), before);
  struct TCase {
    std::string Section, Key, Value;
  };
  // Each entry would change how the file is parsed: a line break starts a new line, "]" closes the
  // header early, "=" in a key moves the split, and a leading ";" makes the line a comment. The s
  // suffix keeps the text after the NUL, which a plain literal would lose on conversion to
  // std::string.
  const TCase cases[] = {
      {"Config", "Gif", "x\n[Evil]\nGif=y"},
      {"Config", "Gif", "x\ry"},
      {"Config", "Gif", "x\0y"s},
      {"Con]fig", "Gif", "x"},
      {"Config\n", "Gif", "x"},
      {"Config", "Gif=", "x"},
      {"Config", "", "x"},
      {"Config", ";Gif", "x"},
  };
  for (const TCase& c : cases) {
    EXPECT_FALSE(WritePrivateProfileString(c.Section, c.Key, c.Value, "plumavex.INI")) << c.Section << "/" << c.Key;
  }
  EXPECT_EQ(test::ReadFile(IniPath()), before);
}

// What the settings file's place may hold besides a settings file. Each one
// once hung or exhausted the reader: a FIFO waits for a writer in open, a
// device never ends, a sparse file costs its whole size.
struct THostileFile {
  const char* Name;
  // Creates the obstacle at Path, where nothing may exist yet. It returns void because the ASSERT
  // macros need that; a failed one leaves only this function, not the test that called it.
  void (*Make)(const std::string& Path);
  TProfileFileState State;
};

const THostileFile HostileFiles[] = {
    {"fifo", [](const std::string& Path) { ASSERT_EQ(::mkfifo(Path.c_str(), 0600), 0); }, pfNotAFile},
    {"link to /dev/zero", [](const std::string& Path) { std::filesystem::create_symlink("/dev/zero", Path); },
     pfNotAFile},
    {"directory", [](const std::string& Path) { std::filesystem::create_directory(Path); }, pfNotAFile},
    {"2 GB sparse file", [](const std::string& Path) {
       test::WriteFile(Path, "[Config]\nGif=x\n");
       // The file still begins with a valid section and key, so a reader that ignored the size
       // would return "x" instead of the default. The shift is done in uintmax_t because 2 << 30
       // does not fit a 32-bit int.
       std::filesystem::resize_file(Path, std::uintmax_t{2} << 30);
     }, pfTooLarge},
    {"one byte over 1 MB", [](const std::string& Path) {
       // The leading text is 15 bytes long, so the padding brings the total to exactly one more
       // than LargestProfileFile.
       test::WriteFile(Path, "[Config]\nGif=x\n" + std::string(LargestProfileFile - 15 + 1, ';'));
     }, pfTooLarge},
};

TEST_F(ProfileFileTest, WhatIsNotASettingsFileIsRefusedUnreadAndLeftAlone) {
  for (const THostileFile& c : HostileFiles) {
    SCOPED_TRACE(c.Name);
    // Clears the previous round's obstacle, directories included. For a symbolic link it removes
    // the link and not its target.
    std::filesystem::remove_all(IniPath());
    c.Make(IniPath());
    // symlink_status describes the link itself, so a link replaced by a regular file would show as
    // a changed type.
    const auto before = std::filesystem::symlink_status(IniPath());
    char buffer[16];
    // Starts as a value that none of the table's entries expects, so a call that never sets the
    // state fails the comparison.
    TProfileFileState state = pfRead;
    EXPECT_EQ(GetPrivateProfileString("Config", "Gif", "d", buffer, sizeof buffer, "plumavex.INI", &state), 1);
    EXPECT_STREQ(buffer, "d");
    EXPECT_EQ(state, c.State);
    EXPECT_FALSE(WritePrivateProfileString("Config", "Gif", "new", "plumavex.INI"));
    const auto after = std::filesystem::symlink_status(IniPath());
    EXPECT_EQ(after.type(), before.type());
    EXPECT_EQ(test::ListDirectory(FScratch.Path()), std::set<std::string>{"plumavex.INI"});
  }
}

TEST_F(ProfileFileTest, AFileOfExactly1MBIsRead) {
  const std::string head = "[Config]\nGif=x\n";
  // The padding is one long comment line that fills the file up to the limit itself, which still
  // counts as readable.
  test::WriteFile(IniPath(), head + std::string(LargestProfileFile - static_cast<long long>(head.size()), ';'));
  TProfileFileState state = pfMissing;
  char buffer[16];
  EXPECT_EQ(GetPrivateProfileString("Config", "Gif", "d", buffer, sizeof buffer, "plumavex.INI", &state), 1);
  EXPECT_STREQ(buffer, "x");
  EXPECT_EQ(state, pfRead);
}

TEST_F(ProfileFileTest, AValueCutToTheBufferKeepsWholeCharacters) {
  // "e acute" is two bytes, the euro sign three, G clef four.
  const struct {
    std::string Value;
    // Includes the terminator. Size 4 leaves three bytes, so "ab" plus a two-byte letter would be
    // split after its first byte and is cut back to "ab"; size 5 holds it whole.
    int Size;
    std::string Expected;
  } cases[] = {
      {"ab\xC3\xA9", 4, "ab"},
      {"ab\xC3\xA9", 5, "ab\xC3\xA9"},
      {"a\xE2\x82\xAC", 3, "a"},
      {"a\xE2\x82\xAC", 4, "a"},
      {"a\xF0\x9D\x84\x9E", 5, "a"},
      {"a\xF0\x9D\x84\x9E", 6, "a\xF0\x9D\x84\x9E"},
      // Bytes that are no UTF-8 (a Latin-1 name) are cut where the buffer ends.
      {"ab\xE9\xE9", 4, "ab\xE9"},
      {"a\x82\x82\x82\x82", 4, "a\x82\x82"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WritePrivateProfileString("Config", "Gif", c.Value, "plumavex.INI"));
    EXPECT_EQ(Read("Config", "Gif", "", c.Size), c.Expected) << c.Value << " in " << c.Size;
  }
}

TEST_F(ProfileFileTest, EmptyFileNameNeverWrites) {
  EXPECT_FALSE(WritePrivateProfileString("Config", "Gif", "x", ""));
  // The config home is the scratch directory, so an empty listing shows that the empty name was
  // not resolved to something inside it.
  EXPECT_TRUE(test::ListDirectory(FScratch.Path()).empty());
}

}  // namespace
