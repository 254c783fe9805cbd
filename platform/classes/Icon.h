#pragma once
// TIcon: a picture read from a .ico file: one image of the file (the 32x32
// one of the most colours, else the largest) with its transparency mask.
// Drawing leaves the canvas unchanged where the mask is set.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Graphic.h"
#include "platform/gdi/GdiTypes.h"

class TIcon : public TGraphic {
 public:
  TIcon();
  ~TIcon() override;
  std::string ClassName() const override { return "TIcon"; }

  // From another icon (a copy) or from null (empty).
  void Assign(TPersistent* Source) override;

  void Draw(TCanvas& ACanvas, const TRect& Rect) override;
  bool Empty() const override { return FImage == nullptr; }
  int Height() const override { return FHeight; }
  int Width() const override { return FWidth; }
  // An icon's size is its image's: both fail with EInvalidGraphicOperation.
  void SetHeight(int Value) override;
  void SetWidth(int Value) override;

  // An icon file from the stream's position to its end; a bad one fails with
  // EInvalidGraphic "Icon image is not valid" and leaves the icon as it was.
  void LoadFromStream(TStream& Stream) override;
  // Writes the icon file as it was read.
  void SaveToStream(TStream& Stream) override;
  // Icons do not travel through the clipboard: EInvalidGraphic.
  void LoadFromClipboardFormat(uint32_t Format, const std::vector<uint8_t>& Data,
                               HPALETTE APalette) override;
  void SaveToClipboardFormat(uint32_t& Format, std::vector<uint8_t>& Data,
                             HPALETTE& APalette) override;
  bool Transparent() const override { return true; }

  // The colour image (32 bits; black where transparent) and the monochrome
  // mask (1 where transparent), owned by the icon; null while empty.
  HBITMAP ImageHandle() const { return FImage; }
  HBITMAP MaskHandle() const { return FMask; }

 private:
  void Clear();

  HBITMAP FImage = nullptr;
  HBITMAP FMask = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  std::vector<uint8_t> FFile;  // the file as read, for saving
};
