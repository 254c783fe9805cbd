#include "platform/gdi/PixelRows.h"

void ReadPixelRow(const TBitmapObject& Bitmap, int X, int Y, int Count, uint32_t* Values) {
  if (Bitmap.FBitsPixel == 32) {
    const uint8_t* Row = Bitmap.Row(Y) + X * 4;
    for (int I = 0; I < Count; ++I) {
      uint32_t Value;
      std::memcpy(&Value, Row + I * 4, 4);
      Values[I] = Value & 0x00FFFFFFu;
    }
    return;
  }
  if (Bitmap.FBitsPixel == 8) {
    const uint8_t* Row = Bitmap.Row(Y) + X;
    for (int I = 0; I < Count; ++I) Values[I] = Row[I];
    return;
  }
  for (int I = 0; I < Count; ++I) Values[I] = ReadPixel(Bitmap, X + I, Y);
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
  for (int I = 0; I < Count; ++I) WritePixel(Bitmap, X + I, Y, Values[I]);
}
