/*
 * Edits one line of UTF-8 text, with FAnchor and FCaret as byte offsets for the two ends of the
 * selection. Typed and pasted text passes the read-only and length checks in InsertTyped,
 * deletions pass the read-only check, and both reach SetSelText, which builds the new text and
 * hands it to ReplaceText. Mouse positions become offsets through PositionAt, which measures with
 * TextX, as Paint does for the highlight and the caret. Offsets must stay on character boundaries,
 * which is why the caret steps with PreviousPosition and NextPosition.
 */
#include "platform/controls/Edit.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/controls/DrawingTools.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Text.h"
#include "platform/user/WindowSystem.h"

namespace {

constexpr int BorderWidth = 2;  // the sunken frame
constexpr int TextMargin = 2;

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so this tells whether
// an offset falls inside a character.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// What a double click takes as one word: a run of letters and digits (any
// character beyond ASCII counts as a letter), a run of blanks, or a run of
// other signs, so "/home/me/cat.gif" has the words "home", "me", "cat", "gif".
enum TCharClass { ccBlank, ccWord, ccSign };

TCharClass ClassOf(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u == ' ' || u == '\t') return ccBlank;
  // Setting bit 0x20 folds capitals onto small letters, as 'A' (0x41) becomes 'a' (0x61), so one
  // range test covers both.
  if (u >= 0x80 || u == '_' || (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z')) return ccWord;
  return ccSign;
}

// A paste into one line takes the text up to its first line break.
std::string FirstLine(const std::string& Text) {
  // The view gets its length explicitly because the zero byte is one of the characters sought.
  // Without a match the whole text is returned.
  return Text.substr(0, Text.find_first_of(std::string_view("\r\n\0", 3)));
}

// Encodes a code point in one to four bytes: 0x20AC takes the three-byte branch and gives E2 82
// AC. Codes from 0x110000 up give an empty string, which InsertTyped ignores.
std::string Utf8Of(uint32_t Code) {
  std::string out;
  if (Code < 0x80) {
    out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    out += static_cast<char>(0xC0 | (Code >> 6));
    out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    out += static_cast<char>(0xE0 | (Code >> 12));
    out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x110000) {
    out += static_cast<char>(0xF0 | (Code >> 18));
    out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (Code & 0x3F));
  }
  return out;
}

}  // namespace

TEdit::TEdit(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(ControlStyle() | csCaptureMouse | csClickEvents);
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 24);
}

void TEdit::SetText(const std::string& Value) {
  if (Value == Text()) return;
  ReplaceText(Value, 0);
}

void TEdit::ReplaceText(const std::string& NewText, int Caret) {
  // The inherited setter is called directly, as the callers have already compared the texts. The
  // text must be stored before the caret is placed, because ScrollToCaret measures it, and Change
  // comes last so that a handler sees text, caret and scroll position in agreement.
  TCustomControl::SetText(NewText);
  FAnchor = FCaret = std::clamp(Caret, 0, static_cast<int>(NewText.size()));
  ScrollToCaret();
  Invalidate();
  Change();
}

void TEdit::Change() {
  if (FOnChange) FOnChange(this);
}

void TEdit::SetSelStart(int Value) {
  FAnchor = FCaret = std::clamp(Value, 0, static_cast<int>(Text().size()));
  ScrollToCaret();
  Invalidate();
}

void TEdit::SetSelLength(int Value) {
  // The start of the selection becomes the anchor whichever way it was made. A negative length
  // selects backwards: start 5 and length -2 select bytes 3 to 5.
  FAnchor = SelStart();
  FCaret = std::clamp(FAnchor + Value, 0, static_cast<int>(Text().size()));
  ScrollToCaret();
  Invalidate();
}

std::string TEdit::SelText() const { return Text().substr(static_cast<size_t>(SelStart()), static_cast<size_t>(SelLength())); }

void TEdit::SelectAll() {
  FAnchor = 0;
  FCaret = static_cast<int>(Text().size());
  Invalidate();
}

void TEdit::SetSelText(const std::string& Value) {
  std::string text = Text();
  const int low = SelStart();
  text.replace(static_cast<size_t>(low), static_cast<size_t>(SelLength()), Value);
  const int caret = low + static_cast<int>(Value.size());
  // Replacing a selection with identical text is no change, so OnChange stays silent, but the
  // selection still collapses to the end of the inserted part.
  if (text == Text()) {
    FAnchor = FCaret = caret;
    Invalidate();
    return;
  }
  ReplaceText(text, caret);
}

int TEdit::PreviousPosition(int Position) const {
  const std::string& text = Text();
  // Steps back one byte and then on to the first byte of that character; at 0 it stays at 0.
  int p = std::max(Position - 1, 0);
  while (p > 0 && IsContinuationByte(text[static_cast<size_t>(p)])) --p;
  return p;
}

int TEdit::NextPosition(int Position) const {
  const std::string& text = Text();
  const int size = static_cast<int>(text.size());
  int p = std::min(Position + 1, size);
  while (p < size && IsContinuationByte(text[static_cast<size_t>(p)])) ++p;
  return p;
}

void TEdit::InsertTyped(const std::string& Typed) {
  if (FReadOnly || Typed.empty()) return;
  // The selection is about to be replaced, so its bytes count as free: with a limit of 10, a text
  // of 8 and 3 selected, there is room for 5. The limit is in bytes, not characters.
  const int room = FMaxLength > 0 ? FMaxLength - (static_cast<int>(Text().size()) - SelLength()) : INT32_MAX;
  // Text that doesn't fit is refused whole rather than cut, so no character is ever split.
  if (static_cast<int>(Typed.size()) > room) {
    MessageBeep(0);
    return;
  }
  SetSelText(Typed);
}

void TEdit::DeleteSelectionOr(int From, int To) {
  if (FReadOnly) return;
  // Without a selection the given range becomes one, so both cases end in the same replacement. At
  // the ends of the text From equals To, and the check below then leaves the text untouched and
  // OnChange silent.
  if (SelLength() == 0) {
    FAnchor = From;
    FCaret = To;
  }
  if (SelLength() == 0) return;
  SetSelText("");
}

void TEdit::CopyToClipboard() {
  if (SelLength() == 0) return;
  const std::string text = SelText();
  if (!OpenClipboard(Handle())) return;
  EmptyClipboard();
  SetClipboardData(CF_TEXT, std::vector<uint8_t>(text.begin(), text.end()));
  CloseClipboard();
}

void TEdit::CutToClipboard() {
  // Copying comes first, while the selection still exists; in a read-only edit the cut ends up as
  // a plain copy.
  CopyToClipboard();
  if (!FReadOnly && SelLength() > 0) SetSelText("");
}

void TEdit::PasteFromClipboard() {
  const std::optional<std::vector<uint8_t>> data = GetClipboardData(CF_TEXT);
  if (data) Paste(std::string(data->begin(), data->end()));
}

void TEdit::Paste(const std::string& Text) { InsertTyped(FirstLine(Text)); }

void TEdit::SelectWordAt(int Position) {
  const std::string& text = Text();
  const int size = static_cast<int>(text.size());
  if (size == 0) return;
  // The character after the position, or before it at the end.
  const int at = Position < size ? Position : PreviousPosition(size);
  // One byte is enough to classify a character, since every byte from 0x80 up counts as part of a
  // word. In "cat.gif" position 5 is the "i", and the loops below widen it to bytes 4 to 7, "gif".
  const TCharClass kind = ClassOf(text[static_cast<size_t>(at)]);
  int low = at;
  while (low > 0 && ClassOf(text[static_cast<size_t>(PreviousPosition(low))]) == kind) low = PreviousPosition(low);
  int high = NextPosition(at);
  while (high < size && ClassOf(text[static_cast<size_t>(high)]) == kind) high = NextPosition(high);
  FAnchor = low;
  MoveCaret(high, true);
}

void TEdit::OfferSelection() {
  if (SelLength() > 0) SetPrimarySelection(SelText());
}

// Returns true when the key was a clipboard command, so that KeyDown does nothing more with it.
// This has to run before the caret keys, or Shift+Delete would delete without copying.
bool TEdit::ClipboardKey(uint16_t Key, TShiftState Shift) {
  if (Shift & ssAlt) return false;
  const bool control = (Shift & ssCtrl) != 0;
  const bool shift = (Shift & ssShift) != 0;
  if ((control && Key == 'C') || (control && !shift && Key == VK_INSERT)) {
    CopyToClipboard();
  } else if ((control && Key == 'X') || (shift && !control && Key == VK_DELETE)) {
    CutToClipboard();
  } else if ((control && Key == 'V') || (shift && !control && Key == VK_INSERT)) {
    PasteFromClipboard();
  } else if (control && Key == 'A') {
    SelectAll();
    OfferSelection();
  } else {
    return false;
  }
  return true;
}

void TEdit::MoveCaret(int Position, bool Extend) {
  // With Extend the anchor stays put and the selection stretches between it and the new caret;
  // otherwise both move and the selection is gone.
  FCaret = std::clamp(Position, 0, static_cast<int>(Text().size()));
  if (!Extend) FAnchor = FCaret;
  ScrollToCaret();
  Invalidate();
}

void TEdit::WndProc(TMessage& Message) {
  if (Message.Msg == WM_CHAR) {
    const auto code = static_cast<uint32_t>(Message.WParam);
    // KeyPress takes a single char, so characters beyond ASCII are encoded and inserted here
    // without passing through it.
    if (code >= 0x80) {
      InsertTyped(Utf8Of(code));
      return;
    }
  }
  TCustomControl::WndProc(Message);
}

bool TEdit::WantsKey(uint16_t Key) const {
  switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_DELETE:
    case VK_BACK: return true;
    default: return false;
  }
}

void TEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  // Key is passed by reference, so the code below acts on the value the inherited call leaves in
  // it.
  TCustomControl::KeyDown(Key, Shift);
  if (ClipboardKey(Key, Shift)) return;
  const bool extend = (Shift & ssShift) != 0;
  switch (Key) {
    case VK_BACK: DeleteSelectionOr(PreviousPosition(FCaret), FCaret); break;
    case VK_DELETE: DeleteSelectionOr(FCaret, NextPosition(FCaret)); break;
    case VK_LEFT:
      // With a selection, a plain arrow goes to the selection's edge on that side instead of
      // moving one character.
      if (!extend && SelLength() > 0) {
        MoveCaret(SelStart(), false);
      } else {
        MoveCaret(PreviousPosition(FCaret), extend);
      }
      break;
    case VK_RIGHT:
      if (!extend && SelLength() > 0) {
        MoveCaret(SelStart() + SelLength(), false);
      } else {
        MoveCaret(NextPosition(FCaret), extend);
      }
      break;
    case VK_HOME:
    case VK_UP: MoveCaret(0, extend); break;
    case VK_END:
    case VK_DOWN: MoveCaret(static_cast<int>(Text().size()), extend); break;
    default: return;
  }
  // The deleting keys are left out because they leave no selection that the user has just made.
  if (extend && Key != VK_BACK && Key != VK_DELETE) OfferSelection();
}

void TEdit::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  const auto c = static_cast<unsigned char>(Key);
  // Control characters arrive as keys already (backspace, tab, enter).
  if (c < 0x20 || c == 0x7F) return;
  InsertTyped(std::string(1, Key));
}

// Measures the text before Position on a display DC of its own, so it works outside a paint and
// before there is a window.
int TEdit::TextX(int Position) {
  HDC dc = CreateDisplayDC();
  const SIZE size = MeasureText(dc, Font(), Text().substr(0, static_cast<size_t>(Position)));
  DeleteDC(dc);
  return size.cx;
}

int TEdit::PositionAt(int X) {
  // Undoes the frame, margin and scrolling: a click at 11 with 4 pixels scrolled out is 11 - 2 - 2
  // + 4 = 11 in the text. If characters end at 8 and 16, the distances are 11, 3 and 5, and the
  // caret goes after the first.
  const int target = X - BorderWidth - TextMargin + FScroll;
  const int size = static_cast<int>(Text().size());
  int best = 0;
  int bestDistance = INT32_MAX;
  // NextPosition stays at the end of the text, so the step to size + 1 is what ends the loop.
  for (int p = 0; p <= size; p = p < size ? NextPosition(p) : size + 1) {
    const int distance = std::abs(TextX(p) - target);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = p;
    }
  }
  return best;
}

void TEdit::ScrollToCaret() {
  // An edit 121 wide shows 121 - 8 = 113 pixels of text. A caret at 150 with no scrolling sets
  // FScroll to 37; moving back to 20 then sets it to 20.
  const int visible = std::max(Width() - 2 * (BorderWidth + TextMargin), 1);
  const int x = TextX(FCaret);
  if (x - FScroll > visible) FScroll = x - visible;
  if (x < FScroll) FScroll = x;
  FScroll = std::max(FScroll, 0);
}

void TEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbMiddle) {
    const std::optional<std::string> primary = GetPrimarySelection();
    // Collapsing the selection first makes the paste insert at the pointer instead of replacing
    // what was selected.
    MoveCaret(PositionAt(X), false);
    if (primary) Paste(*primary);
    return;
  }
  if (Button != mbLeft) return;
  if (Shift & ssDouble) {
    // Ends dragging, so that moving the mouse before the release doesn't change the selected word.
    FSelecting = false;
    SelectWordAt(PositionAt(X));
    OfferSelection();
    return;
  }
  MoveCaret(PositionAt(X), (Shift & ssShift) != 0);
  FSelecting = true;
}

void TEdit::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (FSelecting) MoveCaret(PositionAt(X), true);
}

void TEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && FSelecting) {
    FSelecting = false;
    OfferSelection();
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TEdit::DoEnter() {
  // This selection isn't offered, so merely entering the edit leaves the primary selection alone.
  if (FAutoSelect) SelectAll();
  TCustomControl::DoEnter();
}

void TEdit::DoExit() {
  FSelecting = false;
  TCustomControl::DoExit();
}

void TEdit::Paint() {
  HDC dc = Canvas().Handle();
  RECT r{0, 0, Width(), Height()};
  // The frame shrinks r to the field inside it, and all positions below are counted from that.
  DrawSunkenField(dc, r);
  FillSolid(dc, r, Enabled() ? Color() : clBtnFace);
  TSavedDC state(dc);
  // Scrolled text starts left of the field and may run past its right side; this clip keeps both
  // ends off the frame.
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  const std::string& text = Text();
  const SIZE extent = MeasureText(dc, Font(), text.empty() ? std::string(" ") : text);
  const int left = r.left + TextMargin - FScroll;
  const int top = r.top + std::max(0, (r.bottom - r.top - extent.cy) / 2);
  const bool focused = Focused();
  const int low = SelStart();
  const int high = low + SelLength();
  TFont font;
  font.Assign(&Font());
  if (!Enabled()) font.SetColor(clGrayText);
  // The line's rectangle reaches far to the right so that DrawTextIn, which clips to it, doesn't
  // cut long text short.
  RECT line{left, top, r.right + FScroll + 32767, top + extent.cy};
  DrawTextIn(dc, font, text, line, DT_LEFT | DT_SINGLELINE);
  // The selected part is painted a second time over the plain text, in highlight colours, and only
  // while the edit has the focus.
  if (focused && high > low) {
    const int x0 = left + TextX(low);
    const int x1 = left + TextX(high);
    FillSolid(dc, RECT{x0, top, x1, top + extent.cy}, clHighlight);
    font.SetColor(clHighlightText);
    RECT selected{x0, top, x1 + 32767, top + extent.cy};
    DrawTextIn(dc, font, text.substr(static_cast<size_t>(low), static_cast<size_t>(high - low)), selected,
               DT_LEFT | DT_SINGLELINE);
  }
  if (focused) {
    // The caret is a one-pixel bar drawn last, so that the highlight doesn't cover it.
    const int x = left + TextX(FCaret);
    FillSolid(dc, RECT{x, top, x + 1, top + extent.cy}, clWindowText);
  }
}

void TEdit::DescribeProperties(TPropertyList& L) {
  TCustomControl::DescribeProperties(L);
  // Copied by value before Remove takes the original out of the list; the inherited description
  // must have added "Caption" for this.
  TPropertyInfo caption = *L.Find("Caption");
  caption.Name = "Text";
  L.Remove("Caption");
  L.Add(caption);
  L.AddInteger("MaxLength", [this] { return FMaxLength; }, [this](int64_t v) { FMaxLength = static_cast<int>(v); },
               0, 0, 1 << 20);
  L.AddBoolean("ReadOnly", [this] { return FReadOnly; }, [this](bool v) { FReadOnly = v; }, false);
  L.AddBoolean("AutoSelect", [this] { return FAutoSelect; }, [this](bool v) { FAutoSelect = v; }, true);
  L.AddBoolean("TabStop", [this] { return TabStop(); }, [this](bool v) { SetTabStop(v); }, true);
  L.AddColor("Color", [this] { return Color(); }, [this](int32_t v) { SetColor(v); }, clWindow).Stored = [this] {
    return !ParentColor() && Color() != clWindow;
  };
  L.AddEvent("OnChange", [this](const TNotifyEvent& e) { FOnChange = e; });
}
