/*
 * Checks how file filters are split and matched, then runs the open dialog on a real temporary
 * folder. Execute installs a callback that plays the user while the dialog's form is up: it
 * injects keys or clicks, and Settle handles them on the spot so that the next step sees their
 * effect. What was chosen is read from Dialog after it has closed. A step that leaves the form
 * without a result is followed by Escape, so that the modal loop can end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HeadlessApplication.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/OpenDialog.h"

using testing_support::HeadlessApplication;
namespace fs = std::filesystem;

namespace {

TEST(FileFilter, ParsesDescriptionAndPatternPairs) {
  const auto one = ParseFileFilter("Animated Gif (*.gif)|*.gif");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].Description, "Animated Gif (*.gif)");
  EXPECT_EQ(one[0].Patterns, (std::vector<std::string>{"*.gif"}));

  // The blank after the semicolon must not become part of the second pattern.
  const auto two = ParseFileFilter("Pictures|*.gif; *.bmp|All files|*.*");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].Patterns, (std::vector<std::string>{"*.gif", "*.bmp"}));
  EXPECT_EQ(two[1].Description, "All files");

  // A description without a pattern accepts every name, while an empty filter yields no entry at
  // all.
  const auto bare = ParseFileFilter("Everything");
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0].Patterns, (std::vector<std::string>{"*"}));
  EXPECT_TRUE(ParseFileFilter("").empty());
}

struct TMatchCase {
  const char* Name;
  const char* Pattern;
  bool Matches;
};

TEST(FileFilter, PatternsMatchLikeTheOldFileSystems) {
  // A star may stand for nothing, so ".gif" matches "*.gif", but "gif" lacks the dot. A question
  // mark takes exactly one character. The pattern "*.*" also accepts README, which has no dot.
  const TMatchCase cases[] = {
      {"clock.gif", "*.gif", true},   {"CLOCK.GIF", "*.gif", true},   {"clock.gifs", "*.gif", false},
      {"clock.gif.bak", "*.gif", false}, {"gif", "*.gif", false},     {".gif", "*.gif", true},
      {"a.gif", "?.gif", true},       {"ab.gif", "?.gif", false},     {"README", "*.*", true},
      {"x.y", "*", true},             {"abc", "a*c", true},           {"abd", "a*c", false},
  };
  for (const TMatchCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " ~ " + c.Pattern);
    EXPECT_EQ(MatchesPattern(c.Name, c.Pattern), c.Matches);
  }
}

class OpenDialogTest : public HeadlessApplication {
 protected:
  void SetUp() override {
    HeadlessApplication::SetUp();
    // The process id keeps test runs going on at the same time out of each other's folder;
    // anything left under that name is removed before the files are made.
    Root = fs::temp_directory_path() / ("plumavex-open-" + std::to_string(::getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root / "sub");
    // Each stream is a temporary, so its file is written and closed before the dialog lists the
    // folder. The folder "sub" has to exist by now, since opening a stream does not create it.
    for (const char* name : {"b.gif", "A.GIF", "notes.txt", "sub/inner.gif"}) std::ofstream(Root / name) << "x";
    Dialog.SetFilter("Animated Gif (*.gif)|*.gif");
    Dialog.SetInitialDir(Root.string());
  }
  void TearDown() override {
    fs::remove_all(Root);
    HeadlessApplication::TearDown();
  }

  // Runs the dialog, doing Steps to its form once it is up.
  bool Execute(const std::function<void(TForm&)>& Steps) {
    Application->SetOnModalBegin([&](TForm& Form) {
      Steps(Form);
      // Only a form still without a result gets the Escape; one that the steps have already closed
      // needs no further key.
      if (Form.ModalResult() == mrNone && Backend != nullptr) Backend->InjectKeyStroke(VK_ESCAPE);
    });
    return Dialog.Execute();
  }

  template <class T>
  static std::vector<T*> All(TForm& Form) {
    // Looks at the form's direct children only and keeps the order of Controls. The tests depend
    // on that order: the file list is the first list box and the folder list the second.
    std::vector<T*> found;
    for (int i = 0; i < Form.ControlCount(); ++i)
      if (auto* c = dynamic_cast<T*>(Form.Controls(i))) found.push_back(c);
    return found;
  }

  // Leaves the dialog's loop once the queued input has been handled.
  void Settle(TForm& Form) {
    // Ends as soon as the form has a result or the queue is empty, whichever comes first, so it
    // does not wait for input.
    while (Form.ModalResult() == mrNone) {
      TMsg msg;
      if (!PeekMessage(&msg, PM_REMOVE)) break;
      DispatchMessage(&msg);
    }
  }

  fs::path Root;
  TOpenDialog Dialog{nullptr};
};

TEST_F(OpenDialogTest, ListsMatchingFilesAndFoldersAndTakesATypedName) {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  EXPECT_TRUE(Execute([&](TForm& Form) {
    auto lists = All<TListBox>(Form);
    // A failed assertion leaves just this lambda. Execute then sends Escape, and the outer check
    // fails too.
    ASSERT_GE(lists.size(), 2u);
    files = lists[0]->Items();
    folders = lists[1]->Items();
    Backend->InjectText("b.gif");
    Backend->InjectKeyStroke(VK_RETURN);
    Settle(Form);
  }));
  // The text file is filtered out, inner.gif lies a level deeper, and A.GIF passes although the
  // pattern is in lower case.
  EXPECT_EQ(files, (std::vector<std::string>{"A.GIF", "b.gif"}));
  EXPECT_EQ(folders, (std::vector<std::string>{"..", "sub"}));
  EXPECT_EQ(Dialog.FileName(), (Root / "b.gif").string());
}

TEST_F(OpenDialogTest, TypedFolderIsWalkedInto) {
  std::vector<std::string> files;
  EXPECT_TRUE(Execute([&](TForm& Form) {
    auto edit = All<TEdit>(Form).at(0);
    // Selecting everything makes the typed name replace whatever the field holds.
    edit->SelectAll();
    Backend->InjectText("sub");
    Backend->InjectKeyStroke(VK_RETURN);
    Settle(Form);
    files = All<TListBox>(Form)[0]->Items();
    // There is no SelectAll this time: after entering the folder the dialog itself must have left
    // the field ready, or the name would be added to the old text.
    Backend->InjectText("inner.gif");
    Backend->InjectKeyStroke(VK_RETURN);
    Settle(Form);
  }));
  EXPECT_EQ(files, (std::vector<std::string>{"inner.gif"}));
  EXPECT_EQ(Dialog.FileName(), (Root / "sub" / "inner.gif").string());
}

TEST_F(OpenDialogTest, CancelChangesNothing) {
  // A name set beforehand shows that neither the typed text nor an empty one replaces it on
  // cancelling.
  Dialog.SetFileName("/kept/name.gif");
  EXPECT_FALSE(Execute([&](TForm&) {
    Backend->InjectText("b.gif");
    Backend->InjectKeyStroke(VK_ESCAPE);
  }));
  EXPECT_EQ(Dialog.FileName(), "/kept/name.gif");
}

TEST_F(OpenDialogTest, FileChosenFromTheListByKeyboard) {
  EXPECT_TRUE(Execute([&](TForm& Form) {
    // From the name field, Tab reaches the file list, which then shows its
    // first file selected; Down moves to the second, Enter takes it.
    Backend->InjectKeyStroke(VK_TAB);
    Backend->InjectKeyStroke(VK_DOWN);
    Backend->InjectKeyStroke(VK_RETURN);
    Settle(Form);
  }));
  EXPECT_EQ(Dialog.FileName(), (Root / "b.gif").string());
}

TEST_F(OpenDialogTest, FileChosenFromTheListByClicks) {
  EXPECT_TRUE(Execute([&](TForm& Form) {
    // A click on the first file (which the list selects as it takes the
    // focus), then on OK.
    Settle(Form);
    // Clicks take screen coordinates, so the form's corner is added to each control's position.
    // The extra 20 and 8 pixels land in the first row of the list.
    RECT place{};
    GetWindowRect(Form.Handle(), &place);
    TListBox* files = All<TListBox>(Form).at(0);
    Backend->InjectClick(place.left + files->Left() + 20, place.top + files->Top() + 8);
    // The selection has to be made before OK is clicked, so the first click is handled here.
    Settle(Form);
    TButton* ok = All<TButton>(Form).at(0);
    // Stops the step if the first button is another one, as the click below would then test
    // something else.
    ASSERT_EQ(ok->Caption(), "OK");
    Backend->InjectClick(place.left + ok->Left() + 10, place.top + ok->Top() + 10);
    Settle(Form);
  }));
  EXPECT_EQ(Dialog.FileName(), (Root / "A.GIF").string());
}

}  // namespace
