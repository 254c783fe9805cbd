// libFuzzer over the LZW decoder. The first five bytes choose the frame
// (flags: interlaced, progress on, DIB bit count; colour depth; width; height),
// the rest is the code stream. Only the system's own failures are expected.
// Whatever decodes must survive a round trip through the encoder unchanged,
// so encoder faults crash the run too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lzw/LzwDecoder.h"
#include "lzw/LzwEncoder.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"

namespace {

BITMAPINFOHEADER HeaderOf(int32_t Width, int32_t Height, uint16_t BitCount) {
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = Width;
  header.biHeight = Height;
  header.biPlanes = 1;
  header.biBitCount = BitCount;
  header.biSizeImage = static_cast<uint32_t>(((Width * BitCount + 31) / 32) * 4 * Height);
  return header;
}

std::vector<uint8_t> Decode(TMemoryStream& Source, const BITMAPINFOHEADER& Header, bool Interlaced,
                            uint8_t Depth, const TCodecProgress& Progress) {
  std::vector<uint8_t> pixels(Header.biSizeImage, 0);
  LZWDecode(Source, Header, Interlaced, Depth, pixels.data(), Progress);
  return pixels;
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
  const BITMAPINFOHEADER header = HeaderOf(width, height, bitCount);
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

  TMemoryStream source;
  source.WriteBuffer(Data + 5, static_cast<int64_t>(Size - 5));
  source.SetPosition(0);
  std::vector<uint8_t> decoded;
  try {
    decoded = Decode(source, header, interlaced, depth, progress);
  } catch (const Exception&) {
    return 0;
  }

  TMemoryStream encoded;
  LZWEncode(encoded, header, interlaced, decoded.data(), encoderProgress);
  encoded.SetPosition(0);
  if (Decode(encoded, header, interlaced, static_cast<uint8_t>(bitCount), progress) != decoded) std::abort();
  return 0;
}
