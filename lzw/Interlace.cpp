/*
 * Runs the shared 32-bit step and narrows its result.
 */
#include "lzw/Interlace.h"

#include "lzw/InterlaceRows.h"

int16_t NextInterlacedRow(int16_t Row, int16_t Height, uint16_t& Pass) {
  return static_cast<int16_t>(NextInterlacedRow32(Row, Height, Pass));
}
