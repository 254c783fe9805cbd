#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessApplication.h"
#include "platform/controls/Edit.h"

using testing_support::HeadlessApplication;

namespace {

class EditTest : public HeadlessApplication {
 protected:
  void SetUp() override {
    HeadlessApplication::SetUp();
    Application->CreateForm(Form);
    Form->SetBounds(0, 0, 300, 100);
    Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(10, 10, 200, 22);
    Edit->SetOnChange([this](TObject*) { Changes.push_back(Edit->Text()); });
    Form->Show();
    Pump();
  }

  void Press(uint32_t Key, bool Shift = false) {
    if (Shift) Backend->InjectKey(VK_SHIFT, true);
    Backend->InjectKeyStroke(Key);
    if (Shift) Backend->InjectKey(VK_SHIFT, false);
    Pump();
  }

  void Type(const std::string& Text) {
    Backend->InjectText(Text);
    Pump();
  }

  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  std::vector<std::string> Changes;
};

TEST_F(EditTest, EveryTypedCharacterIsAChange) {
  ASSERT_EQ(Form->ActiveControl(), Edit);
  Type("a.gif");
  EXPECT_EQ(Edit->Text(), "a.gif");
  EXPECT_EQ(Changes, (std::vector<std::string>{"a", "a.", "a.g", "a.gi", "a.gif"}));
  EXPECT_EQ(Edit->CaretPos(), 5);
}

TEST_F(EditTest, SettingTheTextChangesOnlyWhenItDiffers) {
  Edit->SetText("c:\\x.gif");
  Edit->SetText("c:\\x.gif");
  Edit->SetText("");
  EXPECT_EQ(Changes, (std::vector<std::string>{"c:\\x.gif", ""}));
}

struct TKeyCase {
  const char* Name;
  std::vector<std::pair<uint32_t, bool>> Keys;  // key, with shift
  const char* Typed;                            // typed afterwards
  const char* Expected;
};

TEST_F(EditTest, EditingKeys) {
  const TKeyCase cases[] = {
      {"backspace", {{VK_BACK, false}}, "", "abcd"},
      {"left then backspace", {{VK_LEFT, false}, {VK_BACK, false}}, "", "abce"},
      {"delete at home", {{VK_HOME, false}, {VK_DELETE, false}}, "", "bcde"},
      {"home then type", {{VK_HOME, false}}, "x", "xabcde"},
      {"end after home", {{VK_HOME, false}, {VK_END, false}}, "x", "abcdex"},
      {"shift-left selects, typing replaces", {{VK_LEFT, true}, {VK_LEFT, true}}, "Z", "abcZ"},
      {"shift-home selects everything before", {{VK_LEFT, false}, {VK_HOME, true}}, "", "abcde"},
      {"selection deleted by backspace", {{VK_HOME, false}, {VK_RIGHT, true}, {VK_RIGHT, true}, {VK_BACK, false}},
       "", "cde"},
      {"selection deleted by delete", {{VK_LEFT, true}, {VK_DELETE, false}}, "", "abcd"},
      {"left collapses a selection", {{VK_LEFT, true}, {VK_LEFT, true}, {VK_LEFT, false}}, "-", "abc-de"},
      {"backspace at the start does nothing", {{VK_HOME, false}, {VK_BACK, false}}, "", "abcde"},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Edit->SetText("abcde");
    Edit->SetSelStart(5);
    for (const auto& [key, shift] : c.Keys) Press(key, shift);
    Type(c.Typed);
    EXPECT_EQ(Edit->Text(), c.Expected);
  }
}

TEST_F(EditTest, TabAndEnterAreNotText) {
  Type("ab");
  Press(VK_RETURN);
  Press(VK_ESCAPE);
  EXPECT_EQ(Edit->Text(), "ab");
  EXPECT_EQ(Changes.size(), 2u);
}

TEST_F(EditTest, MouseDragSelects) {
  Edit->SetText("abcdefgh");
  Form->Repaint();
  // Press near the start, drag far right, type over the selection.
  POINT start{10 + 3, 20};
  POINT end{10 + 190, 20};
  ClientToScreen(Form->Handle(), &start);
  ClientToScreen(Form->Handle(), &end);
  Backend->InjectMouseMove(start.x, start.y);
  Backend->InjectButton(1, true);
  Backend->InjectMouseMove(end.x, end.y);
  Backend->InjectButton(1, false);
  Pump();
  EXPECT_EQ(Edit->SelStart(), 0);
  EXPECT_EQ(Edit->SelLength(), 8);
  Type("z");
  EXPECT_EQ(Edit->Text(), "z");
}

TEST_F(EditTest, MultiByteCharactersMoveAsOne) {
  Edit->SetText("a\xC3\xA9");  // a, e acute
  Edit->SetSelStart(3);
  Press(VK_LEFT);
  EXPECT_EQ(Edit->CaretPos(), 1);
  Press(VK_DELETE);
  EXPECT_EQ(Edit->Text(), "a");
}

TEST_F(EditTest, MaxLengthRefusesMore) {
  Edit->SetMaxLength(3);
  Type("abcd");
  EXPECT_EQ(Edit->Text(), "abc");
}

}  // namespace
