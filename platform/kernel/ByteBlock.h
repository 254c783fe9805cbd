#pragma once
// TByteBlock: bytes read in once and then kept, such as a whole GIF stream.
// The block is not zero-filled, as its filler writes every byte. A large block
// asks the kernel for huge pages: filling 100 MB in 4 KB pages costs some
// 25,000 page faults, longer than reading the file; where huge pages are not
// to be had the block is an ordinary one.
#include <cstddef>
#include <cstdint>
#include <span>

class TByteBlock {
 public:
  // Raises std::bad_alloc when Size bytes cannot be had.
  explicit TByteBlock(size_t Size);
  ~TByteBlock();
  TByteBlock(const TByteBlock&) = delete;
  TByteBlock& operator=(const TByteBlock&) = delete;

  uint8_t* Data() { return FData; }
  const uint8_t* Data() const { return FData; }
  size_t Size() const { return FSize; }
  std::span<const uint8_t> Bytes() const { return {FData, FSize}; }

 private:
  uint8_t* FData = nullptr;
  size_t FSize = 0;
  size_t FMapped = 0;  // bytes mapped for a large block; 0 for one from the heap
};
