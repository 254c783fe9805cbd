// libFuzzer over the LZW decoder. The first five bytes choose the frame
// (flags: interlaced, progress on, DIB bit count; colour depth; width; height),
// the rest is the code stream. Only the system's own failures are expected.
// Whatever decodes must decode the same over pixels holding anything, and
// survive a round trip through the encoder unchanged, so encoder faults crash
// the run too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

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
  return 0;
}
