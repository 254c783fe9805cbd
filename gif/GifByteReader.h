#pragma once
// A bounds-checked cursor over a GIF stream: a copy of it in memory, or a
// range of an open file read through a window of bounded size, so that
// reading a large file holds the window and not the file. The checked reads
// raise the stream's "Stream read error" when the data ends; the lenient ones
// serve the fields whose shortness the format tolerates (screen descriptor,
// global table, fixed parts of extensions, chain length bytes) and read the
// missing bytes as zero.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gif/ImageData.h"
#include "platform/kernel/ByteBlock.h"
#include "platform/kernel/SharedFile.h"

class TGifByteReader {
 public:
  // The bytes of Block.
  explicit TGifByteReader(std::shared_ptr<const TByteBlock> Block);
  // Size bytes of File from Start, which the file must hold.
  TGifByteReader(std::shared_ptr<const TSharedFile> File, int64_t Start, size_t Size);

  size_t Position() const { return FPosition; }
  size_t Size() const { return FSize; }
  size_t Remaining() const { return FSize - FPosition; }
  bool AtEnd() const { return FPosition >= FSize; }

  uint8_t ReadByte();
  uint16_t ReadWord();
  void Read(void* Buffer, size_t Count);
  // The next Count bytes, consumed: a view that holds until the next read.
  // Count is at most a window (TakeLimit), far above a sub-block's 255.
  std::span<const uint8_t> Take(size_t Count);
  // Consumes the next Count bytes without looking at them.
  void Skip(size_t Count);

  // The bytes from From up to the current position, as a frame keeps them:
  // a view into the block, or that range of the file.
  std::unique_ptr<TImageData> ImageDataSince(size_t From) const;

  uint8_t ReadByteOrZero();
  void ReadOrZero(void* Buffer, size_t Count);

  static constexpr size_t TakeLimit = size_t{256} << 10;

 private:
  [[noreturn]] static void ReadError();
  // Makes at least Count bytes from the position readable in the window
  // (fewer only at the end of the data).
  void Fill(size_t Count);
  size_t InWindow() const {
    const size_t End = FWindowStart + FWindow.size();
    return FPosition < End ? End - FPosition : 0;
  }
  const uint8_t* At() const { return FWindow.data() + (FPosition - FWindowStart); }

  std::shared_ptr<const TByteBlock> FBlock;
  std::shared_ptr<const TSharedFile> FFile;
  int64_t FFileStart = 0;
  std::vector<uint8_t> FBuffer;          // the window's bytes when read from a file
  std::span<const uint8_t> FWindow;      // the bytes at hand, from FWindowStart
  size_t FWindowStart = 0;
  size_t FSize = 0;
  size_t FPosition = 0;
};
