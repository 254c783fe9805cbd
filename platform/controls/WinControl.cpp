/*
 * Implements the container side of controls: child lists, painting, hit testing, focus, tab order
 * and keyboard messages. FControls holds the children in stacking order and FTabList the windowed
 * ones in tab order; AttachChild and DetachChild keep the two in step, while reordering one leaves
 * the other alone. Painting starts in PaintHandler and recurses through windowed children, with
 * graphic children drawn beneath them, and ControlAtPos searches in the matching order. Focus
 * requests climb to the parent form, which records the active control.
 */
#include "platform/controls/WinControl.h"

#include <algorithm>
#include <exception>

#include "platform/controls/DrawingTools.h"
#include "platform/controls/Form.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/user/WindowSystem.h"

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
}

TWinControl::~TWinControl() {
  // Children go with their parent, whoever owns them; each one leaves the
  // list and its owner as it is destroyed.
  while (!FControls.empty()) delete FControls.back();
}

void TWinControl::AttachChild(TControl* Control) {
  // A new child starts on top of the stack and, when windowed, last in the tab order.
  FControls.push_back(Control);
  Control->FParent = this;
  if (auto* windowed = dynamic_cast<TWinControl*>(Control)) FTabList.push_back(windowed);
}

void TWinControl::DetachChild(TControl* Control) {
  // The form is told first, while the child still has its parent and its place in the lists.
  if (TForm* form = GetParentForm(this)) form->ControlHidden(Control);
  FControls.erase(std::remove(FControls.begin(), FControls.end(), Control), FControls.end());
  // Compared by address without a cast: a dynamic_cast to TWinControl would fail for a child
  // already destroyed down to its TControl part.
  FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), Control), FTabList.end());
  Control->FParent = nullptr;
}

void TWinControl::InsertControl(TControl* Control) { Control->SetParent(this); }

void TWinControl::RemoveControl(TControl* Control) {
  if (Control->Parent() == this) Control->SetParent(nullptr);
}

void TWinControl::MoveControl(TControl* Control, bool ToFront) {
  auto it = std::find(FControls.begin(), FControls.end(), Control);
  if (it == FControls.end()) return;
  // Moves the child in stacking order only; its place in FTabList stays. The end of the list is
  // the front, since it is painted last.
  FControls.erase(it);
  if (ToFront) {
    FControls.push_back(Control);
  } else {
    FControls.insert(FControls.begin(), Control);
  }
  Control->Invalidate();
}

bool TWinControl::ContainsControl(const TControl* Control) const {
  // Starts at the control but tests parents, so a control does not contain itself, and null gives
  // false.
  for (const TControl* c = Control; c != nullptr; c = c->Parent())
    if (c->Parent() == this) return true;
  return false;
}

HWND TWinControl::Handle() {
  TForm* form = GetParentForm(this);
  return form != nullptr ? form->Handle() : nullptr;
}

bool TWinControl::HandleAllocated() const {
  const TForm* form = GetParentForm(this);
  return form != nullptr && form->HandleAllocated();
}

void TWinControl::PaintWindow(HDC DC) {
  const TRect r = ClientRect();
  FillSolid(DC, RECT{r.Left, r.Top, r.Right, r.Bottom}, Color());
}

namespace {

// Paints one child with the DC's origin at its top-left corner and the clip
// cut to it; the caller's DC state comes back afterwards.
template <class Paint>
void PaintChild(HDC DC, TControl* Child, const Paint& PaintIt) {
  // The saved state is restored by the destructor, so it also comes back on the early return and
  // when PaintIt throws.
  TSavedDC state(DC);
  OffsetViewportOrgEx(DC, Child->Left(), Child->Top(), nullptr);
  // The clip is intersected with the caller's, not replaced, so a nested child stays within all
  // its ancestors.
  if (IntersectClipRect(DC, 0, 0, Child->Width(), Child->Height()) == NULLREGION) return;
  PaintIt();
}

bool OverlapsClip(HDC DC, const TControl* Child) {
  // The rectangle is in the parent's coordinates, so this test must run before PaintChild moves
  // the origin.
  const RECT r{Child->Left(), Child->Top(), Child->Left() + Child->Width(), Child->Top() + Child->Height()};
  return Child->Width() > 0 && Child->Height() > 0 && RectVisible(DC, &r);
}

}  // namespace

// A failing child does not stop its siblings from painting; the first
// failure goes on once every child has had its turn.
void TWinControl::PaintControls(HDC DC, TControl* First) {
  std::exception_ptr failure;
  // A First that is not a child gives the end of the list, so nothing is painted.
  auto it = First != nullptr ? std::find(FControls.begin(), FControls.end(), First) : FControls.begin();
  // The loop runs over a copy, because a paint handler that adds or reorders children would
  // invalidate iterators into FControls.
  const std::vector<TControl*> controls(it, FControls.end());
  for (TControl* child : controls) {
    // Windowed children are left to PaintHandler, which paints them after this pass.
    if (dynamic_cast<TWinControl*>(child) != nullptr || !child->Visible() || !OverlapsClip(DC, child)) continue;
    try {
      PaintChild(DC, child, [&] { child->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(DC), 0); });
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void TWinControl::PaintHandler(HDC DC) {
  std::exception_ptr failure;
  try {
    PaintWindow(DC);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    PaintControls(DC, nullptr);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  // Windowed children come last and so cover graphic siblings, whatever their order in FControls.
  // Each one repeats the whole sequence for its own children.
  const std::vector<TControl*> controls = FControls;
  for (TControl* child : controls) {
    auto* windowed = dynamic_cast<TWinControl*>(child);
    if (windowed == nullptr || !child->Visible() || !OverlapsClip(DC, child)) continue;
    try {
      PaintChild(DC, child, [&] { windowed->PaintHandler(DC); });
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

TControl* TWinControl::ControlAtPos(TPoint Point, bool AllowDisabled) const {
  // Point and the child bounds share this control's coordinates; a child at Left 10 with Width 20
  // is hit from 10 to 29.
  auto hits = [&](const TControl* c) {
    return c->Visible() && (AllowDisabled || c->Enabled()) && Point.X >= c->Left() && Point.Y >= c->Top() &&
           Point.X < c->Left() + c->Width() && Point.Y < c->Top() + c->Height();
  };
  // Goes from the top of the stack down, windowed children before graphic ones, the reverse of the
  // painting order, so the hit is the control seen there. Only direct children are searched.
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
    if (dynamic_cast<TWinControl*>(*it) != nullptr && hits(*it)) return *it;
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
    if (dynamic_cast<TWinControl*>(*it) == nullptr && hits(*it)) return *it;
  return nullptr;
}

bool TWinControl::Focused() const {
  const TForm* form = GetParentForm(this);
  return form != nullptr && form->ActiveControl() == this;
}

bool TWinControl::CanFocus() const {
  // One hidden or disabled ancestor is enough to refuse the focus, as for a control on a notebook
  // page that is not shown.
  for (const TControl* c = this; c != nullptr; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return GetParentForm(this) != nullptr;
}

void TWinControl::SetFocus() {
  TForm* form = GetParentForm(this);
  if (form == nullptr) return;
  // The form has the real window, so it takes the system focus; any other control just becomes the
  // form's active control.
  if (form == this) {
    if (form->HandleAllocated()) ::SetFocus(form->Handle());
    return;
  }
  form->SetActiveControl(this);
}

int TWinControl::TabOrder() const {
  const TWinControl* parent = Parent();
  if (parent == nullptr) return -1;
  auto it = std::find(parent->FTabList.begin(), parent->FTabList.end(), this);
  return it == parent->FTabList.end() ? -1 : static_cast<int>(it - parent->FTabList.begin());
}

void TWinControl::SetTabOrder(int Value) {
  // During loading the siblings may not exist yet, and the clamp below would cut the value to a
  // list still too short. It is parked until Loaded.
  if (ComponentState() & csLoading) {
    FPendingTabOrder = Value;
    return;
  }
  TWinControl* parent = Parent();
  if (parent == nullptr) return;
  auto& list = parent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the removal, so a large value means last: in A, B, C, moving A to 5 leaves two
  // entries, gives index 2 and yields B, C, A.
  const int index = std::clamp(Value, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void TWinControl::Loaded() {
  // The base call comes first: while csLoading is still set, SetTabOrder would merely park the
  // value again and the reset below would lose it.
  TControl::Loaded();
  if (FPendingTabOrder >= 0) SetTabOrder(FPendingTabOrder);
  FPendingTabOrder = -1;
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
  // A parent comes before its own children. Hidden and disabled controls are listed too;
  // FindNextControl passes over them.
  for (TWinControl* child : FTabList) {
    List.push_back(child);
    child->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* Current, bool GoForward, bool CheckTabStop) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int count = static_cast<int>(list.size());
  auto it = std::find(list.begin(), list.end(), Current);
  // When Current is not in the list, the start lies just outside it, so the first step lands on
  // the first entry going forward and on the last going back.
  int start = it == list.end() ? (GoForward ? -1 : count) : static_cast<int>(it - list.begin());
  for (int step = 1; step <= count; ++step) {
    // C++ keeps the sign in a remainder, hence the second modulo: going back from 0 among three
    // gives -1, then 2.
    const int index = ((GoForward ? start + step : start - step) % count + count) % count;
    TWinControl* candidate = list[static_cast<size_t>(index)];
    // The last step comes round to Current itself, so null means that no other control qualifies.
    if (candidate == Current) continue;
    if (candidate->CanFocus() && (!CheckTabStop || candidate->TabStop())) return candidate;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* Current, bool GoForward, bool CheckTabStop) {
  if (TWinControl* next = FindNextControl(Current, GoForward, CheckTabStop)) next->SetFocus();
}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // Handlers get a local copy by reference: a changed key is seen by the rest of the KeyDown
      // chain but is not written back to the message.
      uint16_t key = static_cast<uint16_t>(Message.WParam);
      KeyDown(key, KeyboardShiftState());
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      uint16_t key = static_cast<uint16_t>(Message.WParam);
      KeyUp(key, KeyboardShiftState());
      break;
    }
    case WM_CHAR: {
      char key = static_cast<char>(Message.WParam);
      KeyPress(key);
      break;
    }
    case WM_SETFOCUS: DoEnter(); break;
    case WM_KILLFOCUS: DoExit(); break;
    default: TControl::WndProc(Message); break;
  }
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (FOnKeyDown) FOnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (FOnKeyUp) FOnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (FOnKeyPress) FOnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
  // A control that paints a focus mark, as the notebook's tabs do, must be redrawn when the focus
  // comes; DoExit does the same when it leaves.
  Invalidate();
  if (FOnEnter) FOnEnter(this);
}

void TWinControl::DoExit() {
  Invalidate();
  if (FOnExit) FOnExit(this);
}

bool TWinControl::WantsKey(uint16_t) const { return false; }

void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  // Tells direct children only; the news goes deeper when a child's own colour changes in turn and
  // its ColorChanged runs.
  for (TControl* child : FControls) child->ParentColorChanged();
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  for (TControl* child : FControls) child->ParentFontChanged();
}

void TWinControl::DescribeProperties(TPropertyList& L) {
  TControl::DescribeProperties(L);
  L.AddInteger("TabOrder", [this] { return TabOrder(); }, [this](int64_t v) { SetTabOrder(static_cast<int>(v)); },
               -1, 0, 32767)
      .Stored = [this] { return TabOrder() >= 0; };
  L.AddBoolean("TabStop", [this] { return FTabStop; }, [this](bool v) { SetTabStop(v); }, false);
}

std::vector<TComponent*> TWinControl::LayoutChildren(TComponent& Root) {
  std::vector<TComponent*> children;
  for (TControl* child : FControls)
    if (child->Owner() == &Root) children.push_back(child);
  return children;
}

void TWinControl::InsertLayoutChild(TComponent& Child) {
  // A component that is not a control has no place on screen and is passed over.
  if (auto* control = dynamic_cast<TControl*>(&Child)) control->SetParent(this);
}
