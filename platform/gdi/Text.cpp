/*
 * Lays out, measures and paints text on a device context. Bytes are decoded to code points, Layout
 * gives each an advance, and TTextPainter draws the resulting run pixel by pixel through the clip.
 * ExtTextOut handles one run with alignment and optional caller spacing, while DrawText first
 * strips mnemonics and breaks the text into lines. Measuring uses the same Layout as drawing, so
 * both agree on widths. Backgrounds are filled before the glyphs, since blended edges read the
 * pixels beneath them.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/PixelRows.h"
#include "platform/gdi/SpanPainter.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/TextDecoding.h"

namespace {

// One line of text laid out: its characters and where each one starts.
struct TTextRun {
  std::u32string Codes;
  std::vector<int32_t> Advances;
  int32_t Width = 0;
  int32_t Underlined = -1;  // a mnemonic's position, or -1
};

// Dx takes precedence over tab expansion and glyph advances, and must hold an entry for each code
// point.
TTextRun Layout(TFontObject& Font, std::u32string Codes, const int* Dx = nullptr, bool ExpandTabs = false) {
  TTextRun Run;
  // At least 1, as the tab step below divides by it. With a stop of 48, a tab at width 50 advances
  // 46 to reach 96, and one exactly at 48 advances a full 48.
  const int32_t TabStop = std::max(Font.Metrics().AverageWidth * 8, 1);
  for (size_t I = 0; I < Codes.size(); ++I) {
    int32_t Advance;
    if (Dx != nullptr)
      Advance = Dx[I];
    else if (ExpandTabs && Codes[I] == U'\t')
      Advance = TabStop - Run.Width % TabStop;
    else
      Advance = Font.Glyph(Codes[I]).Advance;
    Run.Advances.push_back(Advance);
    Run.Width += Advance;
  }
  Run.Codes = std::move(Codes);
  return Run;
}

class TTextPainter {
 public:
  // ClipRect is in logical coordinates and narrows the context's clip. Without a target the clip
  // stays empty, so CanPaint is false.
  TTextPainter(TDeviceContext& DC, const RECT* ClipRect) : FDC(DC), FTarget(DC.Target()) {
    if (FTarget == nullptr) return;
    FClip = DC.TargetClip();
    if (ClipRect != nullptr) {
      const RECT Limit = TargetRect(*ClipRect);
      std::vector<RECT> Kept;
      for (const RECT& Piece : FClip) {
        const RECT Common = IntersectRects(Piece, Limit);
        // Empty pieces are dropped so that an empty FClip means nothing can be painted.
        if (!IsEmptyRect(Common)) Kept.push_back(Common);
      }
      FClip = std::move(Kept);
    }
    const COLORREF Text = ResolveDCColor(DC, DC.FState.TextColor);
    FTextPixel = PixelOfColor(*FTarget, Text);
    // A COLORREF keeps red in its low byte, while true-colour pixels are blended here with red in
    // bits 16 to 23. RGB(255, 128, 0) is 0x0080FF and becomes 0xFF8000.
    FTextStored = ((Text & 0xFF) << 16) | (Text & 0xFF00) | ((Text >> 16) & 0xFF);
    FBackPixel = PixelOfColor(*FTarget, ResolveDCColor(DC, DC.FState.BkColor));
  }

  bool CanPaint() const { return FTarget != nullptr && !FClip.empty(); }

  // Both corners are mapped and then put in order, because the mapping may flip an axis.
  RECT TargetRect(const RECT& Logical) const {
    const POINT A = FDC.ToTarget(FDC.ToDevice(Logical.left, Logical.top));
    const POINT B = FDC.ToTarget(FDC.ToDevice(Logical.right, Logical.bottom));
    return NormalizedRect(MakeRect(A.x, A.y, B.x, B.y));
  }

  void FillBack(const RECT& Target) {
    for (const RECT& Piece : FClip) {
      const RECT Common = IntersectRects(Piece, Target);
      for (int Y = Common.top; Y < Common.bottom; ++Y)
        for (int X = Common.left; X < Common.right; ++X) WritePixel(*FTarget, X, Y, FBackPixel);
    }
  }

  // Run drawn from target point (Left, Baseline).
  void Draw(TFontObject& Font, const TTextRun& Run, int Left, int Baseline) {
    const TFaceMetrics& Metrics = Font.Metrics();
    int PenX = Left;
    for (size_t I = 0; I < Run.Codes.size(); ++I) {
      const TGlyphBitmap& Glyph = Font.Glyph(Run.Codes[I]);
      const int GlyphLeft = PenX + Glyph.Left;
      // Glyph.Top counts rows upward from the baseline: with Baseline 20 and Top 12 the first row
      // lands on 8.
      const int GlyphTop = Baseline - Glyph.Top;
      for (int Y = 0; Y < Glyph.Height; ++Y)
        for (int X = 0; X < Glyph.Width; ++X)
          Blend(GlyphLeft + X, GlyphTop + Y, Glyph.Coverage[static_cast<size_t>(Y * Glyph.Width + X)]);
      // The mnemonic line spans the character's advance rather than its bitmap, one pixel below
      // the baseline.
      if (static_cast<int32_t>(I) == Run.Underlined) Stripe(PenX, PenX + Run.Advances[I], Baseline + 1, 1);
      PenX += Run.Advances[I];
    }
    // Line thickness grows with the font: a height of 16 gives 1 pixel, 26 gives 2. PenX now
    // stands at the end of the run, so the stripes also cover spaces and caller spacing.
    const int Thickness = std::max(1, (Metrics.Ascent + Metrics.Descent) / 12);
    if (Font.FLog.lfUnderline) Stripe(Left, PenX, Baseline + 1, Thickness);
    if (Font.FLog.lfStrikeOut) Stripe(Left, PenX, Baseline - (Metrics.Ascent - Metrics.InternalLeading) / 3, Thickness);
  }

 private:
  bool Visible(int X, int Y) const {
    for (const RECT& Piece : FClip)
      if (X >= Piece.left && X < Piece.right && Y >= Piece.top && Y < Piece.bottom) return true;
    return false;
  }

  void Stripe(int From, int To, int Top, int Thickness) {
    for (int Y = Top; Y < Top + Thickness; ++Y)
      for (int X = From; X < To; ++X) Blend(X, Y, 255);
  }

  // Coverage blends on true colour; palettised targets take the text
  // colour from half coverage on.
  void Blend(int X, int Y, uint8_t Coverage) {
    // Glyphs and stripes both come through here, so this test is what keeps them inside the clip.
    if (Coverage == 0 || !Visible(X, Y)) return;
    if (FTarget->IsPalettised()) {
      if (Coverage >= 128) WritePixel(*FTarget, X, Y, FTextPixel);
      return;
    }
    // Full coverage would mix to the text colour anyway, so the pixel beneath need not be read.
    if (Coverage == 255) {
      WritePixel(*FTarget, X, Y, FTextStored);
      return;
    }
    const uint32_t Under = ReadPixel(*FTarget, X, Y);
    uint32_t Mixed = 0;
    for (int Shift = 0; Shift < 24; Shift += 8) {
      const uint32_t Top = (FTextStored >> Shift) & 0xFF;
      const uint32_t Bottom = (Under >> Shift) & 0xFF;
      // Adding 127 rounds to the nearest value. A channel of 200 over 100 at coverage 66 sums to
      // 32100 and gives 126, where plain division would give 125.
      Mixed |= ((Top * Coverage + Bottom * (255u - Coverage) + 127) / 255) << Shift;
    }
    WritePixel(*FTarget, X, Y, Mixed);
  }

  TDeviceContext& FDC;
  TBitmapObject* FTarget;
  std::vector<RECT> FClip;
  uint32_t FTextPixel = 0;
  uint32_t FTextStored = 0;
  uint32_t FBackPixel = 0;
};

// The pointer is borrowed: the context's state or the stock font's static keeps the object alive.
TFontObject* FontOf(TDeviceContext& DC) { return DC.FState.Font ? DC.FState.Font.get() : StockFont(SYSTEM_FONT).get(); }

// A negative Count means the text ends at its NUL; null text has length 0 whatever Count says.
size_t LengthOf(const char* Text, int Count) {
  if (Text == nullptr) return 0;
  return Count < 0 ? std::strlen(Text) : static_cast<size_t>(Count);
}

// Removes mnemonic markers: "&x" underlines x, "&&" is one "&".
std::u32string StripPrefixes(const std::u32string& Codes, int32_t& Underlined) {
  std::u32string Result;
  Underlined = -1;
  for (size_t I = 0; I < Codes.size(); ++I) {
    // An ampersand at the very end has nothing to mark and is kept. The position refers to the
    // stripped text, so "Save &As" gives 5, and a later marker replaces an earlier one.
    if (Codes[I] == U'&' && I + 1 < Codes.size()) {
      ++I;
      if (Codes[I] != U'&') Underlined = static_cast<int32_t>(Result.size());
    }
    Result.push_back(Codes[I]);
  }
  return Result;
}

std::vector<std::u32string> SplitLines(const std::u32string& Codes) {
  // Starting with one line means empty text still yields an empty line. CR LF counts as one break,
  // so "a\r\nb\n" gives "a", "b" and an empty last line.
  std::vector<std::u32string> Lines(1);
  for (size_t I = 0; I < Codes.size(); ++I) {
    if (Codes[I] == U'\r' || Codes[I] == U'\n') {
      if (Codes[I] == U'\r' && I + 1 < Codes.size() && Codes[I + 1] == U'\n') ++I;
      Lines.emplace_back();
      continue;
    }
    Lines.back().push_back(Codes[I]);
  }
  return Lines;
}

// Greedy breaking at spaces; a word wider than the line stays whole.
std::vector<std::u32string> WrapLine(TFontObject& Font, const std::u32string& Line, int32_t Width, bool Tabs) {
  std::vector<std::u32string> Result;
  std::u32string Current;
  size_t At = 0;
  while (At < Line.size()) {
    // Each step takes the spaces before a word together with the word, so spacing inside a line is
    // preserved.
    size_t WordEnd = At;
    while (WordEnd < Line.size() && Line[WordEnd] == U' ') ++WordEnd;
    while (WordEnd < Line.size() && Line[WordEnd] != U' ') ++WordEnd;
    const std::u32string Candidate = Current + Line.substr(At, WordEnd - At);
    // The whole candidate is measured again because a tab's advance depends on where it falls. An
    // empty Current accepts its word at any width, which guarantees progress.
    if (!Current.empty() && Layout(Font, Candidate, nullptr, Tabs).Width > Width) {
      Result.push_back(Current);
      // The spaces at a break belong to neither line.
      size_t Start = At;
      while (Start < WordEnd && Line[Start] == U' ') ++Start;
      Current = Line.substr(Start, WordEnd - Start);
    } else {
      Current = Candidate;
    }
    At = WordEnd;
  }
  Result.push_back(Current);
  return Result;
}

}  // namespace

bool ExtTextOut(HDC DC, int X, int Y, uint32_t Options, const RECT* Rect, const char* Text, uint32_t Count,
                const int* Dx) {
  TDeviceContext* Context = FindDC(DC);
  // Null text is accepted with a zero Count, so a call can fill just the opaque rectangle.
  if (Context == nullptr || (Text == nullptr && Count > 0)) return false;
  TFontObject& Font = *FontOf(*Context);
  const TFaceMetrics& Metrics = Font.Metrics();
  const uint32_t Align = Context->FState.TextAlign;
  if (Align & TA_UPDATECP) {
    X = Context->FState.CurrentPosition.x;
    Y = Context->FState.CurrentPosition.y;
  }
  const std::u32string Codes = DecodeText(Text, Count);
  // Dx holds one advance per byte given; decoded sequences use their first.
  std::vector<int> CodeDx;
  // Continuation bytes are skipped, unless every byte decoded to a character of its own. For bytes
  // C3 A9 61 with advances 7, 0, 5 the two characters get 7 and 5.
  if (Dx != nullptr) {
    const auto* Bytes = reinterpret_cast<const unsigned char*>(Text);
    for (uint32_t I = 0; I < Count && CodeDx.size() < Codes.size(); ++I)
      if ((Bytes[I] & 0xC0) != 0x80 || Codes.size() == Count) CodeDx.push_back(Dx[I]);
    // Layout reads one entry per character, so the list gets exactly that length.
    CodeDx.resize(Codes.size(), 0);
  }
  const TTextRun Run = Layout(Font, Codes, Dx != nullptr ? CodeDx.data() : nullptr);
  int Left = X;
  // TA_CENTER contains the TA_RIGHT bit, so it is compared as a whole and tested first.
  // TA_BASELINE contains TA_BOTTOM and is treated the same way below.
  if ((Align & TA_CENTER) == TA_CENTER)
    Left = X - Run.Width / 2;
  else if (Align & TA_RIGHT)
    Left = X - Run.Width;
  int Baseline = Y + Metrics.Ascent;
  if ((Align & TA_BASELINE) == TA_BASELINE)
    Baseline = Y;
  else if (Align & TA_BOTTOM)
    Baseline = Y - Metrics.Descent;
  // The current position moves before the clip is looked at, so it advances even when nothing is
  // visible. Centred text leaves it in place.
  if (Align & TA_UPDATECP) {
    const int Moved = (Align & TA_CENTER) == TA_CENTER ? 0 : ((Align & TA_RIGHT) ? -Run.Width : Run.Width);
    Context->FState.CurrentPosition.x += Moved;
  }

  TTextPainter Painter(*Context, (Options & ETO_CLIPPED) && Rect != nullptr ? Rect : nullptr);
  if (!Painter.CanPaint()) return true;
  if ((Options & ETO_OPAQUE) && Rect != nullptr) Painter.FillBack(Painter.TargetRect(*Rect));
  const POINT Origin = Context->ToTarget(Context->ToDevice(Left, Baseline));
  // Without ETO_OPAQUE, an opaque background mode fills the text's own cell, from the ascent above
  // the baseline to the descent below.
  if (Context->FState.BkMode == OPAQUE && !(Options & ETO_OPAQUE))
    Painter.FillBack(MakeRect(Origin.x, Origin.y - Metrics.Ascent, Origin.x + Run.Width, Origin.y + Metrics.Descent));
  Painter.Draw(Font, Run, Origin.x, Origin.y);
  return true;
}

bool TextOut(HDC DC, int X, int Y, const char* Text, int Count) {
  // Rejected before the cast, which would turn -1 into 4294967295.
  if (Count < 0) return false;
  return ExtTextOut(DC, X, Y, 0, nullptr, Text, static_cast<uint32_t>(Count), nullptr);
}

bool GetTextExtentPoint32(HDC DC, const char* Text, int Count, SIZE* Size) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || Size == nullptr || Count < 0 || (Text == nullptr && Count > 0)) return false;
  TFontObject& Font = *FontOf(*Context);
  const TTextRun Run = Layout(Font, DecodeText(Text, static_cast<size_t>(Count)));
  Size->cx = Run.Width;
  // The height comes from the font alone, so empty text measures 0 wide but a full line high.
  Size->cy = Font.Metrics().Ascent + Font.Metrics().Descent;
  return true;
}

bool GetTextExtentPoint(HDC DC, const char* Text, int Count, SIZE* Size) {
  return GetTextExtentPoint32(DC, Text, Count, Size);
}

bool GetTextMetrics(HDC DC, TEXTMETRIC* Metrics) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || Metrics == nullptr) return false;
  TFontObject& Font = *FontOf(*Context);
  const TFaceMetrics& Face = Font.Metrics();
  *Metrics = TEXTMETRIC{};
  Metrics->tmAscent = Face.Ascent;
  Metrics->tmDescent = Face.Descent;
  Metrics->tmHeight = Face.Ascent + Face.Descent;
  Metrics->tmInternalLeading = Face.InternalLeading;
  Metrics->tmExternalLeading = Face.ExternalLeading;
  Metrics->tmAveCharWidth = Face.AverageWidth;
  Metrics->tmMaxCharWidth = Face.MaxWidth;
  // A weight of 0 means no preference and is reported as normal.
  Metrics->tmWeight = Font.FLog.lfWeight == 0 ? FW_NORMAL : Font.FLog.lfWeight;
  Metrics->tmItalic = Font.FLog.lfItalic;
  Metrics->tmUnderlined = Font.FLog.lfUnderline;
  Metrics->tmStruckOut = Font.FLog.lfStrikeOut;
  return true;
}

int DrawText(HDC DC, const char* Text, int Count, RECT* Rect, uint32_t Format) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || Rect == nullptr) return 0;
  TFontObject& Font = *FontOf(*Context);
  const TFaceMetrics& Metrics = Font.Metrics();
  const int32_t LineHeight = Metrics.Ascent + Metrics.Descent;
  const bool Tabs = (Format & DT_EXPANDTABS) != 0;
  std::u32string Codes = DecodeText(Text, LengthOf(Text, Count));
  int32_t Underlined = -1;
  // Markers go before lines are broken and measured, so they take up no width.
  if (!(Format & DT_NOPREFIX)) Codes = StripPrefixes(Codes, Underlined);

  std::vector<std::u32string> Lines;
  // A single line drops its line breaks and is not wrapped, even with DT_WORDBREAK.
  if (Format & DT_SINGLELINE) {
    std::u32string Single;
    for (char32_t Code : Codes)
      if (Code != U'\r' && Code != U'\n') Single.push_back(Code);
    Lines.push_back(Single);
  } else {
    for (const std::u32string& Line : SplitLines(Codes)) {
      if (!(Format & DT_WORDBREAK)) {
        Lines.push_back(Line);
        continue;
      }
      for (std::u32string& Piece : WrapLine(Font, Line, ClampCoordinate(int64_t{Rect->right} - Rect->left), Tabs)) Lines.push_back(std::move(Piece));
    }
  }
  std::vector<TTextRun> Runs;
  int32_t Widest = 0;
  size_t Position = 0;
  for (const std::u32string& Line : Lines) {
    TTextRun Run = Layout(Font, Line, nullptr, Tabs);
    if (Underlined >= 0 && static_cast<size_t>(Underlined) >= Position &&
        static_cast<size_t>(Underlined) < Position + Line.size())
      Run.Underlined = Underlined - static_cast<int32_t>(Position);
    Position += Line.size();
    Widest = std::max(Widest, Run.Width);
    Runs.push_back(std::move(Run));
  }
  const int32_t TextHeight = LineHeight * static_cast<int32_t>(Runs.size());
  // Measuring ends here without painting: left and top stay, while right and bottom are set to fit
  // the text.
  if (Format & DT_CALCRECT) {
    Rect->right = ClampCoordinate(int64_t{Rect->left} + Widest);
    Rect->bottom = ClampCoordinate(int64_t{Rect->top} + TextHeight);
    return TextHeight;
  }

  int32_t Top = Rect->top;
  if (Format & DT_SINGLELINE) {
    if (Format & DT_VCENTER)
      Top = ClampCoordinate(Rect->top + (int64_t{Rect->bottom} - Rect->top - LineHeight) / 2);
    else if (Format & DT_BOTTOM)
      Top = ClampCoordinate(int64_t{Rect->bottom} - LineHeight);
  }
  TTextPainter Painter(*Context, (Format & DT_NOCLIP) ? nullptr : Rect);
  // The height is returned even when nothing can be painted.
  if (!Painter.CanPaint()) return TextHeight;
  for (const TTextRun& Run : Runs) {
    int32_t Left = Rect->left;
    if (Format & DT_CENTER)
      Left = ClampCoordinate(Rect->left + (int64_t{Rect->right} - Rect->left - Run.Width) / 2);
    else if (Format & DT_RIGHT)
      Left = ClampCoordinate(int64_t{Rect->right} - Run.Width);
    const POINT Origin = Context->ToTarget(Context->ToDevice(Left, Top));
    if (Context->FState.BkMode == OPAQUE)
      Painter.FillBack(MakeRect(Origin.x, Origin.y, Origin.x + Run.Width, Origin.y + LineHeight));
    // Top is the upper edge of the line, while Draw expects the baseline.
    Painter.Draw(Font, Run, Origin.x, Origin.y + Metrics.Ascent);
    Top = ClampCoordinate(int64_t{Top} + LineHeight);
  }
  return TextHeight;
}
