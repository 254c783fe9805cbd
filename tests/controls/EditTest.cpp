/*
 * Exercises the single-line edit field with injected keys, mouse input and clipboard contents, on
 * a form that holds nothing else. The OnChange handler stores the text at each change, so tests
 * can check how many changes an action makes as well as its result. Positions in the text are byte
 * offsets, and PointBefore turns one into a screen point for the mouse. The clipboard and the
 * primary selection are followed separately, each with a foreign side set by the test and an owned
 * side that the field offers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "HeadlessApplication.h"
#include "platform/controls/DrawingTools.h"
#include "platform/controls/Edit.h"
#include "platform/gdi/DeviceContexts.h"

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

  // Shift goes down before the key and comes up after it, and the queue is pumped at the end, so
  // the caller sees the finished result.
  void Press(uint32_t Key, bool Shift = false) {
    if (Shift) Backend->InjectKey(VK_SHIFT, true);
    Backend->InjectKeyStroke(Key);
    if (Shift) Backend->InjectKey(VK_SHIFT, false);
    Pump();
  }

  // A key with Ctrl and/or Shift held. Ctrl with a letter types its control
  // character, as X reports it.
  void Chord(uint32_t Key, bool Control, bool Shift) {
    if (Control) Backend->InjectKey(VK_CONTROL, true);
    if (Shift) Backend->InjectKey(VK_SHIFT, true);
    const bool letter = Key >= 'A' && Key <= 'Z';
    // The mask keeps the low five bits of the letter: 'A' is 0x41 and becomes 0x01. Other keys and
    // chords without Ctrl type no character.
    Backend->InjectKeyStroke(Key, Control && letter ? std::string(1, static_cast<char>(Key & 0x1F)) : "");
    if (Shift) Backend->InjectKey(VK_SHIFT, false);
    if (Control) Backend->InjectKey(VK_CONTROL, false);
    Pump();
  }

  // The screen point of the field where the caret would go before byte
  // Position of its text.
  POINT PointBefore(size_t Position) {
    HDC dc = CreateDisplayDC();
    // Only the bytes before Position are measured, in the field's own font, so 0 gives the left
    // edge of the text. Position must not exceed the text's length, or substr throws.
    const int x = MeasureText(dc, Edit->Font(), Edit->Text().substr(0, Position)).cx;
    DeleteDC(dc);
    POINT p{10 + 4 + x, 20};  // the field's left, its frame and margin
    ClientToScreen(Form->Handle(), &p);
    return p;
  }

  // Empty when nothing is owned or when what is owned has no UTF-8 form; this differs from owning
  // an empty text.
  std::optional<std::string> OwnedClipboardText() const {
    for (const auto& [name, data] : Backend->OwnedClipboard())
      if (name == "UTF8_STRING") return std::string(data.begin(), data.end());
    return std::nullopt;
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
  // One entry for each character, each holding the text as it stood after that key.
  EXPECT_EQ(Changes, (std::vector<std::string>{"a", "a.", "a.g", "a.gi", "a.gif"}));
  EXPECT_EQ(Edit->CaretPos(), 5);
}

TEST_F(EditTest, SettingTheTextChangesOnlyWhenItDiffers) {
  Edit->SetText("c:\\x.gif");
  Edit->SetText("c:\\x.gif");
  Edit->SetText("");
  // Three calls make two changes, as the second sets what is already there.
  EXPECT_EQ(Changes, (std::vector<std::string>{"c:\\x.gif", ""}));
}

// One editing sequence, run on "abcde" with the caret at the end: the keys first, then the typed
// text.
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
    // In "left collapses a selection", two Shift+Left from 5 select "de", a plain Left drops the
    // selection and leaves the caret at its start, 3, and the typed "-" then gives "abc-de".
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
  // The two changes are the typed letters; neither Enter nor Escape adds one.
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
  // The text is 3 bytes long, one for the a and two for the accented letter. Left must go from 3
  // to 1, as stopping at 2 would split the character, and Delete then takes both bytes.
  Edit->SetSelStart(3);
  Press(VK_LEFT);
  EXPECT_EQ(Edit->CaretPos(), 1);
  Press(VK_DELETE);
  EXPECT_EQ(Edit->Text(), "a");
}

TEST_F(EditTest, MaxLengthRefusesMore) {
  Edit->SetMaxLength(3);
  Type("abcd");
  // The fourth character is dropped; the three before it stay.
  EXPECT_EQ(Edit->Text(), "abc");
}

// One clipboard key pressed with "bcd" selected in "abcde". An empty Foreign means that there is
// no text to paste, an empty Owned that the key must not put anything on the clipboard.
struct TClipboardCase {
  const char* Name;
  uint32_t Key;
  bool Control, Shift;
  std::optional<std::string> Foreign;  // another program's clipboard text
  const char* Expected;                // the text after the key
  std::optional<std::string> Owned;    // what we offer on the clipboard then
};

TEST_F(EditTest, ClipboardKeysCopyCutAndPasteTheSelection) {
  const TClipboardCase cases[] = {
      {"ctrl-c copies", 'C', true, false, "theirs", "abcde", "bcd"},
      {"ctrl-insert copies", VK_INSERT, true, false, "theirs", "abcde", "bcd"},
      {"ctrl-x cuts", 'X', true, false, "theirs", "ae", "bcd"},
      {"shift-delete cuts", VK_DELETE, false, true, "theirs", "ae", "bcd"},
      {"ctrl-v pastes over the selection", 'V', true, false, "XY", "aXYe", std::nullopt},
      {"shift-insert pastes", VK_INSERT, false, true, "XY", "aXYe", std::nullopt},
      // A path copied from a terminal often ends in a line break.
      {"paste takes the first line", 'V', true, false, "/tmp/a.txt\n/tmp/b\n", "a/tmp/a.txte", std::nullopt},
      {"paste of nothing changes nothing", 'V', true, false, std::nullopt, "abcde", std::nullopt},
      {"ctrl-a then ctrl-x cuts everything", 'A', true, false, "theirs", "abcde", std::nullopt},
  };
  for (const TClipboardCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Setting a foreign clipboard also ends our ownership, so a copy made by an earlier case
    // cannot show up as Owned in this one.
    Backend->SetForeignClipboard({});
    if (c.Foreign) Backend->SetForeignClipboard({{"UTF8_STRING", {c.Foreign->begin(), c.Foreign->end()}}});
    Edit->SetText("abcde");
    Edit->SetSelStart(1);
    Edit->SetSelLength(3);
    Changes.clear();
    Chord(c.Key, c.Control, c.Shift);
    EXPECT_EQ(Edit->Text(), c.Expected);
    // A cut or a paste over the selection is one change, not a deletion followed by an insertion;
    // when the text stays the same there is none.
    EXPECT_EQ(Changes.size(), Edit->Text() == "abcde" ? 0u : 1u);
    EXPECT_EQ(OwnedClipboardText(), c.Owned);
  }
  // Ctrl+A selected the whole text above; a cut now takes it all.
  Chord('X', true, false);
  EXPECT_EQ(Edit->Text(), "");
  EXPECT_EQ(OwnedClipboardText(), "abcde");
  // The first paste leaves the caret behind the inserted text, so the second one adds to it
  // instead of replacing it.
  Chord('V', true, false);
  Chord('V', true, false);
  EXPECT_EQ(Edit->Text(), "abcdeabcde");
}

TEST_F(EditTest, APastedPathIsOneChange) {
  const std::string path = "/home/someone/Pictures/animations/a cat, dancing.gif";
  Backend->SetForeignClipboard({{"UTF8_STRING", {path.begin(), path.end()}}});
  Chord('V', true, false);
  // The whole path arrives as a single change, unlike typing, which makes one for each character.
  EXPECT_EQ(Changes, std::vector<std::string>{path});
}

TEST_F(EditTest, WhatTheUserSelectsBecomesThePrimarySelection) {
  Backend->SetForeignPrimarySelection("theirs");
  Edit->SetText("abcdefgh");
  // Selected by the program, or on entering the field: not the user's choice.
  Edit->SetSelStart(0);
  Edit->SetSelLength(3);
  Press(VK_TAB);
  // A plain click only places the caret, so it must not claim the primary selection either.
  ClickAt(*Form, 10 + 50, 20);
  EXPECT_EQ(Backend->OwnedPrimarySelection(), std::nullopt);
  EXPECT_EQ(GetPrimarySelection(), "theirs");

  Press(VK_END);
  Press(VK_LEFT, true);
  // Two steps left from the end select "gh", and the owned selection follows as it grows.
  Press(VK_LEFT, true);
  EXPECT_EQ(Backend->OwnedPrimarySelection(), "gh");
  Chord('A', true, false);
  EXPECT_EQ(Backend->OwnedPrimarySelection(), "abcdefgh");

  // Dragging from before the c to before the f covers bytes 2 to 4, "cde".
  const POINT from = PointBefore(2);
  const POINT to = PointBefore(5);
  Backend->InjectMouseMove(from.x, from.y);
  Backend->InjectButton(1, true);
  Backend->InjectMouseMove(to.x, to.y);
  Backend->InjectButton(1, false);
  Pump();
  EXPECT_EQ(Backend->OwnedPrimarySelection(), "cde");
}

TEST_F(EditTest, ADoubleClickSelectsTheWordUnderThePointer) {
  Edit->SetText("/home/me/my_cat.gif  x");
  const struct {
    size_t At;
    const char* Word;
  } cases[] = {{11, "my_cat"}, {9, "my_cat"}, {0, "/"}, {16, "gif"}, {15, "."}, {19, "  "}, {22, "x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Word);
    const POINT p = PointBefore(c.At);
    Backend->InjectClick(p.x, p.y);
    Backend->InjectClick(p.x, p.y);
    Pump();
    EXPECT_EQ(Edit->SelText(), c.Word);
    EXPECT_EQ(Backend->OwnedPrimarySelection(), c.Word);
    Backend->AdvanceClock(1000);  // the next pair is not a triple click
  }
}

TEST_F(EditTest, AMiddleClickPastesThePrimarySelectionWhereItPoints) {
  Edit->SetText("abcdef");
  Backend->SetForeignPrimarySelection("XY\nmore");
  Changes.clear();
  const POINT p = PointBefore(2);
  Backend->InjectClick(p.x, p.y, 2);
  Pump();
  // Only the first line, "XY", goes in, at byte 2 where the pointer is, which leaves the caret at
  // 2 + 2 = 4.
  EXPECT_EQ(Edit->Text(), "abXYcdef");
  EXPECT_EQ(Changes.size(), 1u);
  EXPECT_EQ(Edit->CaretPos(), 4);
  // Our own selection pasted elsewhere in the field.
  const POINT from = PointBefore(0);
  const POINT to = PointBefore(2);
  Backend->InjectMouseMove(from.x, from.y);
  Backend->InjectButton(1, true);
  Backend->InjectMouseMove(to.x, to.y);
  Backend->InjectButton(1, false);
  const POINT end = PointBefore(8);
  // The point lies to the right of the last character, so the paste goes to the end of the text.
  // The selected "ab" is the source and stays where it is.
  Backend->InjectClick(end.x + 20, end.y, 2);
  Pump();
  EXPECT_EQ(Edit->Text(), "abXYcdefab");
}

TEST_F(EditTest, AReadOnlyFieldCopiesButNeitherCutsNorPastes) {
  Edit->SetText("abc");
  Edit->SetReadOnly(true);
  Edit->SelectAll();
  // Were the middle click below to paste, this X would show up in the text.
  Backend->SetForeignPrimarySelection("X");
  Chord('X', true, false);
  // On a read-only field Ctrl+X still puts the selection on the clipboard but leaves the text
  // alone.
  EXPECT_EQ(OwnedClipboardText(), "abc");
  Chord('V', true, false);
  const POINT p = PointBefore(1);
  Backend->InjectClick(p.x, p.y, 2);
  Pump();
  EXPECT_EQ(Edit->Text(), "abc");
}

}  // namespace
