#pragma once
// Reading and writing stored pixel values: indices for 1, 4 and 8 bits,
// 0x00RRGGBB for 24 and 32 bits.
#include <cstdint>
#include <cstring>

#include "platform/gdi/GdiObjects.h"

inline uint32_t ReadPixel(const TBitmapObject& Bitmap, int X, int Y) {
  const uint8_t* Row = Bitmap.Row(Y);
  switch (Bitmap.FBitsPixel) {
    case 1: return (Row[X >> 3] >> (7 - (X & 7))) & 1;
    case 4: return (X & 1) ? (Row[X >> 1] & 0x0F) : (Row[X >> 1] >> 4);
    case 8: return Row[X];
    case 24: {
      const uint8_t* P = Row + X * 3;
      return static_cast<uint32_t>(P[0]) | (static_cast<uint32_t>(P[1]) << 8) |
             (static_cast<uint32_t>(P[2]) << 16);
    }
    default: {
      uint32_t Value;
      std::memcpy(&Value, Row + X * 4, 4);
      return Value & 0x00FFFFFFu;
    }
  }
}

inline void WritePixel(const TBitmapObject& Bitmap, int X, int Y, uint32_t Value) {
  uint8_t* Row = Bitmap.Row(Y);
  switch (Bitmap.FBitsPixel) {
    case 1: {
      const uint8_t Mask = static_cast<uint8_t>(0x80 >> (X & 7));
      if (Value & 1)
        Row[X >> 3] |= Mask;
      else
        Row[X >> 3] &= static_cast<uint8_t>(~Mask);
      return;
    }
    case 4: {
      uint8_t& Byte = Row[X >> 1];
      if (X & 1)
        Byte = static_cast<uint8_t>((Byte & 0xF0) | (Value & 0x0F));
      else
        Byte = static_cast<uint8_t>((Byte & 0x0F) | ((Value & 0x0F) << 4));
      return;
    }
    case 8: Row[X] = static_cast<uint8_t>(Value); return;
    case 24: {
      uint8_t* P = Row + X * 3;
      P[0] = static_cast<uint8_t>(Value);
      P[1] = static_cast<uint8_t>(Value >> 8);
      P[2] = static_cast<uint8_t>(Value >> 16);
      return;
    }
    default: {
      const uint32_t Stored = Value & 0x00FFFFFFu;
      std::memcpy(Row + X * 4, &Stored, 4);
      return;
    }
  }
}

inline uint32_t PixelMask(int BitsPixel) {
  return BitsPixel >= 24 ? 0x00FFFFFFu : ((1u << BitsPixel) - 1);
}

// One pixel of a row of the given depth.
template <int Bits>
inline uint32_t FetchPixel(const uint8_t* Row, int X) {
  if constexpr (Bits == 1) return (Row[X >> 3] >> (7 - (X & 7))) & 1;
  if constexpr (Bits == 4) return (X & 1) ? (Row[X >> 1] & 0x0F) : (Row[X >> 1] >> 4);
  if constexpr (Bits == 8) return Row[X];
  if constexpr (Bits == 24) {
    const uint8_t* P = Row + X * 3;
    return static_cast<uint32_t>(P[0]) | (static_cast<uint32_t>(P[1]) << 8) | (static_cast<uint32_t>(P[2]) << 16);
  }
  if constexpr (Bits == 32) {
    uint32_t Value;
    std::memcpy(&Value, Row + X * 4, 4);
    return Value & 0x00FFFFFFu;
  }
  return 0;
}

// Count pixel values from (X, Y) to the right into Values.
void ReadPixelRow(const TBitmapObject& Bitmap, int X, int Y, int Count, uint32_t* Values);
// Values of row Y at the columns Columns[0 .. Count).
void ReadMappedRow(const TBitmapObject& Bitmap, const int32_t* Columns, int Y, int Count, uint32_t* Values);
void WritePixelRow(const TBitmapObject& Bitmap, int X, int Y, int Count, const uint32_t* Values);

// The raster operations whose result is one value for every pixel: neither
// source nor target is read (solid PATCOPY, BLACKNESS, WHITENESS).
inline bool IsConstantRop(uint8_t Rop3) { return Rop3 == 0xF0 || Rop3 == 0x00 || Rop3 == 0xFF; }
// That value for a solid pattern of value Pattern, as ApplyRopRow gives it.
inline uint32_t ConstantRopValue(uint8_t Rop3, uint32_t Pattern, uint32_t Mask) {
  return (Rop3 == 0xF0 ? Pattern : Rop3 == 0xFF ? ~0u : 0u) & Mask;
}
// Count words of Value from (X, Y) of a 32-bit bitmap: the fast form of a
// constant operation, with the bits WritePixelRow would store.
void FillWordRun(const TBitmapObject& Bitmap, int X, int Y, int Count, uint32_t Value);
