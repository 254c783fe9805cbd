#pragma once
// What the encoder does once its string table holds every code it may assign.
#include <cstdint>

enum class TFullTableRule : uint8_t {
  // The model's own save: a clear code right after code 4094 is assigned
  // (4095 never is), the pixel that began the next string written alone first.
  ClearAt4094,
  // All 4096 codes assigned, a clear code at the first string the table
  // lacks, as gifsicle writes.
  ClearWhenFull,
  // All 4096 codes assigned, the full table kept while its strings compress
  // as well as they did while it filled; once a stretch of pixels costs more
  // bits than that, a clear code starts a new table.
  KeepWhilePays,
};
