#pragma once
// The level lists of the fixed-level reductions and, for each, the table that
// maps a channel value to the position of its nearest level.
#include <array>
#include <cstdint>
#include <span>

using TLevelTable = std::array<uint8_t, 256>;

inline constexpr std::array<uint8_t, 4> L4 = {0, 85, 170, 255};
inline constexpr std::array<uint8_t, 6> L6 = {0, 51, 102, 153, 204, 255};
inline constexpr std::array<uint8_t, 7> L7 = {0, 43, 85, 128, 170, 213, 255};
inline constexpr std::array<uint8_t, 8> L8 = {0, 36, 73, 109, 146, 182, 219, 255};

// Built once; a tie between two levels goes to the lower.
const TLevelTable& NearestL4();
const TLevelTable& NearestL6();
const TLevelTable& NearestL7();
const TLevelTable& NearestL8();

TLevelTable BuildNearestLevelTable(std::span<const uint8_t> Levels);
