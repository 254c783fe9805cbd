/*
 * Wraps the C heap and memory calls for blocks with signed 32-bit sizes; HugeAlloc pairs with
 * HugeFree, and fills ignore null or non-positive counts.
 */
#include "platform/kernel/Huge.h"

#include <cstdlib>
#include <cstring>

void* HugeAlloc(int32_t Size) {
  if (Size <= 0) return nullptr;
  return std::calloc(1, static_cast<size_t>(Size));
}

void HugeFree(void*& P) {
  if (P == nullptr) return;
  std::free(P);
  P = nullptr;
}

// Offset counts bytes, and the caller keeps the result within the block.
void* HugeOffset(void* P, int32_t Offset) { return static_cast<uint8_t*>(P) + Offset; }

const void* HugeOffset(const void* P, int32_t Offset) {
  return static_cast<const uint8_t*>(P) + Offset;
}

void HugeFill(void* P, int32_t Count, uint8_t Value) {
  if (P == nullptr || Count <= 0) return;
  std::memset(P, Value, static_cast<size_t>(Count));
}

void HugeZero(void* P, int32_t Count) { HugeFill(P, Count, 0); }
