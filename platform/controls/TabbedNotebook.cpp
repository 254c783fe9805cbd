/*
 * Keeps a stack of page controls of which at most one is visible, and draws the row of tabs that
 * chooses it. SetPages makes and destroys pages to match a list of captions, while clicks, arrow
 * keys and properties go through SetPageIndex. Both end in PlacePages, which derives bounds and
 * visibility from FPageIndex, so that index is the one state to keep right: -1 without pages,
 * otherwise a valid position. Painting and hit testing share TabRect, so the tabs drawn and the
 * tabs clicked follow the same layout.
 */
#include "platform/controls/TabbedNotebook.h"

#include <algorithm>

#include "platform/controls/DrawingTools.h"
#include "platform/controls/Form.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Text.h"
#include "platform/user/WindowSystem.h"

namespace {
constexpr int TabRaise = 2;     // how far the selected tab stands above the others
constexpr int TabPadding = 8;
}  // namespace

TTabPage::TTabPage(TComponent* AOwner) : TWinControl(AOwner) {
  SetParentColor(true);
  SetControlStyle(ControlStyle() | csAcceptsControls);
}

void TTabPage::DescribeProperties(TPropertyList& L) {
  // The base description is not called, so Caption is the one property listed: a page's bounds and
  // visibility belong to PlacePages.
  L.AddString("Caption", [this] { return Caption(); }, [this](const std::string& v) { SetCaption(v); });
}

TTabbedNotebook::TTabbedNotebook(TComponent* AOwner)
    : TCustomControl(AOwner), FTabFont(std::make_unique<TFont>()) {
  SetColor(clBtnFace);
  SetTabStop(true);
  FTabFont->SetColor(clBtnText);
  FTabFont->SetOnChange([this](TObject*) { Invalidate(); });
  SetBounds(0, 0, 300, 250);
  // Runs last because it needs the bounds set above; adding the first page also moves FPageIndex
  // from -1 to 0.
  SetPages({"Default"});
}

std::vector<std::string> TTabbedNotebook::Pages() const {
  std::vector<std::string> captions;
  for (const TTabPage* page : FPages) captions.push_back(page->Caption());
  return captions;
}

void TTabbedNotebook::SetPages(const std::vector<std::string>& Captions) {
  // Pages are matched by position, not by caption, so surplus ones go from the end, together with
  // the controls they hold. The pointer leaves FPages before the delete, so the list never holds a
  // destroyed page.
  while (FPages.size() > Captions.size()) {
    TTabPage* page = FPages.back();
    FPages.pop_back();
    delete page;
  }
  while (FPages.size() < Captions.size()) {
    auto* page = new TTabPage(this);
    // Hidden before it gets a parent, so a new page does not show at its default place; PlacePages
    // reveals it if it is the current one.
    page->SetVisible(false);
    page->SetParent(this);
    FPages.push_back(page);
  }
  for (size_t i = 0; i < Captions.size(); ++i) FPages[i]->SetCaption(Captions[i]);
  // An index past the new end falls back to the first page: with page 2 shown, cutting three pages
  // to two gives -1 and then 0. An empty list leaves -1. OnChange is not called for this move.
  if (FPageIndex >= PageCount()) FPageIndex = -1;
  if (FPageIndex < 0 && !FPages.empty()) FPageIndex = 0;
  PlacePages();
  Invalidate();
}

void TTabbedNotebook::PlacePages() {
  for (int i = 0; i < PageCount(); ++i) {
    TTabPage* page = FPages[static_cast<size_t>(i)];
    // Leaves a 5-pixel margin at the left, right and bottom: a 300 by 250 notebook gives pages of
    // 290 by 219. The clamp keeps sizes from going negative in a very small notebook.
    page->SetBounds(PageLeft, PageTop, std::max(Width() - 2 * PageLeft, 0),
                    std::max(Height() - PageTop - PageLeft, 0));
    page->SetVisible(i == FPageIndex);
  }
}

void TTabbedNotebook::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  PlacePages();
}

void TTabbedNotebook::SetPageIndex(int Value) {
  // Values out of range are ignored, not clamped, so -1 cannot be set from outside while pages
  // exist.
  if (Value == FPageIndex || Value < 0 || Value >= PageCount()) return;
  TForm* form = GetParentForm(this);
  // Asked while FPageIndex still names the old page. If the focused control sits on it, the focus
  // moves to the notebook below, since a control on a hidden page cannot hold it.
  const bool focusOnOldPage = form != nullptr && FPageIndex >= 0 && form->ActiveControl() != nullptr &&
                              FPages[static_cast<size_t>(FPageIndex)]->ContainsControl(form->ActiveControl());
  FPageIndex = Value;
  PlacePages();
  if (focusOnOldPage && CanFocus()) SetFocus();
  Invalidate();
  // Called last, so a handler already sees the new index and the new page in place.
  if (FOnChange) FOnChange(this);
}

std::string TTabbedNotebook::ActivePage() const {
  return FPageIndex >= 0 ? FPages[static_cast<size_t>(FPageIndex)]->Caption() : std::string();
}

void TTabbedNotebook::SetActivePage(const std::string& Caption) {
  for (int i = 0; i < PageCount(); ++i)
    if (FPages[static_cast<size_t>(i)]->Caption() == Caption) SetPageIndex(i);
}

TRect TTabbedNotebook::TabRect(int Index) {
  // Measures on a display DC of its own, so the layout can be asked for outside painting, as TabAt
  // does on a click.
  HDC dc = CreateDisplayDC();
  int left = 2;
  TRect result;
  for (int i = 0; i < PageCount(); ++i) {
    const SIZE text = MeasureText(dc, *FTabFont, FPages[static_cast<size_t>(i)]->Caption());
    // Tabs follow one another from x = 2, each as wide as its caption plus 16. Captions of 40 and
    // 30 pixels give 2 to 58 and 58 to 104.
    const int width = text.cx + 2 * TabPadding;
    if (i == Index) result = TRect{left, TabRaise, left + width, PageTop - 4};
    left += width;
  }
  DeleteDC(dc);
  // The selected tab grows by 2 pixels to each side and up to y = 0, so it overlaps its
  // neighbours.
  if (Index == FPageIndex) {
    result.Left -= 2;
    result.Right += 2;
    result.Top -= TabRaise;
  }
  return result;
}

int TTabbedNotebook::TabAt(int X, int Y) {
  for (int i = 0; i < PageCount(); ++i) {
    const TRect r = TabRect(i);
    // Right and bottom are exclusive, so two unselected tabs that meet at x = 58 do not both claim
    // that pixel.
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return i;
  }
  return -1;
}

void TTabbedNotebook::Paint() {
  HDC dc = Canvas().Handle();
  const RECT all{0, 0, Width(), Height()};
  FillSolid(dc, all, Color());
  // The raised frame of the page area, with the selected tab open into it.
  const int frameTop = PageTop - 4;
  RECT frame{0, frameTop, Width(), Height()};
  Frame3D(dc, frame, clWhite, clBlack);
  Frame3D(dc, frame, clBtnFace, clGray);
  for (int i = 0; i < PageCount(); ++i) {
    const TRect tab = TabRect(i);
    const bool selected = i == FPageIndex;
    // The selected tab reaches two rows further down, over the frame's top edge at y = 22 and 23,
    // which makes it look open into the page.
    const int bottom = selected ? frameTop + 2 : frameTop;
    FillSolid(dc, RECT{tab.Left, tab.Top, tab.Right, bottom}, Color());
    FillSolid(dc, RECT{tab.Left, tab.Top + 2, tab.Left + 1, bottom}, clWhite);
    FillSolid(dc, RECT{tab.Left + 1, tab.Top + 1, tab.Left + 2, tab.Top + 2}, clWhite);
    FillSolid(dc, RECT{tab.Left + 2, tab.Top, tab.Right - 2, tab.Top + 1}, clWhite);
    FillSolid(dc, RECT{tab.Right - 2, tab.Top + 1, tab.Right - 1, tab.Top + 2}, clBlack);
    FillSolid(dc, RECT{tab.Right - 1, tab.Top + 2, tab.Right, bottom}, clBlack);
    FillSolid(dc, RECT{tab.Right - 2, tab.Top + 2, tab.Right - 1, bottom}, clGray);
    // The text box ends at frameTop for selected tabs too, so the extra two rows do not pull the
    // caption down.
    RECT text{tab.Left, tab.Top, tab.Right, frameTop};
    DrawTextIn(dc, *FTabFont, FPages[static_cast<size_t>(i)]->Caption(), text,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (selected && Focused()) {
      const SIZE size = MeasureText(dc, *FTabFont, FPages[static_cast<size_t>(i)]->Caption());
      const int cx = (text.left + text.right) / 2;
      const int cy = (text.top + text.bottom) / 2;
      // Rounding the right and bottom halves up keeps odd sizes whole: a caption 31 wide gets 17
      // pixels left of the centre and 18 right, which is 31 plus 2 on each side.
      RECT focus{cx - size.cx / 2 - 2, cy - size.cy / 2, cx + (size.cx + 1) / 2 + 2, cy + (size.cy + 1) / 2};
      // DrawFocusRect combines its pattern with the pixels below and depends on the DC's text and
      // background colours, so both are set first.
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, RGB(255, 255, 255));
      DrawFocusRect(dc, &focus);
    }
  }
}

void TTabbedNotebook::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const int tab = TabAt(X, Y);
  if (tab >= 0) SetPageIndex(tab);
}

// Claims the arrows from the form's navigation, so that they reach KeyDown and turn pages.
bool TTabbedNotebook::WantsKey(uint16_t Key) const { return Key == VK_LEFT || Key == VK_RIGHT; }

void TTabbedNotebook::KeyDown(uint16_t& Key, TShiftState Shift) {
  // OnKeyDown runs in the base call and gets Key by reference, so a handler can set it to 0 to
  // stop the page switch.
  TCustomControl::KeyDown(Key, Shift);
  if (PageCount() == 0) return;
  // Adding PageCount before the modulo keeps the value from going negative: with three pages, left
  // from 0 gives 2. The check for no pages above prevents a division by zero.
  if (Key == VK_LEFT) SetPageIndex((FPageIndex + PageCount() - 1) % PageCount());
  if (Key == VK_RIGHT) SetPageIndex((FPageIndex + 1) % PageCount());
}

void TTabbedNotebook::DescribeProperties(TPropertyList& L) {
  TCustomControl::DescribeProperties(L);
  L.Remove("Caption");
  // Pages must be set before PageIndex, because SetPageIndex ignores an index that has no page
  // yet.
  L.AddStrings("Pages", [this] { return Pages(); }, [this](const std::vector<std::string>& v) { SetPages(v); });
  L.AddInteger("PageIndex", [this] { return FPageIndex; }, [this](int64_t v) { SetPageIndex(static_cast<int>(v)); },
               0, -1, 32767);
  L.AddColor("TabFont.Color", [this] { return FTabFont->Color(); }, [this](int32_t v) { FTabFont->SetColor(v); },
             clBtnText);
  L.AddInteger("TabFont.Height", [this] { return FTabFont->Height(); },
               [this](int64_t v) { FTabFont->SetHeight(static_cast<int>(v)); }, -11, -1000, 1000);
  L.AddString("TabFont.Name", [this] { return FTabFont->Name(); },
              [this](const std::string& v) { FTabFont->SetName(v); })
      .Stored = [this] { return FTabFont->Name() != "MS Sans Serif"; };
  L.AddSet("TabFont.Style", {{"fsBold", 0}, {"fsItalic", 1}, {"fsUnderline", 2}, {"fsStrikeOut", 3}},
           [this] { return FontStyleBits(*FTabFont); }, [this](unsigned v) { SetFontStyleBits(*FTabFont, v); }, 0);
  L.AddBoolean("TabStop", [this] { return TabStop(); }, [this](bool v) { SetTabStop(v); }, true);
  L.AddEvent("OnChange", [this](const TNotifyEvent& e) { FOnChange = e; });
}

std::vector<TComponent*> TTabbedNotebook::LayoutChildren(TComponent&) {
  // Pages are owned by the notebook, not by the layout's root, so the base version's owner test
  // would leave them out.
  return std::vector<TComponent*>(FPages.begin(), FPages.end());
}

TComponent* TTabbedNotebook::BuiltInLayoutChild(const std::string& ClassName, int Index) {
  // Hands out a page that SetPages has already made, so a layout can fill it instead of creating
  // another; null means there is no such page.
  if (ClassName != "TTabPage" || Index < 0 || Index >= PageCount()) return nullptr;
  return FPages[static_cast<size_t>(Index)];
}
