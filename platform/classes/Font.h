#pragma once
// TFont: the face, size, colour and style of text.
#include <string>

#include "platform/classes/Graphics.h"
#include "platform/classes/GraphicsObject.h"
#include "platform/gdi/GdiTypes.h"

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// A set of TFontStyle bits.
using TFontStyles = uint8_t;

class TFont : public TGraphicsObject {
 public:
  // Points are converted to pixels at this resolution.
  static constexpr int PixelsPerInch = 96;

  TFont() = default;
  std::string ClassName() const override { return "TFont"; }
  void Assign(TPersistent* Source) override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  // Pixels; negative is the character height, positive the cell height.
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  // Points, derived from Height.
  int Size() const;
  void SetSize(int Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  HFONT Handle() { return static_cast<HFONT>(CachedHandle()); }

 protected:
  HGDIOBJ MakeHandle() override;

 private:
  std::string FName = "MS Sans Serif";
  int FHeight = -11;
  TColor FColor = clWindowText;
  TFontStyles FStyle = 0;
};
