#pragma once
// TEdit: one line of text with a caret and a selection. OnChange runs for
// every change of the text, typed or set; setting the text to what it already
// is changes nothing, and a paste or a cut is one change.
//
// The clipboard: Ctrl+C and Ctrl+Insert copy the selection, Ctrl+X and
// Shift+Delete cut it, Ctrl+V and Shift+Insert paste over it. As on X, text
// that the user selects (dragging, a double click on a word, Shift with the
// caret keys, Ctrl+A) becomes the primary selection, and a middle click
// pastes the primary selection where it points. A paste takes the text's
// first line only.
#include <string>

#include "platform/controls/CustomControl.h"

class TEdit : public TCustomControl {
 public:
  explicit TEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TEdit"; }

  void SetText(const std::string& Value) override;
  // Byte positions in the UTF-8 text; the caret is one end of the selection.
  int SelStart() const { return FAnchor < FCaret ? FAnchor : FCaret; }
  int SelLength() const { return FAnchor < FCaret ? FCaret - FAnchor : FAnchor - FCaret; }
  void SetSelStart(int Value);
  void SetSelLength(int Value);
  std::string SelText() const;
  void SelectAll();
  // Replaces the selection (or inserts at the caret).
  void SetSelText(const std::string& Value);
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  int CaretPos() const { return FCaret; }
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value) { FMaxLength = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  void DescribeProperties(TPropertyList& List) override;
  void WndProc(TMessage& Message) override;

 protected:
  virtual void Change();  // fires OnChange
  void Paint() override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoEnter() override;
  void DoExit() override;
  bool WantsKey(uint16_t Key) const override;

 private:
  bool ClipboardKey(uint16_t Key, TShiftState Shift);
  void Paste(const std::string& Text);
  void SelectWordAt(int Position);
  void OfferSelection();  // as the primary selection
  void ReplaceText(const std::string& NewText, int Caret);
  void InsertTyped(const std::string& Typed);
  void DeleteSelectionOr(int From, int To);
  void MoveCaret(int Position, bool Extend);
  int PositionAt(int X);
  int TextX(int Position);  // the x of a byte position, before scrolling
  void ScrollToCaret();
  int PreviousPosition(int Position) const;
  int NextPosition(int Position) const;

  int FAnchor = 0;
  int FCaret = 0;
  int FMaxLength = 0;    // 0: no limit
  int FScroll = 0;       // pixels of text scrolled out at the left
  bool FReadOnly = false;
  bool FAutoSelect = true;
  bool FSelecting = false;
  TNotifyEvent FOnChange;
};
