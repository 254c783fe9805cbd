/*
 * Moves runs of pixel values between a bitmap's packed rows and arrays of 32-bit values. The two
 * readers choose the depth once per row and then run a loop compiled for it, so no switch is
 * needed per pixel; a depth other than 1, 4, 8 or 24 is read as 32 bits. Positions and counts are
 * not checked against the bitmap, so the caller must clip first.
 */
#include "platform/gdi/PixelRows.h"

#include <algorithm>

namespace {

template <int Bits>
void ReadRun(const uint8_t* Row, int X, int Count, uint32_t* Values) {
  for (int I = 0; I < Count; ++I) Values[I] = FetchPixel<Bits>(Row, X + I);
}

template <int Bits>
void ReadColumns(const uint8_t* Row, const int32_t* Columns, int Count, uint32_t* Values) {
  for (int I = 0; I < Count; ++I) Values[I] = FetchPixel<Bits>(Row, Columns[I]);
}

}  // namespace

void ReadPixelRow(const TBitmapObject& Bitmap, int X, int Y, int Count, uint32_t* Values) {
  const uint8_t* Row = Bitmap.Row(Y);
  switch (Bitmap.FBitsPixel) {
    case 1: ReadRun<1>(Row, X, Count, Values); return;
    case 4: ReadRun<4>(Row, X, Count, Values); return;
    case 8: ReadRun<8>(Row, X, Count, Values); return;
    case 24: ReadRun<24>(Row, X, Count, Values); return;
    default: ReadRun<32>(Row, X, Count, Values); return;
  }
}

void ReadMappedRow(const TBitmapObject& Bitmap, const int32_t* Columns, int Y, int Count, uint32_t* Values) {
  const uint8_t* Row = Bitmap.Row(Y);
  switch (Bitmap.FBitsPixel) {
    case 1: ReadColumns<1>(Row, Columns, Count, Values); return;
    case 4: ReadColumns<4>(Row, Columns, Count, Values); return;
    case 8: ReadColumns<8>(Row, Columns, Count, Values); return;
    case 24: ReadColumns<24>(Row, Columns, Count, Values); return;
    default: ReadColumns<32>(Row, Columns, Count, Values); return;
  }
}

void WritePixelRow(const TBitmapObject& Bitmap, int X, int Y, int Count, const uint32_t* Values) {
  if (Bitmap.FBitsPixel == 32) {
    uint8_t* Row = Bitmap.Row(Y) + X * 4;
    for (int I = 0; I < Count; ++I) {
      const uint32_t Stored = Values[I] & 0x00FFFFFFu;
      std::memcpy(Row + I * 4, &Stored, 4);
    }
    return;
  }
  if (Bitmap.FBitsPixel == 8) {
    uint8_t* Row = Bitmap.Row(Y) + X;
    for (int I = 0; I < Count; ++I) Row[I] = static_cast<uint8_t>(Values[I]);
    return;
  }
  // At 1 and 4 bits neighbouring pixels share a byte, so WritePixel merges each value and keeps
  // the bits beside it.
  for (int I = 0; I < Count; ++I) WritePixel(Bitmap, X + I, Y, Values[I]);
}

// Row is stepped in 32-bit words, so at any other depth X would land on the wrong pixel. A Count
// of 0 writes nothing.
void FillWordRun(const TBitmapObject& Bitmap, int X, int Y, int Count, uint32_t Value) {
  auto* Row = reinterpret_cast<uint32_t*>(Bitmap.Row(Y)) + X;
  std::fill(Row, Row + Count, Value & 0x00FFFFFFu);
}
