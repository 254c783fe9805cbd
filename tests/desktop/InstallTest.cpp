// `cmake --install` into a fresh prefix, then the installed tree as the
// desktop's own tools read it: man, desktop-file-validate, xmllint.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/ScratchDirectory.h"

namespace fs = std::filesystem;
using support::RunProgram;
using support::RunShell;

namespace {

// The prefix and the install run are static, so one `cmake --install` serves the whole suite.
// Tests share that tree and should only read it, since a change made by one would show in those
// that follow.
class InstalledTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The scratch directory has to exist first, because the install command below takes its path
    // as the prefix.
    Prefix = new test::TScratchDirectory;
    Install = new support::TRunResult(
        RunProgram({PLUMAVEX_CMAKE, "--install", PLUMAVEX_BINARY_DIR, "--prefix", Prefix->Path()}, {}, 120000));
  }
  static void TearDownTestSuite() {
    delete Install;
    delete Prefix;
  }
  // The install result is checked here and not in SetUpTestSuite, so a failed install fails each
  // test with the captured output, and the fatal assertion keeps the test body from running on an
  // incomplete tree.
  void SetUp() override { ASSERT_EQ(Install->ExitStatus, 0) << Install->Text(); }

  // Inside the tests this member hides support::Installed, which is why the checks for tools spell
  // out the namespace.
  static fs::path Installed(const std::string& Name) { return fs::path(Prefix->Path()) / Name; }

  static test::TScratchDirectory* Prefix;
  static support::TRunResult* Install;
};

test::TScratchDirectory* InstalledTree::Prefix = nullptr;
support::TRunResult* InstalledTree::Install = nullptr;

TEST_F(InstalledTree, HoldsTheProgramsAndTheDesktopFiles) {
  for (const char* program : {"bin/plumavex", "bin/plumavex-gif"}) {
    struct stat info {};
    ASSERT_EQ(::stat(Installed(program).c_str(), &info), 0) << program;
    // Execute permission for others is the bit tested, so a program only its owner could run would
    // fail. As stat follows links, a link to such a file passes too.
    EXPECT_TRUE(S_ISREG(info.st_mode) && (info.st_mode & S_IXOTH) != 0) << program << " is not an executable";
  }
  for (const char* file : {"share/xscreensaver/config/plumavex.xml", "share/applications/plumavex.desktop",
                           "share/man/man1/plumavex.1", "share/man/man1/plumavex-gif.1"})
    EXPECT_TRUE(fs::is_regular_file(Installed(file))) << file;
}

TEST_F(InstalledTree, InstalledProgramRuns) {
  const support::TRunResult version = RunProgram({Installed("bin/plumavex-gif").string(), "--version"});
  EXPECT_EQ(version.ExitStatus, 0);
  EXPECT_NE(version.Text().find("plumavex-gif"), std::string::npos);
}

TEST_F(InstalledTree, ManualPagesRender) {
  ASSERT_TRUE(support::Installed({"man", "groff"}));
  for (const char* page : {"plumavex", "plumavex-gif"}) {
    const fs::path file = Installed(std::string("share/man/man1/") + page + ".1");
    // With -l, man reads this very file and does not search the manual path; the fixed width keeps
    // the layout independent of the terminal.
    const support::TRunResult shown = RunShell("MANWIDTH=80 man -l '" + file.string() + "' 2>&1");
    EXPECT_EQ(shown.ExitStatus, 0) << page;
    EXPECT_NE(shown.Text().find("NAME"), std::string::npos) << page;
    EXPECT_NE(shown.Text().find("SYNOPSIS"), std::string::npos) << page;
    // groff's warnings (bad requests, unknown escapes) go to stderr.
    const support::TRunResult warnings = RunShell("groff -man -Tutf8 -ww -z '" + file.string() + "' 2>&1");
    // With -z groff prints no formatted page, so whatever text is left is a diagnostic, and one
    // warning is enough to fail.
    EXPECT_EQ(warnings.Text(), "") << page;
  }
}

TEST_F(InstalledTree, DesktopEntryIsValidAndStartsTheDialog) {
  ASSERT_TRUE(support::Installed({"desktop-file-validate"}));
  const fs::path entry = Installed("share/applications/plumavex.desktop");
  const support::TRunResult checked = RunShell("desktop-file-validate '" + entry.string() + "' 2>&1");
  EXPECT_EQ(checked.ExitStatus, 0) << checked.Text();
  // A zero status alone may still come with warnings or hints, so the output must be empty as
  // well.
  EXPECT_EQ(checked.Text(), "");
  std::ifstream in(entry);
  // The whole file is read into one string so that the search can include the newlines around the
  // Exec line: an added argument, as in "plumavex --root", would no longer match.
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Without parameters the program opens its dialog.
  EXPECT_NE(text.find("\nExec=plumavex\n"), std::string::npos) << text;
}

TEST_F(InstalledTree, ModeDescriptionNamesTheModeAndBuildsItsCommandLine) {
  ASSERT_TRUE(support::Installed({"xmllint"}));
  const std::string xml = Installed("share/xscreensaver/config/plumavex.xml").string();
  const support::TRunResult parsed = RunShell("xmllint --noout '" + xml + "' 2>&1");
  EXPECT_EQ(parsed.ExitStatus, 0) << parsed.Text();
  // XPath's string() gives an empty string for a missing attribute, so a lost attribute shows up
  // as a plain mismatch with the expected value.
  const struct {
    const char* Path;
    const char* Value;
  } fields[] = {
      {"string(/screensaver/@name)", "plumavex"},
      {"string(/screensaver/@_label)", "Plumavex"},
      {"string(/screensaver/command/@arg)", "--root"},
      {"string(/screensaver/file[@id='gif']/@arg)", "--gif %"},
  };
  for (const auto& field : fields) {
    // The expression goes in double quotes because one of the paths contains single quotes itself.
    const support::TRunResult value = RunShell("xmllint --xpath \"" + std::string(field.Path) + "\" '" + xml + "'");
    std::string text = value.Text();
    // At most one line end is dropped, so the comparison holds whether or not xmllint ends its
    // result with one.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    EXPECT_EQ(text, field.Value) << field.Path;
  }
}

}  // namespace
