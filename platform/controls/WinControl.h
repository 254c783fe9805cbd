#pragma once
// TWinControl: a control that holds others, takes the keyboard focus and has
// a tab order. The form's window is the one window of all windowed controls
// on it: the form routes mouse messages to the control under the pointer and
// keys to the focused control, and paints every control in turn.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/controls/Control.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/user/Messages.h"

using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;  // destroys the controls it holds
  std::string ClassName() const override { return "TWinControl"; }

  // Children in stacking order, the lowest first.
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const { return FControls.at(static_cast<size_t>(Index)); }
  void InsertControl(TControl* Control);
  void RemoveControl(TControl* Control);
  void MoveControl(TControl* Control, bool ToFront);
  bool ContainsControl(const TControl* Control) const;  // anywhere below this one

  // The window that holds this control: its form's window; null until made.
  virtual HWND Handle();
  virtual bool HandleAllocated() const;
  // Paints this control's own content, not its children, into DC, whose
  // origin stands for this control's top-left corner.
  virtual void PaintWindow(HDC DC);
  // Paints own content and then all children into DC.
  void PaintHandler(HDC DC);
  // Paints the graphic children from First (or all when First is null) up to
  // the top, each offset to its place and clipped to it.
  void PaintControls(HDC DC, TControl* First);
  // The visible child under Point (client coordinates), windowed ones first.
  TControl* ControlAtPos(TPoint Point, bool AllowDisabled) const;

  bool Focused() const;
  virtual bool CanFocus() const;
  virtual void SetFocus();
  int TabOrder() const;
  void SetTabOrder(int Value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value) { FTabStop = Value; }
  // Focusable windowed controls below this one in tab order, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& List) const;
  TWinControl* FindNextControl(TWinControl* Current, bool GoForward, bool CheckTabStop) const;
  void SelectNext(TWinControl* Current, bool GoForward, bool CheckTabStop);

  const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent Value) { FOnKeyDown = std::move(Value); }
  const TKeyEvent& OnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(TKeyEvent Value) { FOnKeyUp = std::move(Value); }
  const TKeyPressEvent& OnKeyPress() const { return FOnKeyPress; }
  void SetOnKeyPress(TKeyPressEvent Value) { FOnKeyPress = std::move(Value); }
  const TNotifyEvent& OnEnter() const { return FOnEnter; }
  void SetOnEnter(TNotifyEvent Value) { FOnEnter = std::move(Value); }
  const TNotifyEvent& OnExit() const { return FOnExit; }
  void SetOnExit(TNotifyEvent Value) { FOnExit = std::move(Value); }

  void WndProc(TMessage& Message) override;
  void DescribeProperties(TPropertyList& List) override;
  std::vector<TComponent*> LayoutChildren(TComponent& Root) override;
  void InsertLayoutChild(TComponent& Child) override;

 protected:
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  // Focus arrives and leaves (WM_SETFOCUS / WM_KILLFOCUS).
  virtual void DoEnter();
  virtual void DoExit();
  // True when the control takes Key itself instead of the form's navigation
  // (an edit takes the arrows; nothing takes Tab).
  virtual bool WantsKey(uint16_t Key) const;
  void ColorChanged() override;
  void FontChanged() override;

 private:
  friend class TForm;
  friend class TControl;
  void AttachChild(TControl* Control);
  void DetachChild(TControl* Control);
  void Loaded() override;

  std::vector<TControl*> FControls;   // not owned by the list: owners free them
  std::vector<TWinControl*> FTabList; // windowed children in tab order
  bool FTabStop = false;
  int FPendingTabOrder = -1;
  TKeyEvent FOnKeyDown;
  TKeyEvent FOnKeyUp;
  TKeyPressEvent FOnKeyPress;
  TNotifyEvent FOnEnter;
  TNotifyEvent FOnExit;  // read from a layout, applied once all siblings exist
};
