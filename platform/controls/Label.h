#pragma once
// TLabel: text on its parent, one or several lines (line breaks in the
// caption), aligned left, centred or right, optionally word-wrapped.
#include "platform/controls/GraphicControl.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);
  std::string ClassName() const override { return "TLabel"; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // Transparent: the parent shows between the letters; else the label's colour fills it.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // AutoSize: the label takes the size of its text (off by default, so a
  // layout's sizes stand).
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  void DescribeProperties(TPropertyList& List) override;
  void Loaded() override;

 protected:
  void Paint() override;
  void TextChanged() override;
  void FontChanged() override;

 private:
  void AdjustSize();
  unsigned DrawTextFlags() const;

  TAlignment FAlignment = taLeftJustify;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FAutoSize = false;
};
