#include "gif/GifByteReader.h"

#include <cstring>

#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"

void TGifByteReader::ReadError() { throw EReadError(PlatformText::SReadError); }

uint8_t TGifByteReader::ReadByte() {
  if (AtEnd()) ReadError();
  return FBytes[FPosition++];
}

uint16_t TGifByteReader::ReadWord() {
  const auto Bytes = Take(2);
  return static_cast<uint16_t>(Bytes[0] | (Bytes[1] << 8));
}

void TGifByteReader::Read(void* Buffer, size_t Count) {
  const auto Bytes = Take(Count);
  if (Count > 0) std::memcpy(Buffer, Bytes.data(), Count);
}

std::span<const uint8_t> TGifByteReader::Take(size_t Count) {
  if (Count > Remaining()) ReadError();
  const auto Bytes = FBytes.subspan(FPosition, Count);
  FPosition += Count;
  return Bytes;
}

uint8_t TGifByteReader::ReadByteOrZero() { return AtEnd() ? 0 : FBytes[FPosition++]; }

void TGifByteReader::ReadOrZero(void* Buffer, size_t Count) {
  const size_t Available = Count < Remaining() ? Count : Remaining();
  auto* Dest = static_cast<uint8_t*>(Buffer);
  if (Available > 0) std::memcpy(Dest, FBytes.data() + FPosition, Available);
  std::memset(Dest + Available, 0, Count - Available);
  FPosition += Available;
}
