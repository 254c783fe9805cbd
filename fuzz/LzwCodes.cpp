// libFuzzer over the LZW decoder. The first five bytes choose the frame
// (flags: interlaced, progress on, DIB bit count, full-table rule, free
// pixels; colour depth; width; height), the rest is the code stream. Only the
// system's own failures are expected. Whatever decodes must decode the same
// over pixels holding anything, and survive a round trip through the DIB
// encoder unchanged, and one through the flat-index encoder with the options
// the flags choose (a free pixel coming back as its own index or the
// alternative), so encoder faults crash the run too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "lzw/IndexEncoder.h"
#include "lzw/LzwDecoder.h"
#include "lzw/LzwEncoder.h"
#include "lzw/LzwError.h"

namespace {

// Over zeroed pixels, or over pixels holding anything, which must end the
// same, also when the decode fails. True when it decodes.
bool Decode(std::span<const uint8_t> Codes, const TDibRows& Rows, bool Interlaced, uint8_t Depth,
            const TCodecProgress& Progress, std::vector<uint8_t>& Pixels, TPixelsStart Start = TPixelsStart::Zeroed) {
  Pixels.assign(static_cast<size_t>(Rows.RowSize() * Rows.Height), Start == TPixelsStart::Zeroed ? 0 : 0xA5);
  TByteSource source{Codes};
  try {
    DecodeCodeStream(source, Rows, Interlaced, Depth, Pixels.data(), Progress, Start);
  } catch (const ELzwError&) {
    return false;
  }
  if (source.Consumed > Codes.size()) std::abort();
  return true;
}

struct TVectorSink final : TByteSink {
  std::vector<uint8_t> Bytes;
  void Write(const uint8_t* Data, size_t Count) override { Bytes.insert(Bytes.end(), Data, Data + Count); }
};

// Pixel K of a DIB's rows, counted from the top row, as the codec stores them.
uint8_t PixelAt(const std::vector<uint8_t>& Pixels, const TDibRows& Rows, size_t K) {
  const size_t x = K % static_cast<size_t>(Rows.Width);
  const size_t y = K / static_cast<size_t>(Rows.Width);
  const uint8_t* row = Pixels.data() + (static_cast<size_t>(Rows.Height) - 1 - y) * static_cast<size_t>(Rows.RowSize());
  const uint32_t perByte = 8u / Rows.BitCount;
  const uint32_t shift = 8 - Rows.BitCount * (static_cast<uint32_t>(x % perByte) + 1);
  return static_cast<uint8_t>(row[x / perByte] >> shift & ((1u << Rows.BitCount) - 1));
}

// The decoded pixels one byte each through the flat-index encoder, and back.
void FlatRoundTrip(const std::vector<uint8_t>& Decoded, const TDibRows& Rows, uint8_t Flags, uint8_t Depth,
                   std::span<const uint8_t> Codes) {
  const size_t count = static_cast<size_t>(Rows.Width) * static_cast<size_t>(Rows.Height);
  std::vector<uint8_t> indices(count);
  uint32_t highest = 0;
  for (size_t k = 0; k < count; ++k) highest = std::max<uint32_t>(highest, indices[k] = PixelAt(Decoded, Rows, k));
  TLzwIndices input;
  input.Indices = indices.data();
  input.Count = count;
  input.MinCodeSize = 2;
  while ((1u << input.MinCodeSize) <= highest) ++input.MinCodeSize;
  // a size larger than the pixels need, at times
  if (Flags & 0x80 && input.MinCodeSize < 8) ++input.MinCodeSize;
  input.FullTable = static_cast<TFullTableRule>((Flags >> 4) % 3);
  std::vector<uint8_t> free(count);
  if (Flags & 0x40) {
    for (size_t k = 0; k < count; ++k) free[k] = Codes.empty() ? 1 : Codes[k % Codes.size()] & 1;
    input.Free = free.data();
    input.Alternative = static_cast<uint8_t>(Depth * 37 % (1u << input.MinCodeSize));
  }
  TVectorSink encoded;
  EncodeIndices(encoded, input);
  const TDibRows flat{Rows.Width, Rows.Height, 8};
  std::vector<uint8_t> again;
  if (!Decode(encoded.Bytes, flat, false, static_cast<uint8_t>(input.MinCodeSize), {}, again)) std::abort();
  for (size_t k = 0; k < count; ++k) {
    const uint8_t pixel = PixelAt(again, flat, k);
    if (pixel != indices[k] && !(input.Free != nullptr && free[k] && pixel == input.Alternative)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 5) return 0;
  const bool interlaced = Data[0] & 1;
  const bool withProgress = Data[0] & 2;
  const uint16_t bitCount = (const uint16_t[]){1, 4, 8, 8}[(Data[0] >> 2) & 3];
  const uint8_t depth = static_cast<uint8_t>(1 + Data[1] % 8);
  const int32_t width = (Data[2] | Data[3] << 8) & 0x1FF;
  const int32_t height = Data[4];
  const TDibRows rows{width, height, bitCount};
  // The encoder's interlaced reports follow row numbers and may pass 100 on
  // the last row (at most the row after it, height + 1).
  TCodecProgress progress, encoderProgress;
  if (withProgress) {
    progress = [](TCodecStage, uint8_t Percent, const std::string&) {
      if (Percent > 100) std::abort();
    };
    encoderProgress = [](TCodecStage, uint8_t Percent, const std::string&) {
      if (Percent > 200) std::abort();
    };
  }

  const std::span<const uint8_t> codes(Data + 5, Size - 5);
  std::vector<uint8_t> decoded, overwritten;
  const bool decodes = Decode(codes, rows, interlaced, depth, progress, decoded);
  if (Decode(codes, rows, interlaced, depth, {}, overwritten, TPixelsStart::Unset) != decodes) std::abort();
  if (overwritten != decoded) std::abort();
  if (!decodes) return 0;

  TVectorSink encoded;
  EncodeCodeStream(encoded, rows, interlaced, decoded.data(), encoderProgress);
  std::vector<uint8_t> again;
  if (!Decode(encoded.Bytes, rows, interlaced, static_cast<uint8_t>(bitCount), progress, again)) std::abort();
  if (again != decoded) std::abort();
  if (width > 0 && height > 0) FlatRoundTrip(decoded, rows, Data[0], depth, codes);
  return 0;
}
