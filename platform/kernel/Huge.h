#pragma once
// Large memory blocks: pixel buffers whose size is a 32-bit count.
// On a flat address space the 64 KB segment rules of the old platform vanish,
// but the contracts stay: zero-filled blocks, nil for sizes <= 0, and a free
// that clears the caller's pointer.
#include <cstdint>

void* HugeAlloc(int32_t Size);
void HugeFree(void*& P);
void* HugeOffset(void* P, int32_t Offset);
const void* HugeOffset(const void* P, int32_t Offset);
void HugeFill(void* P, int32_t Count, uint8_t Value);
void HugeZero(void* P, int32_t Count);
