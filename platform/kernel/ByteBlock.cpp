#include "platform/kernel/ByteBlock.h"

#include <sys/mman.h>

#include <new>

namespace {

constexpr size_t HugePage = size_t{2} << 20;

size_t RoundUp(size_t Value, size_t Unit) { return (Value + Unit - 1) / Unit * Unit; }

}  // namespace

// A huge page only backs an aligned 2 MB range, and an anonymous mapping is
// only 4 KB aligned: one page more is mapped and the ends outside the aligned
// range given back.
TByteBlock::TByteBlock(size_t Size) : FSize(Size) {
  if (Size < HugePage) {
    FData = new uint8_t[Size > 0 ? Size : 1];
    return;
  }
  const size_t Length = RoundUp(Size, HugePage);
  void* Mapping = ::mmap(nullptr, Length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Mapping == MAP_FAILED) throw std::bad_alloc();
  auto* Start = static_cast<uint8_t*>(Mapping);
  auto* Aligned = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(Start), HugePage));
  if (Aligned > Start) ::munmap(Start, static_cast<size_t>(Aligned - Start));
  const size_t Tail = static_cast<size_t>(Start + Length + HugePage - (Aligned + Length));
  if (Tail > 0) ::munmap(Aligned + Length, Tail);
  ::madvise(Aligned, Length, MADV_HUGEPAGE);  // advice only: without it the block still works
  FData = Aligned;
  FMapped = Length;
}

TByteBlock::~TByteBlock() {
  if (FMapped > 0)
    ::munmap(FData, FMapped);
  else
    delete[] FData;
}
