/*
 * Checks how TIniFile finds, reads and rewrites a settings file, down to its limits on length and
 * size. The fixture points XDG_CONFIG_HOME at a scratch folder, where the relative name
 * plumavex.INI is then looked up. Tests prepare the file as raw text or through WriteString, and
 * check it through ReadString or by comparing the whole text. Failures are compared by their exact
 * message.
 */
#include "platform/classes/IniFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <typeinfo>

#include "platform/classes/Exceptions.h"
#include "tests/support/EnvironmentOverride.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchDirectory.h"

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  // Members are built in the order declared: the folder has to exist before the override below
  // takes its path. They go in reverse, so the override ends before the folder does.
  test::TScratchDirectory FScratch;
  test::TEnvironmentOverride FConfigHome{"XDG_CONFIG_HOME", FScratch.Path()};
  TIniFile FIni{"plumavex.INI"};

  std::string IniPath() const { return FScratch / "plumavex.INI"; }

  // The message of the Exception a write raises, checking that it is the
  // platform's general class and not a subclass.
  std::string WriteFailure(const std::string& Value) {
    try {
      FIni.WriteString("Config", "Gif", Value);
    } catch (const Exception& e) {
      // Catching by reference keeps the dynamic type, so typeid tells a subclass from Exception
      // itself.
      EXPECT_EQ(typeid(e), typeid(Exception));
      return e.Message();
    }
    // Matches no expected message, so a write that wrongly succeeds fails the caller's comparison.
    return "(nothing raised)";
  }
};

TEST_F(IniFileTest, MissingFileSectionOrKeyGiveTheDefault) {
  EXPECT_EQ(FIni.ReadString("Config", "Gif", ""), "");
  EXPECT_EQ(FIni.ReadString("Config", "Gif", "none"), "none");
  // Gif stands in another section and Config has another key, so a search that ignored sections
  // would return x.
  test::WriteFile(IniPath(), "[Other]\nGif=x\n[Config]\nPath=y\n");
  EXPECT_EQ(FIni.ReadString("Config", "Gif", "none"), "none");
  EXPECT_EQ(FIni.ReadString("Missing", "Gif", "none"), "none");
}

TEST_F(IniFileTest, SectionAndKeyMatchWithoutRegardToCase) {
  test::WriteFile(IniPath(), "[CONFIG]\ngif=C:\\GIFS\\CAT.GIF\n");
  EXPECT_EQ(FIni.ReadString("Config", "Gif", ""), "C:\\GIFS\\CAT.GIF");
  FIni.WriteString("config", "GIF", "D:\\DOG.GIF");
  // The section line stays as it was stored, while the key line takes the spelling of the latest
  // write.
  EXPECT_EQ(test::ReadFile(IniPath()), "[CONFIG]\nGIF=D:\\DOG.GIF\n");
}

TEST_F(IniFileTest, StoredValueOf300CharactersReadsAsItsFirst255) {
  // 100 + 155 = 255, so the cut falls exactly between b and c: one c in the result means it came
  // too late.
  const std::string stored = std::string(100, 'a') + std::string(155, 'b') + std::string(45, 'c');
  test::WriteFile(IniPath(), "[Config]\nGif=" + stored + "\n");
  EXPECT_EQ(FIni.ReadString("Config", "Gif", ""), stored.substr(0, 255));
}

TEST_F(IniFileTest, AFileThatIsNoSettingsFileRaisesWithItsFullName) {
  const std::string path = IniPath();
  const struct {
    const char* What;
    // The lambdas capture nothing, so they convert to a plain function pointer and get the path as
    // an argument.
    void (*Make)(const std::string& Path);
    std::string Message;
  } cases[] = {
      {"fifo", [](const std::string& Path) { ASSERT_EQ(::mkfifo(Path.c_str(), 0600), 0); },
       "Cannot open file " + path},
      {"directory", [](const std::string& Path) { std::filesystem::create_directory(Path); },
       "Cannot open file " + path},
      {"sparse 2 GB", [](const std::string& Path) {
         test::WriteFile(Path, "[Config]\nGif=x\n");
         // Extends the file to 2 * 2^30 = 2147483648 bytes without writing them. Its first lines
         // are valid settings, so the size alone is the reason for refusal.
         std::filesystem::resize_file(Path, std::uintmax_t{2} << 30);
       }, "Settings file " + path + " is larger than 1 MB and is not read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case puts something else at the same path, so what the previous one made has to go
    // first.
    std::filesystem::remove_all(path);
    c.Make(path);
    std::string message = "(nothing raised)";
    try {
      FIni.ReadString("Config", "Gif", "");
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_EQ(message, c.Message);
  }
}

TEST_F(IniFileTest, DefaultIsCutTo255Characters) {
  EXPECT_EQ(FIni.ReadString("Config", "Gif", std::string(300, 'd')), std::string(255, 'd'));
}

TEST_F(IniFileTest, SectionAndKeyAreCutTo127Characters) {
  const std::string section = std::string(127, 's') + "-ignored";
  const std::string key = std::string(127, 'k') + "-dropped";
  FIni.WriteString(section, key, "v");
  EXPECT_EQ(test::ReadFile(IniPath()), "[" + std::string(127, 's') + "]\n" + std::string(127, 'k') + "=v\n");
  // Both names differ from the written ones only after character 127, so they are cut to the same
  // section and key.
  EXPECT_EQ(FIni.ReadString(std::string(127, 's') + "-other", std::string(127, 'k') + "-other", ""), "v");
}

TEST_F(IniFileTest, EmptyValueIsStoredAndReadsEmpty) {
  FIni.WriteString("Config", "Gif", "old");
  FIni.WriteString("Config", "Gif", "");
  EXPECT_EQ(test::ReadFile(IniPath()), "[Config]\nGif=\n");
  // A key with nothing after the equals sign counts as present, so the default is not used.
  EXPECT_EQ(FIni.ReadString("Config", "Gif", "default"), "");
}

TEST_F(IniFileTest, FailedWriteRaisesUnableToWriteWithTheNameAsGiven) {
  const std::string blocker = FScratch / "config-home-is-a-file";
  test::WriteFile(blocker, "");
  // No file can be created below a regular file, so the write has to fail. FIni was built before
  // this override, so the folder is looked up at the time of the write.
  test::TEnvironmentOverride configHome("XDG_CONFIG_HOME", blocker);
  EXPECT_EQ(WriteFailure("C:\\CAT.GIF"), "Unable to write to plumavex.INI");
  EXPECT_EQ(FIni.FileName(), "plumavex.INI");
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const std::string before = "; mine\n[Config]\nGif=old.gif\n";
  test::WriteFile(IniPath(), before);
  {
    // The limit equals the old file's size. The new text would be 200 - 7 = 193 bytes longer, so
    // it cannot be written in full.
    test::TFileSizeLimit fullAfter(before.size());
    EXPECT_EQ(WriteFailure(std::string(200, 'n')), "Unable to write to plumavex.INI");
  }
  EXPECT_EQ(test::ReadFile(IniPath()), before);
  EXPECT_EQ(test::ListDirectory(FScratch.Path()), std::set<std::string>{"plumavex.INI"});
  EXPECT_EQ(FIni.ReadString("Config", "Gif", ""), "old.gif");
}

TEST_F(IniFileTest, ValueWithALineBreakIsRefusedNotInjected) {
  // Written as it stands, this value would add a second Config section with a Gif key of its own.
  EXPECT_EQ(WriteFailure("a.gif\n[Config]\nGif=b.gif"), "Unable to write to plumavex.INI");
  EXPECT_EQ(FIni.ReadString("Config", "Gif", "none"), "none");
}

TEST_F(IniFileTest, AbsoluteNameIsUsedAsIs) {
  TIniFile ini(FScratch / "elsewhere.ini");
  ini.WriteString("Config", "Gif", "x");
  EXPECT_EQ(test::ReadFile(FScratch / "elsewhere.ini"), "[Config]\nGif=x\n");
  EXPECT_EQ(ini.ReadString("Config", "Gif", ""), "x");
}

}  // namespace
