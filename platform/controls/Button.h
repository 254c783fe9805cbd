#pragma once
// TButton: a push button. A click is a press and release of the left button
// inside it, or Space (pressed and released) or Enter while it has the focus.
#include "platform/controls/CustomControl.h"

class TButton : public TCustomControl {
 public:
  explicit TButton(TComponent* AOwner);
  std::string ClassName() const override { return "TButton"; }

  // Enter on the form presses the Default button, Escape the Cancel one.
  bool Default() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; }
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  // A click sets the form's ModalResult to this when it is not mrNone.
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { FModalResult = Value; }
  bool Pressed() const { return FPressed; }

  void Click() override;
  void DescribeProperties(TPropertyList& List) override;

 protected:
  void Paint() override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoEnter() override;
  void DoExit() override;
  bool WantsKey(uint16_t Key) const override;

 private:
  void SetPressed(bool Value);

  bool FDefault = false;
  bool FCancel = false;
  int FModalResult = 0;
  bool FPressed = false;      // drawn pushed in
  bool FMouseDown = false;    // the left button went down inside
  bool FSpaceDown = false;
};
