/*
 * Holds font properties and turns them into a raster-layer font on demand. Setters ignore an
 * unchanged value; otherwise they call Changed, which drops the cached handle so the next request
 * runs MakeHandle again.
 */
#include "platform/classes/Font.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Text.h"

#include <cstring>

namespace {
// Rounds Value * Numerator / Denominator to the nearest integer, halves away from zero.
int MulDiv(int Value, int Numerator, int Denominator) {
  // Multiplied in 64 bits so the product cannot overflow an int.
  const long long product = static_cast<long long>(Value) * Numerator;
  const long long half = Denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / Denominator : (product - half) / Denominator);
}
}  // namespace

void TFont::Assign(TPersistent* Source) {
  if (auto* font = dynamic_cast<TFont*>(Source)) {
    FName = font->FName;
    FHeight = font->FHeight;
    FColor = font->FColor;
    FStyle = font->FStyle;
    // Called once, after all four fields are copied, so the handler never sees a half-copied font.
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TFont::SetName(const std::string& Value) {
  if (Value.empty() || Value == FName) return;
  FName = Value;
  Changed();
}

void TFont::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

int TFont::Size() const { return -MulDiv(FHeight, 72, PixelsPerInch); }

// Size 8 gives 768 / 72, rounded to 11, so the height is -11; Size turns that back into 8.
void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, PixelsPerInch, 72)); }

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

HGDIOBJ TFont::MakeHandle() {
  LOGFONT font;
  font.lfHeight = FHeight;
  font.lfWeight = (FStyle & fsBold) != 0 ? FW_BOLD : FW_NORMAL;
  font.lfItalic = (FStyle & fsItalic) != 0;
  font.lfUnderline = (FStyle & fsUnderline) != 0;
  font.lfStrikeOut = (FStyle & fsStrikeOut) != 0;
  std::strncpy(font.lfFaceName, FName.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirect(&font);
}
