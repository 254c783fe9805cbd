#pragma once
// The encoder's running hash of the string being matched. It is computed along
// the string, not from the slot where the last probe ended, so a string's
// first probe depends only on its pixels.
#include <cstdint>

constexpr uint32_t StringHashSlots = 16364;

// The hash of a one-pixel string; not reduced to the slot count.
constexpr uint32_t StringHash(uint32_t Pixel) { return 301 * Pixel + 903; }

// The hash, and so the first slot probed, once Pixel makes the string Length
// pixels long (Length >= 2).
constexpr uint32_t ExtendStringHash(uint32_t Hash, uint32_t Pixel, uint32_t Length) {
  return (Hash * (Pixel + Length + 4)) % StringHashSlots;
}
