/*
 * Combines a pattern row, a source row and a target row into the target row. The operation code is
 * examined once per row: each listed code has its own small lambda for Loop, and any other code
 * evaluates the truth table for every pixel. Both ways must give the same bits, so a listed case
 * is only a faster form of the default.
 */
#include "platform/gdi/RopRow.h"

#include "platform/gdi/Rop3.h"

namespace {

// D is input and output, so all three rows need Count entries. The mask drops high bits set by ~:
// at 8 bits, ~0x0F is 0xFFFFFFF0 and is kept as 0xF0.
template <class TOp>
void Loop(const uint32_t* P, const uint32_t* S, uint32_t* D, int Count, uint32_t Mask, TOp Op) {
  for (int I = 0; I < Count; ++I) D[I] = Op(P[I], S[I], D[I]) & Mask;
}

}  // namespace

void ApplyRopRow(uint8_t Rop3, const uint32_t* P, const uint32_t* S, uint32_t* D, int Count,
                 uint32_t Mask) {
  switch (Rop3) {
    case 0xCC: Loop(P, S, D, Count, Mask, [](uint32_t, uint32_t s, uint32_t) { return s; }); return;
    case 0x88: Loop(P, S, D, Count, Mask, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }); return;
    case 0xEE: Loop(P, S, D, Count, Mask, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }); return;
    case 0x66: Loop(P, S, D, Count, Mask, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }); return;
    case 0x33: Loop(P, S, D, Count, Mask, [](uint32_t, uint32_t s, uint32_t) { return ~s; }); return;
    // 0x44 has bits 2 and 6 set, the two entries with source 1 and destination 0, hence s & ~d
    // whatever the pattern.
    case 0x44: Loop(P, S, D, Count, Mask, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }); return;
    case 0x11: Loop(P, S, D, Count, Mask, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }); return;
    case 0xC0: Loop(P, S, D, Count, Mask, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }); return;
    case 0xBB: Loop(P, S, D, Count, Mask, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }); return;
    case 0xF0: Loop(P, S, D, Count, Mask, [](uint32_t p, uint32_t, uint32_t) { return p; }); return;
    case 0x5A: Loop(P, S, D, Count, Mask, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }); return;
    case 0x55: Loop(P, S, D, Count, Mask, [](uint32_t, uint32_t, uint32_t d) { return ~d; }); return;
    case 0x00: Loop(P, S, D, Count, Mask, [](uint32_t, uint32_t, uint32_t) { return 0u; }); return;
    case 0xFF: Loop(P, S, D, Count, Mask, [](uint32_t, uint32_t, uint32_t) { return ~0u; }); return;
    default:
      Loop(P, S, D, Count, Mask, [Rop3](uint32_t p, uint32_t s, uint32_t d) { return ApplyRop3(Rop3, p, s, d); });
      return;
  }
}
