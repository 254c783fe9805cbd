#pragma once
// A bounds-checked cursor over the memory copy of a GIF stream. The checked
// reads raise the stream's "Stream read error" when the data ends; the
// lenient ones serve the fields whose shortness the format tolerates (screen
// descriptor, global table, fixed parts of extensions, chain length bytes)
// and read the missing bytes as zero.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/kernel/ByteBlock.h"

class TGifByteReader {
 public:
  explicit TGifByteReader(std::shared_ptr<const TByteBlock> Block)
      : FBlock(std::move(Block)), FBytes(FBlock->Bytes()) {}

  // The block read, which views taken from it may hold on to.
  const std::shared_ptr<const TByteBlock>& Block() const { return FBlock; }

  size_t Position() const { return FPosition; }
  size_t Size() const { return FBytes.size(); }
  size_t Remaining() const { return FBytes.size() - FPosition; }
  bool AtEnd() const { return FPosition >= FBytes.size(); }

  uint8_t ReadByte();
  uint16_t ReadWord();
  void Read(void* Buffer, size_t Count);
  // The next Count bytes as a view into the data, consumed.
  std::span<const uint8_t> Take(size_t Count);

  // The bytes from From up to the current position.
  std::span<const uint8_t> Since(size_t From) const { return FBytes.subspan(From, FPosition - From); }

  uint8_t ReadByteOrZero();
  void ReadOrZero(void* Buffer, size_t Count);

 private:
  [[noreturn]] static void ReadError();

  std::shared_ptr<const TByteBlock> FBlock;
  std::span<const uint8_t> FBytes;
  size_t FPosition = 0;
};
