#include "gif/ImageData.h"

#include <stdexcept>

#include "platform/classes/Stream.h"

TImageData::TImageData(std::shared_ptr<const TByteBlock> File, std::span<const uint8_t> Bytes)
    : FFile(std::move(File)), FBytes(Bytes) {
  const auto Whole = FFile->Bytes();
  if (Bytes.data() < Whole.data() || Bytes.data() + Bytes.size() > Whole.data() + Whole.size())
    throw std::logic_error("image data outside the file block that holds it");
}

TImageData::TImageData(std::unique_ptr<TMemoryStream> Stream)
    : FStream(std::move(Stream)), FBytes(FStream->Bytes()) {}

TImageData::~TImageData() = default;
