#pragma once
// TTabbedNotebook: pages with a row of tabs named by Pages; a click on a tab
// shows its page. Each page is a container of controls placed at 5, 26 inside
// the notebook.
#include <string>
#include <vector>

#include "platform/controls/CustomControl.h"

class TTabPage : public TWinControl {
 public:
  explicit TTabPage(TComponent* AOwner);
  std::string ClassName() const override { return "TTabPage"; }
  void DescribeProperties(TPropertyList& List) override;
};

class TTabbedNotebook : public TCustomControl {
 public:
  static constexpr int PageLeft = 5;
  static constexpr int PageTop = 26;

  explicit TTabbedNotebook(TComponent* AOwner);
  std::string ClassName() const override { return "TTabbedNotebook"; }

  // One page per string, in order; existing pages keep their controls.
  std::vector<std::string> Pages() const;
  void SetPages(const std::vector<std::string>& Captions);
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TTabPage* Page(int Index) const { return FPages.at(static_cast<size_t>(Index)); }
  int PageIndex() const { return FPageIndex; }
  void SetPageIndex(int Value);
  std::string ActivePage() const;
  void SetActivePage(const std::string& Caption);
  TFont& TabFont() { return *FTabFont; }
  // The rectangle of tab Index in the notebook's client coordinates.
  TRect TabRect(int Index);

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void DescribeProperties(TPropertyList& List) override;
  std::vector<TComponent*> LayoutChildren(TComponent& Root) override;
  TComponent* BuiltInLayoutChild(const std::string& ClassName, int Index) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  bool WantsKey(uint16_t Key) const override;

 private:
  void PlacePages();
  int TabAt(int X, int Y);

  std::vector<TTabPage*> FPages;  // owned by the notebook as their component owner
  int FPageIndex = -1;
  std::unique_ptr<TFont> FTabFont;
  TNotifyEvent FOnChange;
};
