#pragma once
// One row of a raster operation: Dest[i] := op(Pattern[i], Source[i],
// Dest[i]) masked to the target's pixel bits. The common operations run as
// tight loops; every other one through the truth table.
#include <cstdint>

void ApplyRopRow(uint8_t Rop3, const uint32_t* Pattern, const uint32_t* Source, uint32_t* Dest,
                 int Count, uint32_t Mask);
