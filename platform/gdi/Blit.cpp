/*
 * Carries out BitBlt, StretchBlt and PatBlt through one routine, TransferBlock. It resolves the
 * contexts, turns both rectangles into extents in target pixels, maps each axis from destination
 * to source, and then works through the clip rectangles. For each it takes the first route that
 * fits: a constant fill, a block or row copy, a fused row loop, or the general sequence of read,
 * convert, combine and write. The flags for these routes are worked out before the loop, and each
 * fast route relies on the conditions in its flag, so a change to one needs a look at the other.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/AxisMap.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Pattern.h"
#include "platform/gdi/PixelRows.h"
#include "platform/gdi/RopRow.h"
#include "platform/gdi/SourceConverter.h"

namespace {

// Carries no direction: whether an axis mirrors is decided in TransferBlock from the signs of the
// original sizes.
struct TExtent {
  int32_t Start;  // first pixel, in target coordinates
  int32_t Count;  // > 0
};

// A negative extent -N at Origin covers Origin - N + 1 .. Origin.
TExtent ExtentOf(int32_t Origin, int32_t Size) {
  // Origin 10 with size -3 gives start 8 and count 3, the pixels 8 to 10.
  return Size >= 0 ? TExtent{Origin, Size} : TExtent{Origin + Size + 1, -Size};
}

std::shared_ptr<TBitmapObject> CloneBitmap(const TBitmapObject& Bitmap) {
  // Keeps the row order of the original, so the strides can still match in the test for the
  // whole-block copy.
  auto Copy = MakeBitmap(Bitmap.FWidth, Bitmap.FHeight, Bitmap.FBitsPixel, Bitmap.FStride < 0);
  if (!Copy) return nullptr;
  // Row by row: the pixels may live outside FStorage (a surface over shared memory).
  const size_t RowBytes = std::min(Bitmap.RowBytes(), Copy->RowBytes());
  for (int32_t Y = 0; Y < Bitmap.FHeight; ++Y) std::memcpy(Copy->Row(Y), Bitmap.Row(Y), RowBytes);
  Copy->FColors = Bitmap.FColors;
  Copy->FMonochrome = Bitmap.FMonochrome;
  return Copy;
}

// Rects must not be empty; TransferBlock returns on an empty clip before it calls this.
RECT BoundingBox(const std::vector<RECT>& Rects) {
  RECT Box = Rects.front();
  for (const RECT& R : Rects)
    Box = MakeRect(std::min(Box.left, R.left), std::min(Box.top, R.top), std::max(Box.right, R.right),
                   std::max(Box.bottom, R.bottom));
  return Box;
}

// The source values of one destination row: each destination pixel's
// sample, or the AND / OR of its run of source pixels and rows.
void ReadSourceRow(const TBitmapObject& Source, const TAxisMap& XMap, int32_t X0, int Count, int32_t SY0,
                   int32_t SY1, bool AndRuns, uint32_t* Values) {
  const int32_t* First = &XMap.First[static_cast<size_t>(X0 - XMap.Begin)];
  // One source row and one source pixel per column: nothing to combine, so the row readers do it
  // in one call.
  if (!XMap.Runs && SY1 == SY0 + 1) {
    if (XMap.Identity)
      ReadPixelRow(Source, X0 + XMap.Shift, SY0, Count, Values);
    else
      ReadMappedRow(Source, First, SY0, Count, Values);
    return;
  }
  // Also reached when only the rows shrink. Each column range is then one pixel wide, and the loop
  // over SY does all the combining.
  const int32_t* Last = &XMap.Last[static_cast<size_t>(X0 - XMap.Begin)];
  for (int I = 0; I < Count; ++I) {
    // Starts from the value that changes nothing, all ones for AND and zero for OR. A run of mask
    // bits 1, 0, 1 then gives 0 with AND and 1 with OR.
    uint32_t Combined = AndRuns ? 0xFFFFFFFFu : 0;
    for (int32_t SY = SY0; SY < SY1; ++SY)
      for (int32_t SX = First[I]; SX < Last[I]; ++SX) {
        // Raw pixel values are combined, which are indices in a palettised source; the conversion
        // to target values comes afterwards in TransferBlock.
        const uint32_t Value = ReadPixel(Source, SX, SY);
        Combined = AndRuns ? (Combined & Value) : (Combined | Value);
      }
    Values[I] = Combined;
  }
}

// The common transfers onto true colour in one pass per row: each
// destination word from its source pixel through the table (or as it is),
// combined with the destination by copy, AND, OR or XOR.
// Columns null: the source columns run on from First.
template <int SourceBits, int Op>
void FusedRow(const uint8_t* SourceRow, const int32_t* Columns, int32_t First, const uint32_t* Table, uint32_t* Out,
              int Count) {
  // Both template arguments are settled at compile time, so the loops below carry no test for
  // depth or operation.
  auto Combine = [Table](uint32_t Value, uint32_t& Into) {
    if constexpr (SourceBits <= 8) Value = Table[Value];
    if constexpr (Op == 0xCC) Into = Value;
    // Setting the top byte of the operand keeps the destination's top byte through the AND:
    // 0xFF123456 with 0x0000FF00 gives 0xFF003400.
    if constexpr (Op == 0x88) Into &= Value | 0xFF000000u;
    if constexpr (Op == 0xEE) Into |= Value;
    if constexpr (Op == 0x66) Into ^= Value;
  };
  if (Columns != nullptr) {
    // Stretched or mirrored columns come one by one from the map, and First is not used.
    for (int I = 0; I < Count; ++I) Combine(FetchPixel<SourceBits>(SourceRow, Columns[I]), Out[I]);
    return;
  }
  if constexpr (SourceBits == 1) {
    // Whole bytes work only if the first pixel is the top bit of a byte. Other starting columns
    // fall through to the last loop, which fetches pixel by pixel.
    if ((First & 7) == 0) {
      // Masks: a whole source byte at a time.
      const uint8_t* In = SourceRow + (First >> 3);
      int I = 0;
      for (; I + 8 <= Count; I += 8) {
        const uint32_t Byte = In[I >> 3];
        for (int Bit = 0; Bit < 8; ++Bit) Combine((Byte >> (7 - Bit)) & 1, Out[I + Bit]);
      }
      // The pixels after the last full group of eight: with Count 20, columns 16 to 19 come from
      // the top four bits of the third byte.
      for (; I < Count; ++I) Combine((In[I >> 3] >> (7 - (I & 7))) & 1, Out[I]);
      return;
    }
  }
  if constexpr (SourceBits == 8 && Op == 0xCC) {
    // The plain copy of an indexed row, the animator's every frame: the
    // table and the row never overlap, so the lookups run unhindered.
    const uint8_t* __restrict In = SourceRow + First;
    const uint32_t* __restrict Colors = Table;
    uint32_t* __restrict Into = Out;
    int I = 0;
    for (; I + 4 <= Count; I += 4) {
      const uint32_t A = Colors[In[I]], B = Colors[In[I + 1]], C = Colors[In[I + 2]], D = Colors[In[I + 3]];
      Into[I] = A;
      Into[I + 1] = B;
      Into[I + 2] = C;
      Into[I + 3] = D;
    }
    for (; I < Count; ++I) Into[I] = Colors[In[I]];
    return;
  }
  if constexpr (SourceBits == 8) {
    const uint8_t* In = SourceRow + First;
    for (int I = 0; I < Count; ++I) Combine(In[I], Out[I]);
    return;
  }
  // Left for this loop are 4, 24 and 32 bits, and 1-bit rows that start inside a byte.
  for (int I = 0; I < Count; ++I) Combine(FetchPixel<SourceBits>(SourceRow, First + I), Out[I]);
}

using TFusedRow = void (*)(const uint8_t*, const int32_t*, int32_t, const uint32_t*, uint32_t*, int);

// Turns the run-time operation code into a compiled loop; a null result sends the transfer to
// another route.
template <int SourceBits>
TFusedRow FusedRowFor(uint8_t Rop3) {
  switch (Rop3) {
    case 0xCC: return &FusedRow<SourceBits, 0xCC>;
    case 0x88: return &FusedRow<SourceBits, 0x88>;
    case 0xEE: return &FusedRow<SourceBits, 0xEE>;
    case 0x66: return &FusedRow<SourceBits, 0x66>;
    default: return nullptr;
  }
}

// Null unless the transfer is one of the fused kinds.
TFusedRow ChooseFusedRow(const TBitmapObject& Source, const TBitmapObject& Target, const TSourceConverter& Converter,
                         uint8_t Rop3) {
  if (Target.FBitsPixel != 32) return nullptr;
  // A fused loop can only look a value up in a table or use it as it is, so a source needing any
  // other conversion is turned away.
  const bool Tabled = Converter.Table() != nullptr && Source.FBitsPixel <= 8;
  const bool Plain = Converter.IsIdentity() && Source.FBitsPixel >= 24;
  if (!Tabled && !Plain) return nullptr;
  switch (Source.FBitsPixel) {
    case 1: return FusedRowFor<1>(Rop3);
    case 4: return FusedRowFor<4>(Rop3);
    case 8: return FusedRowFor<8>(Rop3);
    case 24: return FusedRowFor<24>(Rop3);
    default: return FusedRowFor<32>(Rop3);
  }
}

// The map for transfers without a source. First and Last stay empty, so only Begin and End may be
// used, and At must not be called.
TAxisMap PlainAxis(int32_t Start, int32_t Count, int32_t Low, int32_t High) {
  TAxisMap Map;
  Map.Begin = std::max(Start, Low);
  Map.End = std::min(Start + Count, High);
  Map.Identity = true;
  return Map;
}

// Returns false for an unknown destination, a needed source context that is unknown or has no
// bitmap, or a snapshot that cannot be made. A transfer that has nothing to draw, because of a
// zero size, a null pattern or an empty clip, counts as success.
bool TransferBlock(HDC DestHandle, int X, int Y, int Width, int Height, HDC SourceHandle, int SrcX,
                   int SrcY, int SrcWidth, int SrcHeight, uint32_t Rop) {
  TDeviceContext* Dest = FindDC(DestHandle);
  if (Dest == nullptr) return false;
  const uint8_t Rop3 = Rop3Index(Rop);
  const bool UsesSource = RopUsesSource(Rop3);
  const bool UsesPattern = RopUsesPattern(Rop3);
  const bool UsesDest = RopUsesDest(Rop3);
  TDeviceContext* Src = nullptr;
  // The source handle is looked up only if the operation reads a source; PatBlt relies on this
  // when it passes null.
  if (UsesSource) {
    Src = FindDC(SourceHandle);
    if (Src == nullptr || Src->Target() == nullptr) return false;
  }
  TBitmapObject* Target = Dest->Target();
  if (Target == nullptr || Width == 0 || Height == 0) return true;
  Width = ClampCoordinate(Width);
  Height = ClampCoordinate(Height);
  SrcWidth = ClampCoordinate(SrcWidth);
  SrcHeight = ClampCoordinate(SrcHeight);
  if (UsesSource && (SrcWidth == 0 || SrcHeight == 0)) return true;

  const TPattern Pattern(*Dest, Dest->FState.Brush.get(), *Target);
  if (UsesPattern && Pattern.IsNull()) return true;

  std::vector<RECT> Clip = Dest->TargetClip();
  if (Clip.empty()) return true;
  // The axis maps are cut to this box, so a large stretch with a small visible part builds entries
  // for that part only. Each clip rectangle narrows them again below.
  const RECT Box = BoundingBox(Clip);

  const POINT DestOrigin = Dest->ToTarget(Dest->ToDevice(X, Y));
  const TExtent DX = ExtentOf(DestOrigin.x, Width);
  const TExtent DY = ExtentOf(DestOrigin.y, Height);

  const TBitmapObject* Source = nullptr;
  std::shared_ptr<TBitmapObject> Snapshot;
  TAxisMap XMap, YMap;
  bool AndRuns = true;
  if (UsesSource) {
    Source = Src->Target();
    // The test is on the bitmap, not on the rectangles, so a copy between separate areas of one
    // bitmap takes a snapshot too.
    if (Source == Target) {
      // Overlapping copies within one bitmap read from a snapshot.
      Snapshot = CloneBitmap(*Source);
      if (!Snapshot) return false;
      Source = Snapshot.get();
    }
    const POINT SourceOrigin = Src->ToTarget(Src->ToDevice(SrcX, SrcY));
    const TExtent SX = ExtentOf(SourceOrigin.x, SrcWidth);
    const TExtent SY = ExtentOf(SourceOrigin.y, SrcHeight);
    const int Mode = Dest->FState.StretchMode;
    const bool Combine = Mode == BLACKONWHITE || Mode == WHITEONBLACK;
    AndRuns = Mode == BLACKONWHITE;
    // Only differing signs mirror: widths of -4 and -4 cancel out and copy straight, -4 and 4
    // flip.
    XMap = MapAxis(DX.Start, DX.Count, SX.Start, SX.Count, (Width < 0) != (SrcWidth < 0), Combine,
                   Source->FWidth, Box.left, Box.right);
    YMap = MapAxis(DY.Start, DY.Count, SY.Start, SY.Count, (Height < 0) != (SrcHeight < 0), Combine,
                   Source->FHeight, Box.top, Box.bottom);
  } else {
    XMap = PlainAxis(DX.Start, DX.Count, Box.left, Box.right);
    YMap = PlainAxis(DY.Start, DY.Count, Box.top, Box.bottom);
  }
  if (XMap.Empty() || YMap.Empty()) return true;

  // Exists only when the operation uses a source, so each use of it must stay behind UsesSource or
  // a flag derived from it.
  std::optional<TSourceConverter> Converter;
  if (UsesSource) Converter.emplace(*Dest, *Target, *Src, *Source);
  // Source values can go to the target unchanged: same depth, no conversion, and no runs to
  // combine.
  const bool PlainCopy = Rop3 == 0xCC && UsesSource && Converter->IsIdentity() &&
                         Source->FBitsPixel == Target->FBitsPixel && !XMap.Runs && !YMap.Runs;
  const bool WordCopy = PlainCopy && Target->FBitsPixel == 32;
  // Needs pixels that begin on a byte boundary and consecutive source columns. WordCopy can do
  // without the second, since it can pick 32-bit words through the map.
  const bool ByteCopy = PlainCopy && Target->FBitsPixel >= 8 && XMap.Identity;
  // This is 0 for 1 and 4 bits, but only the copies for 8 bits and more use it.
  const int BytesPerPixel = Target->FBitsPixel / 8;
  const TFusedRow Fused =
      (UsesSource && !XMap.Runs && !YMap.Runs) ? ChooseFusedRow(*Source, *Target, *Converter, Rop3) : nullptr;
  const uint32_t* FusedTable = (Fused != nullptr && Converter->Table() != nullptr) ? Converter->Table()->data() : nullptr;
  const uint32_t Mask = PixelMask(Target->FBitsPixel);
  // With no source and no dependence on the destination, and a solid brush if any, each pixel gets
  // the same value, worked out once.
  const bool WordFill = !UsesSource && Target->FBitsPixel == 32 && IsConstantRop(Rop3) &&
                        (!UsesPattern || Pattern.IsSolid());
  const uint32_t FillValue = WordFill ? ConstantRopValue(Rop3, UsesPattern ? Pattern.Solid() : 0, Mask) : 0;

  std::vector<uint32_t> S, P, D;
  for (const RECT& Piece : Clip) {
    const int32_t X0 = std::max(Piece.left, XMap.Begin);
    const int32_t X1 = std::min(Piece.right, XMap.End);
    const int32_t Y0 = std::max(Piece.top, YMap.Begin);
    const int32_t Y1 = std::min(Piece.bottom, YMap.End);
    if (X1 <= X0 || Y1 <= Y0) continue;
    const int Count = X1 - X0;
    S.resize(static_cast<size_t>(Count));
    P.resize(static_cast<size_t>(Count));
    D.resize(static_cast<size_t>(Count));
    // Matches no real row, since MapAxis yields none below 0. It is reset for each clip rectangle
    // because the row above may not have been written for these columns.
    int32_t PreviousSourceRow = -1;
    // One copy for all rows also moves their padding, so both bitmaps must have the same width and
    // the same stride, sign included, and the piece must span the full width.
    const bool BlockCopy = ByteCopy && YMap.Identity && X0 == 0 && X1 == Target->FWidth &&
                           Source->FWidth == Target->FWidth && Source->FStride == Target->FStride &&
                           XMap.Shift == 0;
    if (WordFill) {
      for (int32_t Row = Y0; Row < Y1; ++Row) FillWordRun(*Target, X0, Row, Count, FillValue);
      continue;
    }
    for (int32_t Row = Y0; Row < Y1; ++Row) {
      int32_t SY0 = 0, SY1 = 0;
      if (UsesSource) {
        SY0 = YMap.First[static_cast<size_t>(Row - YMap.Begin)];
        SY1 = YMap.Last[static_cast<size_t>(Row - YMap.Begin)];
      }
      if (BlockCopy) {
        // Whole rows in the same layout: one copy for the entire block.
        const uint8_t* From = Source->Row(SY0);
        uint8_t* To = Target->Row(Row);
        // With a negative stride the lowest address belongs to the last row, and the copy has to
        // start there. For target rows 2 to 4 from source rows 0 to 2 it starts at source row 2
        // and target row 4.
        if (Target->FStride < 0) {
          From = Source->Row(SY0 + (Y1 - Y0) - 1);
          To = Target->Row(Y1 - 1);
        }
        std::memcpy(To, From, Target->RowBytes() * static_cast<size_t>(Y1 - Y0));
        // Leaves only the loop over rows; the next clip rectangle still follows.
        break;
      }
      if (WordCopy || ByteCopy) {
        uint8_t* Out = Target->Row(Row) + static_cast<ptrdiff_t>(X0) * BytesPerPixel;
        // If source row 3 feeds target rows 6 and 7, row 7 is copied from row 6, so the columns
        // are not mapped again.
        if (SY0 == PreviousSourceRow) {
          // A row the stretch repeats: copy the one just written.
          std::memcpy(Out, Target->Row(Row - 1) + static_cast<ptrdiff_t>(X0) * BytesPerPixel,
                      static_cast<size_t>(Count) * BytesPerPixel);
        } else if (XMap.Identity) {
          std::memcpy(Out, Source->Row(SY0) + static_cast<ptrdiff_t>(X0 + XMap.Shift) * BytesPerPixel,
                      static_cast<size_t>(Count) * BytesPerPixel);
        } else {
          auto* Words = reinterpret_cast<uint32_t*>(Out);
          const auto* In = reinterpret_cast<const uint32_t*>(Source->Row(SY0));
          const int32_t* First = &XMap.First[static_cast<size_t>(X0 - XMap.Begin)];
          for (int I = 0; I < Count; ++I) Words[I] = In[First[I]];
        }
        PreviousSourceRow = SY0;
        continue;
      }
      if (Fused != nullptr) {
        // A null column list tells the loop to read on from X0 + Shift; otherwise the list decides
        // and that start is ignored.
        Fused(Source->Row(SY0), XMap.Identity ? nullptr : &XMap.First[static_cast<size_t>(X0 - XMap.Begin)],
              X0 + XMap.Shift, FusedTable, reinterpret_cast<uint32_t*>(Target->Row(Row)) + X0, Count);
        continue;
      }
      if (UsesSource) {
        ReadSourceRow(*Source, XMap, X0, Count, SY0, SY1, AndRuns, S.data());
        Converter->Convert(S.data(), Count);
      }
      // A plain copy needs neither pattern nor destination, so the converted source is written
      // directly.
      if (Rop3 == 0xCC) {
        WritePixelRow(*Target, X0, Row, Count, S.data());
        continue;
      }
      if (UsesPattern) Pattern.FillRow(X0, Row, Count, P.data());
      if (UsesDest) ReadPixelRow(*Target, X0, Row, Count, D.data());
      // D is both operand and result. A buffer the operation does not use is passed unfilled,
      // which is harmless because its values cannot affect the outcome.
      ApplyRopRow(Rop3, P.data(), S.data(), D.data(), Count, Mask);
      WritePixelRow(*Target, X0, Row, Count, D.data());
    }
  }
  return true;
}

}  // namespace

bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SrcX, int SrcY, uint32_t Rop) {
  // Passing one size for both sides rules out scaling and mirroring, even when it is negative.
  return TransferBlock(Dest, X, Y, Width, Height, Source, SrcX, SrcY, Width, Height, Rop);
}

bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SrcX, int SrcY,
                int SrcWidth, int SrcHeight, uint32_t Rop) {
  return TransferBlock(Dest, X, Y, Width, Height, Source, SrcX, SrcY, SrcWidth, SrcHeight, Rop);
}

bool PatBlt(HDC DC, int X, int Y, int Width, int Height, uint32_t Rop) {
  // There is no source handle to pass on, so operations that read a source are refused here.
  if (RopUsesSource(Rop3Index(Rop))) return false;
  return TransferBlock(DC, X, Y, Width, Height, nullptr, 0, 0, Width, Height, Rop);
}
