#pragma once
// TImageData: a frame's stored code stream (the minimum code size, the data
// sub-blocks with their length bytes and the terminator), never changed once
// made. A frame read from a large file is a range of that file, kept open
// and read when the frame is decoded or saved, so a playing picture holds no
// more of its file than the frame at hand. A frame read from a small file
// or a stream in memory is a view into the one block that holds a copy of
// those bytes, shared by every frame read from them; an encoded frame holds
// the encoder's own bytes.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "lzw/ThreadScratch.h"
#include "platform/kernel/ByteBlock.h"
#include "platform/kernel/SharedFile.h"

class TMemoryStream;

// The bytes a frame's data is read into from its file, kept from one frame
// to the next on each thread.
struct TStoredBytes {
  std::vector<uint8_t> Bytes;
};
using TImageDataBuffer = TThreadScratch<TStoredBytes>;

class TImageData {
 public:
  // Bytes lying within Block, which stays alive as long as this does.
  TImageData(std::shared_ptr<const TByteBlock> Block, std::span<const uint8_t> Bytes);
  // Size bytes of File from Offset.
  TImageData(std::shared_ptr<const TSharedFile> File, int64_t Offset, int64_t Size);
  // What an encoder wrote into Stream.
  explicit TImageData(std::unique_ptr<TMemoryStream> Stream);
  ~TImageData();
  TImageData(const TImageData&) = delete;
  TImageData& operator=(const TImageData&) = delete;

  int64_t Size() const { return FSize; }
  // The bytes where they lie in memory; those of a file read into Buffer,
  // which is grown when too small and never shrunk, so that one buffer
  // serves frame after frame. Raises EReadError ("Stream read error") when
  // the file no longer holds them: cut short, or written to since it was read.
  std::span<const uint8_t> Bytes(std::vector<uint8_t>& Buffer) const;

 private:
  std::shared_ptr<const TByteBlock> FBlock;
  std::unique_ptr<TMemoryStream> FStream;
  std::shared_ptr<const TSharedFile> FFile;
  std::span<const uint8_t> FInMemory;  // empty for a file's range
  int64_t FOffset = 0;                 // in FFile
  int64_t FSize = 0;
};
