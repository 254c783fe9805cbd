#pragma once
// The ternary raster operation: bit (P<<2 | S<<1 | D) of the operation's
// truth table (bits 16 to 23 of the raster operation code) is the result
// bit for pattern bit P, source bit S and destination bit D. Evaluated on
// whole words at once, so one call combines every bit of a pixel.
#include <cstdint>

constexpr uint8_t Rop3Index(uint32_t Rop) { return static_cast<uint8_t>(Rop >> 16); }

constexpr uint32_t ApplyRop3(uint8_t Rop3, uint32_t Pattern, uint32_t Source, uint32_t Dest) {
  uint32_t Result = 0;
  for (int Minterm = 0; Minterm < 8; ++Minterm) {
    if (((Rop3 >> Minterm) & 1) == 0) continue;
    const uint32_t P = (Minterm & 4) ? Pattern : ~Pattern;
    const uint32_t S = (Minterm & 2) ? Source : ~Source;
    const uint32_t D = (Minterm & 1) ? Dest : ~Dest;
    Result |= P & S & D;
  }
  return Result;
}

// Whether the operation reads the source, the pattern or the destination.
constexpr bool RopUsesSource(uint8_t Rop3) { return ((Rop3 >> 2) & 0x33) != (Rop3 & 0x33); }
constexpr bool RopUsesPattern(uint8_t Rop3) { return ((Rop3 >> 4) & 0x0F) != (Rop3 & 0x0F); }
constexpr bool RopUsesDest(uint8_t Rop3) { return ((Rop3 >> 1) & 0x55) != (Rop3 & 0x55); }

// The ternary operation that a binary one (R2_BLACK 1 .. R2_WHITE 16) is,
// with the pen or brush as the pattern.
constexpr uint8_t Rop2ToRop3(int Rop2) {
  const int Table = (Rop2 - 1) & 0x0F;
  uint8_t Rop3 = 0;
  for (int Minterm = 0; Minterm < 8; ++Minterm) {
    const int P = (Minterm >> 2) & 1;
    const int D = Minterm & 1;
    if ((Table >> ((P << 1) | D)) & 1) Rop3 |= static_cast<uint8_t>(1 << Minterm);
  }
  return Rop3;
}
