/*
 * Shows rows of text from FTopIndex on, with at most one selected; FItemIndex is -1 when none is.
 * Keys go through SelectRow, which calls Click only if the selection moved, while a mouse press on
 * a row sets the index and calls Click itself. Painting, paging and hit testing take their row
 * count from VisibleRows and must keep doing so, or clicks would land on other rows than those
 * drawn.
 */
#include "platform/controls/ListBox.h"

#include <algorithm>

#include "platform/controls/DrawingTools.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Text.h"
#include "platform/user/WindowSystem.h"

namespace {
constexpr int BorderWidth = 2;
constexpr int ScrollBarWidth = 16;
}  // namespace

TListBox::TListBox(TComponent* AOwner) : TCustomControl(AOwner) {
  // csClickEvents is cleared since this class calls Click itself, from SelectRow and MouseDown.
  SetControlStyle((ControlStyle() | csCaptureMouse | csDoubleClicks) & ~csClickEvents);
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 97);
}

void TListBox::SetItems(std::vector<std::string> Items) {
  FItems = std::move(Items);
  // Both indices refer to the old items, so they start afresh. No Click is called for the lost
  // selection.
  FItemIndex = -1;
  FTopIndex = 0;
  Invalidate();
}

void TListBox::SetItemIndex(int Value) {
  // For an empty list the upper bound is -1 as well, so whatever is asked for becomes "none".
  Value = std::clamp(Value, -1, static_cast<int>(FItems.size()) - 1);
  if (Value == FItemIndex) return;
  FItemIndex = Value;
  ScrollIntoView();
  Invalidate();
}

int TListBox::ItemHeight() {
  HDC dc = CreateDisplayDC();
  const SIZE size = MeasureText(dc, Font(), "Ag");
  DeleteDC(dc);
  return size.cy + 2;
}

// Counts whole rows only: a height of 97 with rows of 15 gives (97 - 4) / 15 = 6. The minimum of 1
// keeps paging moving in a very low box.
int TListBox::VisibleRows() { return std::max((Height() - 2 * BorderWidth) / ItemHeight(), 1); }

void TListBox::ScrollIntoView() {
  if (FItemIndex < 0) return;
  const int rows = VisibleRows();
  if (FItemIndex < FTopIndex) FTopIndex = FItemIndex;
  // Scrolls just far enough. With 6 rows and FTopIndex 0, selecting row 9 makes FTopIndex 4, so
  // rows 4 to 9 show.
  if (FItemIndex >= FTopIndex + rows) FTopIndex = FItemIndex - rows + 1;
}

void TListBox::SelectRow(int Index) {
  if (FItems.empty()) return;
  const int before = FItemIndex;
  SetItemIndex(std::clamp(Index, 0, static_cast<int>(FItems.size()) - 1));
  if (FItemIndex != before) Click();
}

void TListBox::Paint() {
  HDC dc = Canvas().Handle();
  RECT r{0, 0, Width(), Height()};
  DrawSunkenField(dc, r);
  FillSolid(dc, r, Color());
  const int rows = VisibleRows();
  const bool scrolls = static_cast<int>(FItems.size()) > rows;
  RECT list = r;
  if (scrolls) list.right -= ScrollBarWidth;
  TSavedDC state(dc);
  // The clip matters in a box lower than one row, where VisibleRows still answers 1 and the row
  // would run past the field.
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  const int height = ItemHeight();
  for (int row = 0; row < rows && FTopIndex + row < static_cast<int>(FItems.size()); ++row) {
    const int index = FTopIndex + row;
    RECT line{list.left, list.top + row * height, list.right, list.top + (row + 1) * height};
    TFont font;
    font.Assign(&Font());
    if (index == FItemIndex) {
      FillSolid(dc, line, clHighlight);
      font.SetColor(clHighlightText);
    }
    RECT text{line.left + 2, line.top, line.right, line.bottom};
    DrawTextIn(dc, font, FItems[static_cast<size_t>(index)], text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (index == FItemIndex && Focused()) {
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, RGB(255, 255, 255));
      DrawFocusRect(dc, &line);
    }
  }
  if (!scrolls) return;
  // A plain scroll bar: the track with a thumb; the top and bottom halves page.
  RECT bar{list.right, r.top, r.right, r.bottom};
  FillSolid(dc, bar, clScrollBar);
  const int count = static_cast<int>(FItems.size());
  const int track = bar.bottom - bar.top;
  // The thumb's share of the track is that of the visible rows, but at least 8 pixels. A track of
  // 93 with 6 of 12 rows gives 46.
  const int thumbHeight = std::max(track * rows / count, 8);
  // At the last position, FTopIndex = count - rows, the thumb ends at the bottom of the track: 47
  // + 46 = 93 in that example.
  const int thumbTop = bar.top + (track - thumbHeight) * FTopIndex / std::max(count - rows, 1);
  RECT thumb{bar.left, thumbTop, bar.right, thumbTop + thumbHeight};
  DrawButtonFace(dc, thumb, false);
}

bool TListBox::WantsKey(uint16_t Key) const {
  return Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_HOME ||
         Key == VK_END || Key == VK_RETURN;
}

void TListBox::KeyDown(uint16_t& Key, TShiftState Shift) {
  // Key is passed by reference, so the switch below acts on whatever value the base call leaves in
  // it.
  TCustomControl::KeyDown(Key, Shift);
  const int rows = VisibleRows();
  switch (Key) {
    // Targets may lie outside the list, as SelectRow clamps them: Page Down from row 9 of 12 with
    // 6 rows asks for 15 and gets 11.
    case VK_UP: SelectRow(FItemIndex < 0 ? 0 : FItemIndex - 1); break;
    case VK_DOWN: SelectRow(FItemIndex + 1); break;
    case VK_PRIOR: SelectRow(FItemIndex - rows); break;
    case VK_NEXT: SelectRow(FItemIndex + rows); break;
    case VK_HOME: SelectRow(0); break;
    case VK_END: SelectRow(static_cast<int>(FItems.size()) - 1); break;
    case VK_RETURN:
      if (FItemIndex >= 0) DblClick();
      break;
    default: break;
  }
}

void TListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const int rows = VisibleRows();
  const int count = static_cast<int>(FItems.size());
  if (count > rows && X >= Width() - BorderWidth - ScrollBarWidth) {
    const int page = Y < Height() / 2 ? -rows : rows;
    // Paging moves only the view, so the selected row may scroll out of sight. count > rows holds
    // here, which keeps the upper bound of the clamp above 0.
    FTopIndex = std::clamp(FTopIndex + page, 0, count - rows);
    Invalidate();
    return;
  }
  const int row = (Y - BorderWidth) / ItemHeight();
  // Presses below the last item change nothing, and one flagged ssDouble stops here, so it doesn't
  // call Click again.
  if (row < 0 || row >= rows || FTopIndex + row >= count || (Shift & ssDouble)) return;
  // A click on a line is a click even where that line was already selected
  // (the first one is, once the box takes the focus).
  SetItemIndex(FTopIndex + row);
  Click();
}

void TListBox::DoEnter() {
  // Gives the keyboard a row to start from when the box is entered; no Click is called for it.
  if (FItemIndex < 0 && !FItems.empty()) FItemIndex = 0;
  TCustomControl::DoEnter();
}

void TListBox::DoExit() { TCustomControl::DoExit(); }

void TListBox::DescribeProperties(TPropertyList& L) {
  TCustomControl::DescribeProperties(L);
  // Comes after the base call, which has to fill the list before an entry can be taken out.
  L.Remove("Caption");
  // Loading goes through SetItems, so it also clears the selection and scrolls to the top.
  L.AddStrings("Items.Strings", [this] { return FItems; },
               [this](const std::vector<std::string>& v) { SetItems(v); });
  L.AddBoolean("TabStop", [this] { return TabStop(); }, [this](bool v) { SetTabStop(v); }, true);
}
