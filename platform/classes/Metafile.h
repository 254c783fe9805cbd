#pragma once
// TMetafile: a picture that can only draw itself: recorded fills of
// rectangles and ellipses, and drawing callbacks, over a logical extent of
// Width x Height, replayed scaled into the rectangle it is drawn in.
// Bitmaps cannot take one by assignment; they can only draw it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/classes/Graphic.h"
#include "platform/gdi/GdiTypes.h"

class TMetafile : public TGraphic {
 public:
  // Draws into Rect, the metafile's extent scaled onto the canvas.
  using TDrawProc = std::function<void(TCanvas& Canvas, const TRect& Rect)>;

  TMetafile() = default;
  std::string ClassName() const override { return "TMetafile"; }

  // From another metafile (a copy of its records) or from null (empty).
  void Assign(TPersistent* Source) override;

  void Draw(TCanvas& ACanvas, const TRect& Rect) override;
  bool Empty() const override { return FWidth <= 0 || FHeight <= 0; }
  int Height() const override { return FHeight; }
  int Width() const override { return FWidth; }
  void SetHeight(int Value) override;
  void SetWidth(int Value) override;

  // Rect is in the metafile's own coordinates (0, 0, Width, Height).
  void AddFillRect(const TRect& Rect, TColor Color);
  void AddEllipse(const TRect& Rect, TColor Color);
  // Callbacks are not stored by SaveToStream.
  void AddDrawProc(TDrawProc Proc);
  void Clear();

  // The extent and the fill records in a small format of our own.
  void LoadFromStream(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;
  // Metafiles do not travel through the clipboard: EInvalidGraphic.
  void LoadFromClipboardFormat(uint32_t Format, const std::vector<uint8_t>& Data,
                               HPALETTE APalette) override;
  void SaveToClipboardFormat(uint32_t& Format, std::vector<uint8_t>& Data,
                             HPALETTE& APalette) override;

 private:
  enum TRecordKind : uint8_t { rkFillRect = 1, rkEllipse = 2, rkDrawProc = 3 };
  struct TRecord {
    TRecordKind Kind;
    TRect Rect;
    TColor Color;
    TDrawProc Proc;
  };

  int FWidth = 0;
  int FHeight = 0;
  std::vector<TRecord> FRecords;
};
