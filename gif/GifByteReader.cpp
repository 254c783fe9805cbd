/*
 * Serves bytes from one position over either a whole memory block or a file window that is
 * refilled on demand. Single bytes and takes go through Fill, larger reads are split into takes,
 * and skipping only moves the position. Lengths are checked against the remaining data before
 * anything is consumed.
 */
#include "gif/GifByteReader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"

// FBlock, FWindow and FSize are initialised in declaration order, each from the one before,
// because Block is empty once moved.
TGifByteReader::TGifByteReader(std::shared_ptr<const TByteBlock> Block)
    : FBlock(std::move(Block)), FWindow(FBlock->Bytes()), FSize(FWindow.size()) {}

TGifByteReader::TGifByteReader(std::shared_ptr<const TSharedFile> File, int64_t Start, size_t Size)
    : FFile(std::move(File)), FFileStart(Start), FSize(Size) {
  if (Start < 0 || Start + static_cast<int64_t>(Size) > FFile->Size())
    throw std::logic_error("GIF data outside the file that holds it");
}

void TGifByteReader::ReadError() { throw EReadError(PlatformText::SReadError); }

// A window starts where the position stands, so the bytes wanted next are
// read once and never moved.
void TGifByteReader::Fill(size_t Count) {
  // For a block the window already spans all the data, so only a file is ever refilled.
  if (InWindow() >= Count || !FFile || AtEnd()) return;
  const size_t Length = std::min(TakeLimit, Remaining());
  if (FBuffer.size() < Length) FBuffer.resize(TakeLimit);
  if (!FFile->ReadAt(FFileStart + static_cast<int64_t>(FPosition), FBuffer.data(), Length)) ReadError();
  FWindow = std::span<const uint8_t>(FBuffer.data(), Length);
  FWindowStart = FPosition;
}

uint8_t TGifByteReader::ReadByte() {
  if (AtEnd()) ReadError();
  Fill(1);
  const uint8_t Byte = *At();
  ++FPosition;
  return Byte;
}

uint16_t TGifByteReader::ReadWord() {
  const auto Bytes = Take(2);
  // The low byte comes first: 0x34, 0x12 gives 0x1234.
  return static_cast<uint16_t>(Bytes[0] | (Bytes[1] << 8));
}

void TGifByteReader::Read(void* Buffer, size_t Count) {
  // Checking the whole count first leaves Buffer and the position untouched when the data is too
  // short.
  if (Count > Remaining()) ReadError();
  auto* Dest = static_cast<uint8_t*>(Buffer);
  while (Count > 0) {
    // Take refuses more than a window, so 600 KiB goes as 256, 256 and 88.
    const size_t Part = std::min(Count, TakeLimit);
    std::memcpy(Dest, Take(Part).data(), Part);
    Dest += Part;
    Count -= Part;
  }
}

std::span<const uint8_t> TGifByteReader::Take(size_t Count) {
  if (Count > TakeLimit) throw std::logic_error("a take larger than the reader's window");
  if (Count > Remaining()) ReadError();
  Fill(Count);
  const std::span<const uint8_t> Bytes(At(), Count);
  FPosition += Count;
  return Bytes;
}

void TGifByteReader::Skip(size_t Count) {
  if (Count > Remaining()) ReadError();
  FPosition += Count;
}

// From must not lie past the position, or the unsigned length wraps.
std::unique_ptr<TImageData> TGifByteReader::ImageDataSince(size_t From) const {
  if (FFile)
    return std::make_unique<TImageData>(FFile, FFileStart + static_cast<int64_t>(From),
                                        static_cast<int64_t>(FPosition - From));
  return std::make_unique<TImageData>(FBlock, FBlock->Bytes().subspan(From, FPosition - From));
}

uint8_t TGifByteReader::ReadByteOrZero() { return AtEnd() ? 0 : ReadByte(); }

void TGifByteReader::ReadOrZero(void* Buffer, size_t Count) {
  // With 4 bytes left and 7 wanted, 4 are read and 3 zeroed.
  const size_t Available = std::min(Count, Remaining());
  auto* Dest = static_cast<uint8_t*>(Buffer);
  Read(Dest, Available);
  if (Count > Available) std::memset(Dest + Available, 0, Count - Available);
}
