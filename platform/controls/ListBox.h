#pragma once
// TListBox: a scrolling list of strings with one selected item; the open
// dialog's folder and file lists.
#include <string>
#include <vector>

#include "platform/controls/CustomControl.h"

class TListBox : public TCustomControl {
 public:
  explicit TListBox(TComponent* AOwner);
  std::string ClassName() const override { return "TListBox"; }

  const std::vector<std::string>& Items() const { return FItems; }
  void SetItems(std::vector<std::string> Items);
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  int ItemHeight();
  int TopIndex() const { return FTopIndex; }

  // OnClick fires when the selection moves; OnDblClick (also Enter) chooses.
  void DescribeProperties(TPropertyList& List) override;

 protected:
  void Paint() override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool WantsKey(uint16_t Key) const override;
  void DoEnter() override;
  void DoExit() override;

 private:
  int VisibleRows();
  void ScrollIntoView();
  void SelectRow(int Index);

  std::vector<std::string> FItems;
  int FItemIndex = -1;
  int FTopIndex = 0;
};
