/*
 * Draws a caption in the label's font and, with AutoSize on, measures the same text to set the
 * bounds. Paint and AdjustSize share DrawTextFlags, so measuring and drawing wrap alike. Changes
 * of text, font, word wrap or AutoSize lead to AdjustSize, which does nothing while the component
 * is loading; Loaded makes up for that at the end.
 */
#include "platform/controls/Label.h"

#include "platform/controls/DrawingTools.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Text.h"

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(ControlStyle() | csSetCaption);
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
  SetControlStyle(ControlStyle() | csOpaque);
}

void TLabel::Loaded() {
  // The base call goes first because AdjustSize returns early while csLoading is still set.
  TGraphicControl::Loaded();
  AdjustSize();
}

void TLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TLabel::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  AdjustSize();
  Invalidate();
}

void TLabel::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  if (Value) {
    SetControlStyle(ControlStyle() & ~csOpaque);
  } else {
    SetControlStyle(ControlStyle() | csOpaque);
  }
  Invalidate();
}

void TLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  AdjustSize();
}

unsigned TLabel::DrawTextFlags() const {
  unsigned flags = DT_EXPANDTABS;
  if (FWordWrap) flags |= DT_WORDBREAK;
  switch (FAlignment) {
    case taLeftJustify: flags |= DT_LEFT; break;
    case taRightJustify: flags |= DT_RIGHT; break;
    case taCenter: flags |= DT_CENTER; break;
  }
  return flags;
}

void TLabel::Paint() {
  HDC dc = Canvas().Handle();
  RECT r{0, 0, Width(), Height()};
  if (!FTransparent) FillSolid(dc, r, Color());
  TFont font;
  // The grey of a disabled label goes into a local copy, so the label's own font keeps its colour.
  font.Assign(&Font());
  if (!Enabled()) font.SetColor(clGrayText);
  DrawTextIn(dc, font, Caption(), r, DrawTextFlags());
}

void TLabel::AdjustSize() {
  if (!FAutoSize || (ComponentState() & csLoading)) return;
  HDC dc = CreateDisplayDC();
  if (dc == nullptr) return;
  // Unwrapped text gets a width of 32767, so the present width doesn't limit it; wrapped text
  // keeps the label's width and only the height follows.
  RECT r{0, 0, FWordWrap ? Width() : 32767, 0};
  TFont font;
  font.Assign(&Font());
  // DT_CALCRECT has the text's extent written into r instead of drawing it. An empty caption is
  // measured as one space, which keeps the height of a line.
  DrawTextIn(dc, font, Caption().empty() ? std::string(" ") : Caption(), r, DrawTextFlags() | DT_CALCRECT);
  DeleteDC(dc);
  SetBounds(Left(), Top(), FWordWrap ? Width() : r.right, r.bottom);
}

void TLabel::TextChanged() {
  AdjustSize();
  TGraphicControl::TextChanged();
}

void TLabel::FontChanged() {
  AdjustSize();
  TGraphicControl::FontChanged();
}

namespace {
const TIdentTable AlignmentIdents = {
    {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}};
}

void TLabel::DescribeProperties(TPropertyList& L) {
  TGraphicControl::DescribeProperties(L);
  L.AddBoolean("ParentColor", [this] { return ParentColor(); }, [this](bool v) { SetParentColor(v); }, true);
  L.AddEnum("Alignment", AlignmentIdents, [this] { return FAlignment; },
            [this](int v) { SetAlignment(static_cast<TAlignment>(v)); }, taLeftJustify);
  L.AddBoolean("AutoSize", [this] { return FAutoSize; }, [this](bool v) { SetAutoSize(v); }, false);
  L.AddBoolean("WordWrap", [this] { return FWordWrap; }, [this](bool v) { SetWordWrap(v); }, false);
  L.AddBoolean("Transparent", [this] { return FTransparent; }, [this](bool v) { SetTransparent(v); }, false);
}
