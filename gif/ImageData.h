#pragma once
// TImageData: a frame's stored code stream (the minimum code size, the data
// sub-blocks with their length bytes and the terminator), never changed once
// made. A frame read from a file is a view into the one block that holds the
// whole file, shared by every frame read from it, so a picture costs its
// file's size once; an encoded frame holds the encoder's own bytes.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/kernel/ByteBlock.h"

class TMemoryStream;

class TImageData {
 public:
  // Bytes lying within File, which stays alive as long as this does.
  TImageData(std::shared_ptr<const TByteBlock> File, std::span<const uint8_t> Bytes);
  // What an encoder wrote into Stream.
  explicit TImageData(std::unique_ptr<TMemoryStream> Stream);
  ~TImageData();
  TImageData(const TImageData&) = delete;
  TImageData& operator=(const TImageData&) = delete;

  std::span<const uint8_t> Bytes() const { return FBytes; }
  const uint8_t* Memory() const { return FBytes.data(); }
  int64_t Size() const { return static_cast<int64_t>(FBytes.size()); }

 private:
  std::shared_ptr<const TByteBlock> FFile;
  std::unique_ptr<TMemoryStream> FStream;
  std::span<const uint8_t> FBytes;
};
