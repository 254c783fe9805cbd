// The saver screen and the configuration dialog on the headless window
// system: the forms as the program creates them, driven by injected input.
#include <gtest/gtest.h>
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
#include "platform/controls/Edit.h"
#include "platform/controls/Shape.h"
#include "platform/user/headless/HeadlessBackend.h"
#include "shell/CfgFrm.h"
#include "shell/ScrnFrm.h"
#include "shell/Startup.h"

namespace fs = std::filesystem;
using platform::headless::THeadlessBackend;

namespace {

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
// The corpus path is supplied by the build as a macro that must expand to a string. Tests copy
// files out of it and never open a corpus picture in place.
const fs::path Corpus = PLUMAVEX_CORPUS_DIR;

// Binary mode keeps line ends as they are on disk, so the result can be compared byte for byte. A
// file that can't be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test its own scratch directory, window system and application. SetUp leaves the forms
// uncreated because the settings are read while they are being created: a test calls StoreName
// first, then CreateForms, then ShowMainForm.
class ShellForms : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProgramClasses();
    // Process id and test name together keep test processes that run at the same time out of each
    // other's files.
    Scratch = fs::temp_directory_path() / ("plumavex-shell-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run with the same process id may have left files here; a stale plumavex.INI would
    // change what the forms load.
    fs::remove_all(Scratch);
    // StoreName opens its file without creating directories, so the config directory has to exist
    // beforehand.
    fs::create_directories(Scratch / "config");
    ::setenv("XDG_CONFIG_HOME", (Scratch / "config").c_str(), 1);
    auto backend = std::make_unique<THeadlessBackend>(ScreenWidth, ScreenHeight);
    // Taken before the move, which leaves the local pointer null. The driver slot owns the object
    // from then on; Backend only borrows it.
    Backend = backend.get();
    InstallWindowSystemDriver(std::move(backend));
    ResetApplication();
    // Error boxes are modal: note them and close them at once.
    Application->SetOnModalBegin([](TForm& Box) { Box.SetModalResult(mrOk); });
  }

  void TearDown() override {
    ResetApplication();
    // The form globals outlive the fixture, so they are cleared by hand to keep the next test from
    // reaching forms of this one.
    ScrnFrm = nullptr;
    CfgFrm = nullptr;
    fs::remove_all(Scratch);
  }

  // Replaces the whole settings file. The temporary stream is closed at the end of the statement,
  // so the text is on disk before the caller goes on to create the forms.
  void StoreName(const std::string& Name) {
    std::ofstream(Scratch / "config" / "plumavex.INI") << "[Config]\nGif=" << Name << "\n";
  }

  // As the entry point creates them for its first parameter.
  void CreateForms(bool SaverMode) { CreateProgramForms(SaverMode ? "/S" : ""); }

  // What Run does first, then everything queued.
  void ShowMainForm() {
    Application->MainForm()->Show();
    Application->ProcessMessages();
  }

  // Returns only after the queue has been processed, so the caller can check the effect at once.
  // The message goes to the saver form, which must already exist, whichever form is the main one.
  void Post(uint32_t Message, uint32_t WParam = 0, int32_t LParam = 0) {
    PostMessage(ScrnFrm->Handle(), Message, WParam, LParam);
    Application->ProcessMessages();
  }

  // Both conditions count: a saver that has asked the program to end is over even if its form is
  // still visible.
  bool ScreenShown() const { return ScrnFrm->Visible() && !Application->Terminated(); }

  // Name is relative to the scratch directory and may contain subdirectories, which are created as
  // needed. An existing target is overwritten, and the returned full path can go straight to
  // StoreName.
  fs::path CopyCorpusFile(const std::string& Relative, const std::string& Name) {
    const fs::path target = Scratch / Name;
    fs::create_directories(target.parent_path());
    fs::copy_file(Corpus / Relative, target, fs::copy_options::overwrite_existing);
    return target;
  }

  fs::path Scratch;
  THeadlessBackend* Backend = nullptr;
};

// Packs a position as mouse messages carry it: Y in the high 16 bits, X in the low 16. For (400,
// 300) that is 300 * 65536 + 400 = 19661200. The narrowing of X keeps a negative value from
// spilling into the half that holds Y.
int32_t MouseAt(int X, int Y) { return static_cast<int32_t>((static_cast<uint32_t>(Y) << 16) | static_cast<uint16_t>(X)); }

TEST_F(ShellForms, SaverModeCoversTheScreenInBlackHidesTheCursorAndCentresTheBuiltInAnimation) {
  CreateForms(true);
  EXPECT_EQ(Application->MainForm(), ScrnFrm);
  ShowMainForm();
  EXPECT_TRUE(ScrnFrm->Visible());
  EXPECT_FALSE(CfgFrm->Visible());
  EXPECT_EQ(ScrnFrm->BoundsRect(), (TRect{0, 0, ScreenWidth, ScreenHeight}));
  EXPECT_EQ(ScrnFrm->Color(), clBlack);
  EXPECT_TRUE(Backend->CursorHidden());
  ASSERT_NE(ScrnFrm->GifScr, nullptr);
  EXPECT_EQ(ScrnFrm->GifScr->Image()->Count(), 7);
  EXPECT_TRUE(ScrnFrm->GifScr->Animate());
  // The built-in picture is 68 by 97 and the screen centre is (512, 384). Half the height rounds
  // down to 48, so the rectangle runs from (478, 336) to (546, 433).
  EXPECT_EQ(ScrnFrm->GifScr->BoundsRect(), (TRect{512 - 34, 384 - 48, 512 - 34 + 68, 384 - 48 + 97}));
}

// Key releases close the saver but button releases don't. Post sends WParam 0, which in the three
// activation messages means that the window or program is losing activation.
TEST_F(ShellForms, EveryQualifyingMessageClosesTheSaverAndNothingElseDoes) {
  const struct {
    uint32_t Message;
    bool Closes;
  } cases[] = {
      {WM_KEYDOWN, true},       {WM_KEYUP, true},         {WM_SYSKEYDOWN, true},   {WM_SYSKEYUP, true},
      {WM_ACTIVATE, true},      {WM_NCACTIVATE, true},    {WM_ACTIVATEAPP, true},  {WM_LBUTTONDOWN, true},
      {WM_RBUTTONDOWN, true},   {WM_MBUTTONDOWN, true},   {WM_LBUTTONUP, false},   {WM_RBUTTONUP, false},
      {WM_MBUTTONUP, false},    {WM_LBUTTONDBLCLK, false}, {WM_CHAR, false},       {WM_TIMER, false},
      {WM_PAINT, false},        {WM_USER, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    // A closing message leaves the application terminated, so each case starts from a fresh one.
    ResetApplication();
    Application->SetOnModalBegin([](TForm& Box) { Box.SetModalResult(mrOk); });
    CreateForms(true);
    Backend->SetCursorPos({100, 100});
    ShowMainForm();
    // Checked before the message is posted, so that a termination seen afterwards comes from that
    // message and not from showing the form.
    ASSERT_TRUE(ScreenShown());
    Post(c.Message, 0, c.Message == WM_MOUSEMOVE ? MouseAt(100, 100) : 0);
    EXPECT_EQ(Application->Terminated(), c.Closes);
  }
}

// The start position is (400, 300), and a distance of exactly 200 still keeps the saver: X may go
// from 200 to 600, Y from 100 to 500. The axes are judged separately, so (600, 500) stays open
// although it is about 283 pixels away in a straight line.
TEST_F(ShellForms, MouseMovesCloseOnlyBeyondTwoHundredPixelsAlongAnAxis) {
  const struct {
    int X, Y;
    bool Closes;
  } cases[] = {
      {600, 300, false}, {601, 300, true}, {200, 300, false}, {199, 300, true},
      {400, 500, false}, {400, 501, true}, {400, 100, false}, {400, 99, true},
      {600, 500, false}, {0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
    ResetApplication();
    CreateForms(true);
    // Set before the form is shown, because the form takes its reference position from the cursor
    // by then.
    Backend->SetCursorPos({400, 300});
    ShowMainForm();
    EXPECT_EQ(ScrnFrm->StartCursorPos.X, 400);
    EXPECT_EQ(ScrnFrm->StartCursorPos.Y, 300);
    Post(WM_MOUSEMOVE, 0, MouseAt(c.X, c.Y));
    EXPECT_EQ(Application->Terminated(), c.Closes);
  }
}

TEST_F(ShellForms, ClosingTheSaverAtProgramEndShowsTheCursorAgainAndRemovesTheHook) {
  CreateForms(true);
  ShowMainForm();
  ASSERT_TRUE(Backend->CursorHidden());
  ASSERT_TRUE(static_cast<bool>(Application->OnMessage()));
  Backend->InjectKeyStroke('A', "a");
  Application->ProcessMessages();
  EXPECT_TRUE(Application->Terminated());
  Application->DestroyForms();
  EXPECT_FALSE(Backend->CursorHidden());
  EXPECT_FALSE(static_cast<bool>(Application->OnMessage()));
}

TEST_F(ShellForms, TheSaverLoadsOnlyNamesLongerThanFiveCharactersWithTheGifExtension) {
  const fs::path hat = CopyCorpusFile("real/hat.gif", "pictures/Hat.gif");
  const fs::path gifs = CopyCorpusFile("real/hat.gif", "pictures/hat.gifs");
  // This file exists, and the working directory is changed to the scratch directory below. The
  // name "a.gif" would therefore open if it were tried, which leaves its length as the reason it
  // is not loaded.
  CopyCorpusFile("real/hat.gif", "a.gif");
  const struct {
    std::string Name;
    bool Loaded;
  } cases[] = {
      {hat.string(), true},
      {gifs.string(), true},                       // the extension's first four characters decide
      {"a.gif", false},                            // five characters: not even tried
      {(Scratch / "dir.gif/hat").string(), false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetApplication();
    Application->SetOnModalBegin([](TForm& Box) { Box.SetModalResult(mrOk); });
    StoreName(c.Name);
    ::chdir(Scratch.c_str());
    CreateForms(true);
    // Creating the forms may report errors of its own. Dropping them leaves only what showing the
    // saver adds.
    Application->ClearShownMessages();
    ShowMainForm();
    TGIFImage& image = *ScrnFrm->GifScr->Image();
    // Recognises the built-in animation by frame count and size together; any other combination
    // means the stored picture replaced it.
    const bool builtIn = image.Count() == 7 && image.ScreenWidth() == 68 && image.ScreenHeight() == 97;
    EXPECT_EQ(!builtIn, c.Loaded);
    EXPECT_TRUE(Application->ShownMessages().empty());  // a name that fails the test is no error
    EXPECT_TRUE(ScreenShown());
  }
}

TEST_F(ShellForms, AStoredNameThatDoesNotOpenIsReportedAtCreationAndAgainWhenTheSaverShows) {
  const std::string missing = (Scratch / "missing.gif").string();
  StoreName(missing);
  CreateForms(true);
  EXPECT_EQ(CfgFrm->Edit1->Text(), missing);
  ASSERT_EQ(Application->ShownMessages().size(), 1u);
  EXPECT_EQ(Application->ShownMessages()[0], "Cannot open file " + missing);
  ShowMainForm();
  ASSERT_EQ(Application->ShownMessages().size(), 2u);
  EXPECT_EQ(Application->ShownMessages()[1], "Cannot open file " + missing);
  // The screen stays: black, full size, cursor hidden, hook installed, the
  // built-in animation centred.
  EXPECT_TRUE(ScreenShown());
  EXPECT_TRUE(Backend->CursorHidden());
  EXPECT_EQ(ScrnFrm->GifScr->Left(), 512 - 34);
  Post(WM_LBUTTONDOWN);
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(ShellForms, APictureTooLargeToComposeIsReportedOnceAndTheSaverStillEndsOnAKey) {
  StoreName((fs::path(PLUMAVEX_SOURCE_DIR) / "tests" / "shell" / "fixtures" / "huge-screen.gif").string());
  CreateForms(true);
  ShowMainForm();
  // A hundred steps of 10 ms, with the queue processed after each, give the animation a full
  // second in which a repeated report would show up.
  for (int ms = 0; ms < 1000; ms += 10) {
    Backend->AdvanceClock(10);
    Application->ProcessMessages();
  }
  EXPECT_EQ(Application->ShownMessages(), (std::vector<std::string>{"GIF image is too large to decode"}));
  EXPECT_FALSE(ScrnFrm->GifScr->Animate());
  EXPECT_TRUE(ScreenShown());
  Backend->InjectKeyStroke('A', "a");
  Application->ProcessMessages();
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(ShellForms, APictureLargerThanTheScreenIsCentredWithNegativeLeftAndTop) {
  // The application is reset on both sides of the driver change, and Backend is pointed at the new
  // driver because the old pointer no longer refers to the one in use.
  ResetApplication();
  auto backend = std::make_unique<THeadlessBackend>(64, 48);
  Backend = backend.get();
  InstallWindowSystemDriver(std::move(backend));
  ResetApplication();
  const fs::path picture = CopyCorpusFile("real/hat.gif", "big.gif");
  StoreName(picture.string());
  CreateForms(true);
  ShowMainForm();
  TGIFAnimator& control = *ScrnFrm->GifScr;
  ASSERT_GT(control.Width(), 64);
  ASSERT_GT(control.Height(), 48);
  // Half of the 64 by 48 screen is 32 by 24. A picture 100 wide, for example, would get Left 32 -
  // 50 = -18, so it overhangs on both sides.
  EXPECT_EQ(control.Left(), 32 - control.Width() / 2);
  EXPECT_EQ(control.Top(), 24 - control.Height() / 2);
  EXPECT_LT(control.Left(), 0);
  EXPECT_LT(control.Top(), 0);
}

TEST_F(ShellForms, TheDialogReadsTheStoredNameAndPreviewsItCentredOverTheShape) {
  const fs::path picture = CopyCorpusFile("real/animated-red-blue.gif", "anim.gif");
  StoreName(picture.string());
  CreateForms(false);
  EXPECT_EQ(Application->MainForm(), CfgFrm);
  EXPECT_EQ(CfgFrm->Edit1->Text(), picture.string());
  TGIFAnimator& preview = *CfgFrm->GifBox;
  EXPECT_GT(preview.Image()->Count(), 1);
  EXPECT_TRUE(preview.Animate());
  EXPECT_TRUE(preview.Center());
  const TShape& shape = *CfgFrm->Shape1;
  // The shape's centre in form coordinates minus half the preview. Each half is rounded down by
  // itself, so the expression has to keep this form to match for odd sizes.
  EXPECT_EQ(preview.Left(), shape.Width() / 2 + shape.Left() - preview.Width() / 2);
  EXPECT_EQ(preview.Top(), shape.Height() / 2 + shape.Top() - preview.Height() / 2);
  ShowMainForm();
  EXPECT_TRUE(CfgFrm->Visible());
  EXPECT_FALSE(ScrnFrm->Visible());
}

TEST_F(ShellForms, WithoutSettingsTheFieldIsEmptyAndThePreviewStaysAtItsDesignPlace) {
  CreateForms(false);
  EXPECT_EQ(CfgFrm->Edit1->Text(), "");
  EXPECT_EQ(CfgFrm->GifBox->BoundsRect(), (TRect{104, 72, 104 + 68, 72 + 97}));
  EXPECT_EQ(CfgFrm->GifBox->Image()->Count(), 7);
  EXPECT_TRUE(Application->ShownMessages().empty());
}

TEST_F(ShellForms, TypingAGifNameTriesEachIntermediateNameThatReadsAsGif) {
  const fs::path picture = CopyCorpusFile("real/hat.gif", "p/hat.gif");
  CreateForms(false);
  ShowMainForm();
  CfgFrm->Edit1->SetText((Scratch / "p/hat").string());
  Application->ClearShownMessages();
  CfgFrm->SetActiveControl(CfgFrm->Edit1);
  // Injected text goes in at the caret, so the caret is put at the end to make the typing append.
  CfgFrm->Edit1->SetSelStart(static_cast<int>(CfgFrm->Edit1->Text().size()));
  Backend->InjectText(".gif");
  Application->ProcessMessages();
  EXPECT_EQ(CfgFrm->Edit1->Text(), picture.string());
  // ".g" and ".gi" are not the extension; ".gif" loads.
  EXPECT_TRUE(Application->ShownMessages().empty());
  EXPECT_EQ(CfgFrm->GifBox->Width(), CfgFrm->GifBox->Image()->ScreenWidth());
  EXPECT_NE(CfgFrm->GifBox->Image()->Count(), 7);
  // Typing inside the directory part of a name ending in ".gif" tries each
  // intermediate name and reports each that does not open.
  CfgFrm->Edit1->SetSelStart(static_cast<int>((Scratch / "p").string().size()));
  Backend->InjectText("xy");
  Application->ProcessMessages();
  ASSERT_EQ(Application->ShownMessages().size(), 2u);
  EXPECT_EQ(Application->ShownMessages()[0], "Cannot open file " + (Scratch / "px/hat.gif").string());
  EXPECT_EQ(Application->ShownMessages()[1], "Cannot open file " + (Scratch / "pxy/hat.gif").string());
}

TEST_F(ShellForms, TestShowsTheUnsavedNameAndTheFieldReturnsToTheStoredOne) {
  const fs::path stored = CopyCorpusFile("real/hat.gif", "stored.gif");
  const fs::path unsaved = CopyCorpusFile("real/animated-red-blue.gif", "unsaved.gif");
  StoreName(stored.string());
  CreateForms(false);
  ShowMainForm();
  CfgFrm->Edit1->SetText(unsaved.string());
  // Read from the preview before the saver opens, as the expected count for the picture the saver
  // has to show.
  const int unsavedFrames = CfgFrm->GifBox->Image()->Count();
  CfgFrm->Button1->Click();
  Application->ProcessMessages();
  ASSERT_TRUE(ScrnFrm->Visible());
  EXPECT_EQ(ScrnFrm->GifScr->Image()->Count(), unsavedFrames);
  Backend->InjectKeyStroke(VK_SPACE, " ");
  Application->ProcessMessages();
  EXPECT_FALSE(ScrnFrm->Visible());
  // The dialog is the main form here, so a key ends only the saver and the program goes on.
  EXPECT_FALSE(Application->Terminated());
  EXPECT_FALSE(Backend->CursorHidden());
  EXPECT_EQ(CfgFrm->Edit1->Text(), stored.string());
}

TEST_F(ShellForms, SaveStoresTheFieldAndEndsTheProgramExitDoesNot) {
  CreateForms(false);
  ShowMainForm();
  CfgFrm->Edit1->SetText("no such file, stored anyway");
  CfgFrm->Button5->Click();
  EXPECT_TRUE(Application->Terminated());
  // SetUp left the config directory empty, so a file found here could only have been written by
  // this button.
  EXPECT_FALSE(fs::exists(Scratch / "config" / "plumavex.INI"));

  ResetApplication();
  CreateForms(false);
  ShowMainForm();
  CfgFrm->Edit1->SetText("no such file, stored anyway");
  CfgFrm->Button2->Click();
  EXPECT_TRUE(Application->Terminated());
  // The stored text doesn't have to name a picture; it is written exactly as typed, in the same
  // layout that StoreName uses.
  EXPECT_EQ(ReadFile(Scratch / "config" / "plumavex.INI"), "[Config]\nGif=no such file, stored anyway\n");
}

TEST_F(ShellForms, ASaveThatCannotBeWrittenIsReportedAndTheDialogStaysOpen) {
  // Root ignores permission bits; a config home that is a regular file stops everyone.
  const fs::path blocked = Scratch / "blocked";
  std::ofstream(blocked) << "not a directory";
  ::setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
  CreateForms(false);
  ShowMainForm();
  Application->Guarded([] { CfgFrm->Edit1->SetText("x.gif"); });  // the preview fails to load
  // Removes whatever the text change reported, so the single message counted below belongs to the
  // save.
  Application->ClearShownMessages();
  Application->Guarded([] { CfgFrm->Button2->Click(); });
  ASSERT_EQ(Application->ShownMessages().size(), 1u);
  EXPECT_EQ(Application->ShownMessages()[0], "Unable to write to plumavex.INI");
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(CfgFrm->Visible());
  EXPECT_EQ(CfgFrm->Edit1->Text(), "x.gif");
}

}  // namespace
