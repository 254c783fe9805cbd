/*
 * Takes a zero-filled block from HugeAlloc, hands it on by move and gives it back to HugeFree, so
 * one object at a time owns it.
 */
#include "imaging/HugeBlock.h"

#include <limits>
#include <utility>

#include "platform/classes/Exceptions.h"
#include "platform/kernel/Huge.h"
#include "platform/kernel/StringTable.h"

THugeBlock::THugeBlock(int64_t Size) {
  // Block sizes are 32-bit counts; anything larger cannot be described.
  if (Size > std::numeric_limits<int32_t>::max()) throw EOutOfMemory(PlatformText::SOutOfMemory);
  // Zero or negative sizes leave an empty block: null data, size 0, no exception.
  if (Size <= 0) return;
  FData = HugeAlloc(static_cast<int32_t>(Size));
  if (FData == nullptr) throw EOutOfMemory(PlatformText::SOutOfMemory);
  FSize = static_cast<int32_t>(Size);
}

THugeBlock::~THugeBlock() { HugeFree(FData); }

THugeBlock::THugeBlock(THugeBlock&& Other) noexcept
    : FData(std::exchange(Other.FData, nullptr)), FSize(std::exchange(Other.FSize, 0)) {}

THugeBlock& THugeBlock::operator=(THugeBlock&& Other) noexcept {
  // Without this test, assigning a block to itself would free the memory it goes on holding.
  if (this != &Other) {
    HugeFree(FData);
    FData = std::exchange(Other.FData, nullptr);
    FSize = std::exchange(Other.FSize, 0);
  }
  return *this;
}
