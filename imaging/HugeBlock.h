#pragma once
// Ownership of one large zero-filled memory block from HugeAlloc. A block that
// cannot be had is refused at once with EOutOfMemory, so no conversion ever
// runs on a missing buffer.
#include <cstdint>

class THugeBlock {
 public:
  THugeBlock() = default;
  explicit THugeBlock(int64_t Size);
  ~THugeBlock();
  THugeBlock(THugeBlock&& Other) noexcept;
  THugeBlock& operator=(THugeBlock&& Other) noexcept;
  THugeBlock(const THugeBlock&) = delete;
  THugeBlock& operator=(const THugeBlock&) = delete;

  uint8_t* Data() const { return static_cast<uint8_t*>(FData); }
  int32_t Size() const { return FSize; }

 private:
  void* FData = nullptr;
  int32_t FSize = 0;
};
