/*
 * Writes horizontal runs of pixels to a context's target bitmap, cut to each rectangle of its clip
 * list. Operations with a constant result can go straight to FillWords; the others go through
 * Paint, which reads the old pixels, combines them and writes them back. The row buffers are kept
 * between calls to save allocations, so a painter cannot be shared by threads drawing at the same
 * time.
 */
#include "platform/gdi/SpanPainter.h"

#include <algorithm>

#include "platform/gdi/PixelRows.h"
#include "platform/gdi/RopRow.h"

TSpanPainter::TSpanPainter(const TDeviceContext& DC) : FDC(DC), FTarget(DC.Target()), FClip(DC.TargetClip()) {
  const RECT Box = ClipBox();
  FFirstRow = Box.top;
  FEndRow = Box.bottom;
}

// The box may include pixels that no clip piece covers, so it serves to shorten loops and not to
// decide what is painted.
RECT TSpanPainter::ClipBox() const {
  if (FClip.empty()) return RECT{};
  RECT Box = FClip.front();
  for (const RECT& Piece : FClip)
    Box = MakeRect(std::min(Box.left, Piece.left), std::min(Box.top, Piece.top), std::max(Box.right, Piece.right),
                   std::max(Box.bottom, Piece.bottom));
  return Box;
}

template <class TFill>
void TSpanPainter::Paint(int Y, int X0, int X1, uint8_t Rop3, TFill FillPatternRow, const TPattern* Mask) {
  if (FTarget == nullptr || X1 <= X0) return;
  const uint32_t PixelBits = PixelMask(FTarget->FBitsPixel);
  // Pieces must not overlap, or an inverting operation would be applied twice where they do.
  for (const RECT& Piece : FClip) {
    if (Y < Piece.top || Y >= Piece.bottom) continue;
    const int From = std::max(X0, static_cast<int>(Piece.left));
    const int To = std::min(X1, static_cast<int>(Piece.right));
    if (To <= From) continue;
    const int Count = To - From;
    FP.resize(static_cast<size_t>(Count));
    // No source takes part in these fills, so an operation that reads one sees zeros.
    FS.assign(static_cast<size_t>(Count), 0);
    FD.resize(static_cast<size_t>(Count));
    FillPatternRow(From, Count, FP.data());
    ReadPixelRow(*FTarget, From, Y, Count, FD.data());
    // The copy must be made before ApplyRopRow overwrites the row. Pixels the pattern does not
    // cover are put back from it afterwards.
    if (Mask != nullptr) FOld = FD;
    ApplyRopRow(Rop3, FP.data(), FS.data(), FD.data(), Count, PixelBits);
    if (Mask != nullptr)
      for (int I = 0; I < Count; ++I)
        if (!Mask->Covers(From + I, Y)) FD[static_cast<size_t>(I)] = FOld[static_cast<size_t>(I)];
    WritePixelRow(*FTarget, From, Y, Count, FD.data());
  }
}

// The target pointer and depth are not checked here, so call this only after FillsWords has
// agreed.
void TSpanPainter::FillWords(int Y, int X0, int X1, uint32_t Value) {
  for (const RECT& Piece : FClip) {
    if (Y < Piece.top || Y >= Piece.bottom) continue;
    const int From = std::max(X0, static_cast<int>(Piece.left));
    const int To = std::min(X1, static_cast<int>(Piece.right));
    if (To > From) FillWordRun(*FTarget, From, Y, To - From, Value);
  }
}

void TSpanPainter::FillPattern(int Y, int X0, int X1, const TPattern& Pattern, uint8_t Rop3) {
  if (Pattern.IsNull()) return;
  if (Pattern.IsSolid() && FillsWords(Rop3)) {
    FillWords(Y, X0, X1, ConstantRopValue(Rop3, Pattern.Solid(), 0x00FFFFFFu));
    return;
  }
  // A solid pattern covers the whole run, so it passes no mask and skips the copy and restore.
  Paint(
      Y, X0, X1, Rop3, [&](int From, int Count, uint32_t* Values) { Pattern.FillRow(From, Y, Count, Values); },
      Pattern.IsSolid() ? nullptr : &Pattern);
}

void TSpanPainter::FillSolid(int Y, int X0, int X1, uint32_t Pixel, uint8_t Rop3) {
  if (FillsWords(Rop3)) {
    FillWords(Y, X0, X1, ConstantRopValue(Rop3, Pixel, 0x00FFFFFFu));
    return;
  }
  Paint(
      Y, X0, X1, Rop3,
      [Pixel](int, int Count, uint32_t* Values) { std::fill(Values, Values + Count, Pixel); }, nullptr);
}

// An empty clip list gives row limits of 0 and 0, so no row is painted.
void TSpanPainter::FillRect(const RECT& Rect, uint32_t Pixel, uint8_t Rop3) {
  const int32_t To = std::min(Rect.bottom, FEndRow);
  for (int Y = std::max(Rect.top, FFirstRow); Y < To; ++Y) FillSolid(Y, Rect.left, Rect.right, Pixel, Rop3);
}
