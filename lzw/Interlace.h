#pragma once
// The GIF four-pass interlace order: pass 0 rows 0, 8, 16...; pass 1 rows 4,
// 12...; pass 2 rows 2, 6...; pass 3 rows 1, 3...
#include <cstdint>

// The picture row after Row, moving Pass on when a pass runs past Height. Pass
// starts at 0. In pass 3 the row past the end comes back unchanged, which is
// how callers see that the picture is complete. Rows are 16-bit signed.
int16_t NextInterlacedRow(int16_t Row, int16_t Height, uint16_t& Pass);
