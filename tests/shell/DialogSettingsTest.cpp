// The dialog's one setting on the headless window system: what Save stores
// reads back the same, and a settings file that is no settings file is
// reported once and read as empty.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "animator/GIFCtrl.h"
#include "gif/GIFImg.h"
#include "platform/controls/Application.h"
#include "platform/controls/Button.h"
#include "platform/controls/ControlClasses.h"
#include "platform/controls/Edit.h"
#include "platform/pack/FrameTimer.h"
#include "platform/user/headless/HeadlessBackend.h"
#include "shell/CfgFrm.h"
#include "shell/ScrnFrm.h"

namespace fs = std::filesystem;
using platform::headless::THeadlessBackend;

namespace {

// Binary mode keeps line ends as stored; a file that cannot be opened reads as empty.
std::string ReadFile(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a settings folder, a headless window system and an open dialog of its own. The
// program finds the folder through XDG_CONFIG_HOME, so both must be in place before StartDialog,
// which reads the settings.
class DialogSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGIFImageUnit();
    RegisterControlClasses();
    RegisterFrameTimerClass();
    RegisterGIFAnimatorClass();
    // The process id and test name keep tests that run at the same time apart.
    Scratch = fs::temp_directory_path() / ("plumavex-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Scratch);
    fs::create_directories(Scratch);
    ::setenv("XDG_CONFIG_HOME", Scratch.c_str(), 1);
    auto backend = std::make_unique<THeadlessBackend>(1024, 768);
    // Taken before the move, which leaves backend empty.
    Backend = backend.get();
    InstallWindowSystemDriver(std::move(backend));
    StartDialog();
  }

  void TearDown() override {
    ResetApplication();
    ScrnFrm = nullptr;
    CfgFrm = nullptr;
    fs::remove_all(Scratch);
  }

  // The program in configuration mode, its error boxes noted and closed at once.
  void StartDialog(bool SaverMode = false) {
    ResetApplication();
    Application->SetOnModalBegin([](TForm& Box) { Box.SetModalResult(mrOk); });
    // The modes differ only in which form is created first, and the main form is the one shown.
    if (SaverMode) Application->CreateForm(ScrnFrm);
    Application->CreateForm(CfgFrm);
    if (!SaverMode) Application->CreateForm(ScrnFrm);
    Application->MainForm()->Show();
    Application->ProcessMessages();
  }

  // Save pressed, as the message loop runs its handler.
  void PressSave() {
    Application->Guarded([] { CfgFrm->Button2->Click(); });
    Application->ProcessMessages();
  }

  fs::path IniPath() const { return Scratch / "plumavex.INI"; }

  fs::path Scratch;
  THeadlessBackend* Backend = nullptr;
};

// The limit counts bytes, not characters: 254 plus a two-byte character makes 256 and is refused.
// An accepted name ends the program; a refusal must leave the dialog, its text and the file as
// they were.
TEST_F(DialogSettings, ANameThatWouldNotReadBackWholeIsRefusedAndTheDialogStays) {
  const std::string stored = "[Config]\nGif=kept\n";
  const struct {
    const char* What;
    std::string Name;
    bool Saved;
  } cases[] = {
      {"255 bytes", std::string(255, 'n'), true},
      {"256 bytes", std::string(256, 'n'), false},
      // Cut at 255 bytes this name would lose half of its last character.
      {"254 bytes and a two-byte character", std::string(254, 'n') + "\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::ofstream(IniPath(), std::ios::trunc) << stored;
    StartDialog();
    CfgFrm->Edit1->SetText(c.Name);
    // Leaves only the messages that Save itself causes.
    Application->ClearShownMessages();
    PressSave();
    EXPECT_EQ(Application->Terminated(), c.Saved);
    if (c.Saved) {
      EXPECT_TRUE(Application->ShownMessages().empty());
      EXPECT_EQ(ReadFile(IniPath()), "[Config]\nGif=" + c.Name + "\n");
      continue;
    }
    ASSERT_EQ(Application->ShownMessages().size(), 1u);
    EXPECT_EQ(Application->ShownMessages()[0], "The file name is too long to save: it has " +
                                                   std::to_string(c.Name.size()) + " bytes, at most 255 can be stored");
    EXPECT_TRUE(CfgFrm->Visible());
    EXPECT_EQ(CfgFrm->Edit1->Text(), c.Name);
    EXPECT_EQ(ReadFile(IniPath()), stored);
  }
}

// Blanks at either end, quotes, a tab and an empty name are included because a reader that trims
// or unquotes values would change them.
TEST_F(DialogSettings, WhatSaveStoresTheNextStartReadsBackTheSame) {
  // No name here ends in ".gif", so the preview does not try to load them.
  const std::string names[] = {"/gifs/cat.png", "ends in a blank ", " starts with one", "\"in quotes\"",
                               "\t", "", "caf\xC3\xA9.txt"};
  for (const std::string& name : names) {
    SCOPED_TRACE("[" + name + "]");
    StartDialog();
    CfgFrm->Edit1->SetText(name);
    PressSave();
    ASSERT_TRUE(Application->Terminated());
    // A fresh start, so the text must come from the file and not from the old form.
    StartDialog();
    EXPECT_EQ(CfgFrm->Edit1->Text(), name) << ReadFile(IniPath());
  }
}

// Save replaces only the value: the UTF-8 mark and the CR LF line ends must survive, as the last
// comparison checks byte for byte.
TEST_F(DialogSettings, ASettingsFileStartingWithAByteOrderMarkIsRead) {
  std::ofstream(IniPath()) << "\xEF\xBB\xBF[Config]\r\nGif=/gifs/cat.txt\r\n";
  StartDialog();
  EXPECT_EQ(CfgFrm->Edit1->Text(), "/gifs/cat.txt");
  CfgFrm->Edit1->SetText("/gifs/dog.txt");
  PressSave();
  EXPECT_EQ(ReadFile(IniPath()), "\xEF\xBB\xBF[Config]\r\nGif=/gifs/dog.txt\r\n");
}

// These paths exist but cannot simply be opened and read to the end: a fifo without a writer would
// block, /dev/zero never ends and the sparse file holds 2147483648 bytes. Each must give one
// message and an empty name, in both modes.
TEST_F(DialogSettings, ASettingsFileThatIsNoFileIsReportedOnceAndReadsAsEmpty) {
  const std::string path = IniPath().string();
  const struct {
    const char* What;
    void (*Make)(const std::string& Path);
    std::string Message;
  } cases[] = {
      {"fifo", [](const std::string& Path) { ASSERT_EQ(::mkfifo(Path.c_str(), 0600), 0); },
       "Cannot open file " + path},
      {"link to /dev/zero", [](const std::string& Path) { fs::create_symlink("/dev/zero", Path); },
       "Cannot open file " + path},
      {"directory", [](const std::string& Path) { fs::create_directory(Path); }, "Cannot open file " + path},
      {"2 GB sparse file", [](const std::string& Path) {
         std::ofstream(Path) << "[Config]\nGif=/gifs/cat.txt\n";
         // uintmax_t because 2 << 30 does not fit a 32-bit int. Growing the file this way takes
         // hardly any disk space where sparse files are supported.
         fs::resize_file(Path, std::uintmax_t{2} << 30);
       }, "Settings file " + path + " is larger than 1 MB and is not read"},
  };
  for (const auto& c : cases) {
    for (bool saverMode : {false, true}) {
      SCOPED_TRACE(std::string(c.What) + (saverMode ? ", saver mode" : ", dialog"));
      // Removes a link itself, not its target, and copes with the directory case as well.
      fs::remove_all(IniPath());
      c.Make(path);
      StartDialog(saverMode);
      EXPECT_EQ(CfgFrm->Edit1->Text(), "");
      if (!saverMode) {
        // A test and the dialog's return read the file again: no second box.
        CfgFrm->Edit1->SetText("unsaved");
        CfgFrm->Button1->Click();
        Application->ProcessMessages();
        // The key ends the test run that Button1 started; the return reads the file again, which
        // drops the unsaved text.
        Backend->InjectKeyStroke(VK_SPACE, " ");
        Application->ProcessMessages();
        EXPECT_FALSE(ScrnFrm->Visible());
        EXPECT_EQ(CfgFrm->Edit1->Text(), "");
      }
      // Exactly one entry, though in dialog mode the file was read more than once.
      EXPECT_EQ(Application->ShownMessages(), std::vector<std::string>{c.Message});
      EXPECT_FALSE(Application->Terminated());
    }
  }
}

}  // namespace
