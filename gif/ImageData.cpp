/*
 * Serves a frame's stored bytes from one of three holders: a shared memory block, a range of a
 * file, or an encoder's stream. Memory is handed out as a view, while a file range is read into
 * the caller's buffer on each call.
 */
#include "gif/ImageData.h"

#include <stdexcept>

#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"
#include "platform/kernel/StringTable.h"

TImageData::TImageData(std::shared_ptr<const TByteBlock> Block, std::span<const uint8_t> Bytes)
    : FBlock(std::move(Block)), FInMemory(Bytes), FSize(static_cast<int64_t>(Bytes.size())) {
  const auto Whole = FBlock->Bytes();
  if (Bytes.data() < Whole.data() || Bytes.data() + Bytes.size() > Whole.data() + Whole.size())
    throw std::logic_error("image data outside the block that holds it");
}

TImageData::TImageData(std::shared_ptr<const TSharedFile> File, int64_t Offset, int64_t Size)
    : FFile(std::move(File)), FOffset(Offset), FSize(Size) {
  if (Offset < 0 || Size < 0 || Offset + Size > FFile->Size())
    throw std::logic_error("image data outside the file that holds it");
}

// FStream is declared before FInMemory and so initialised first; the view is taken from the stream
// this object already owns.
TImageData::TImageData(std::unique_ptr<TMemoryStream> Stream)
    : FStream(std::move(Stream)), FInMemory(FStream->Bytes()), FSize(static_cast<int64_t>(FInMemory.size())) {}

TImageData::~TImageData() = default;

std::span<const uint8_t> TImageData::Bytes(std::vector<uint8_t>& Buffer) const {
  if (!FFile) return FInMemory;
  const auto Count = static_cast<size_t>(FSize);
  if (Buffer.size() < Count) {
    Buffer.clear();  // nothing to keep: a larger buffer is not a copy of the smaller
    Buffer.resize(Count);
  }
  if (!FFile->ReadAt(FOffset, Buffer.data(), Count)) throw EReadError(PlatformText::SReadError);
  // Buffer may be longer after a larger frame, so the span is cut to Count.
  return {Buffer.data(), Count};
}
