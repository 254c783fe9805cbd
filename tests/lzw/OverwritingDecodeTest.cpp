// Decoding over pixels that hold anything gives the very bytes a decode over
// zeroed pixels gives: row ends, rows the data does not reach and the rest of
// a row it stops in all become zero, also when the decode fails, before its
// first code too.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "DibImage.h"
#include "gif/LzwStreams.h"
#include "lzw/LzwDecoder.h"
#include "platform/classes/Stream.h"

namespace lzwtest {
namespace {

struct TOverwriteCase {
  std::string Name;
  int32_t EncodedWidth, EncodedHeight;   // the picture the codes hold
  int32_t Width, Height;                 // the pixel array decoded into
  uint16_t BitCount;
  bool Interlaced;
  int64_t Keep = -1;                     // keep only this many bytes (-1: all)
  int CodeSize = 0;                      // replaces the stream's first byte (0: kept)
};

std::vector<uint8_t> CodesOf(const TOverwriteCase& C, std::mt19937& Random) {
  const TDibImage picture =
      RandomImage(Random, C.EncodedWidth, C.EncodedHeight, C.BitCount, 1u << C.BitCount);
  TMemoryStream codes;
  LZWEncode(codes, picture.Header, C.Interlaced, picture.Pixels.data(), {});
  std::vector<uint8_t> bytes = codes.Bytes();
  if (C.CodeSize != 0) bytes[0] = static_cast<uint8_t>(C.CodeSize);
  if (C.Keep >= 0 && static_cast<size_t>(C.Keep) < bytes.size()) bytes.resize(static_cast<size_t>(C.Keep));
  return bytes;
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& Codes, const TOverwriteCase& C, TPixelsStart Start,
                            uint8_t Fill) {
  TDibImage image(C.Width, C.Height, C.BitCount, Fill);
  TByteSource source{Codes};
  try {
    DecodeCodeStream(source, TDibRows{C.Width, C.Height, C.BitCount}, C.Interlaced, static_cast<uint8_t>(C.BitCount),
                     image.Pixels.data(), {}, Start);
  } catch (const std::exception&) {
    // a stream cut inside a block fails; the pixels decoded so far count
  }
  return image.Pixels;
}

TEST(DecodeCodeStream, OverUnsetPixelsWritesWhatZeroedPixelsHold) {
  const TOverwriteCase cases[] = {
      {"WholeFourBitWithRowPadding", 13, 7, 13, 7, 4, false},
      {"WholeOneBitWithRowPadding", 21, 5, 21, 5, 1, false},
      {"WholeEightBitInterlaced", 7, 19, 7, 19, 8, true},
      {"DataEndsAfterSomeRows", 10, 3, 10, 9, 4, false},
      {"DataEndsInsideARow", 7, 5, 6, 9, 8, false},
      {"DataEndsInsideAPassInterlaced", 9, 6, 9, 23, 1, true},
      {"StreamCutInsideABlock", 40, 30, 40, 30, 4, false, 60},
      {"StreamCutInterlaced", 33, 40, 33, 40, 8, true, 200},
      {"OnlyTheCodeSizeByte", 5, 5, 5, 5, 4, false, 1},
      {"NoBytesAtAll", 5, 5, 5, 5, 4, false, 0},
      {"CodeSizeOutOfRange", 5, 5, 5, 5, 8, false, -1, 12},
  };
  std::mt19937 random(77);
  for (const TOverwriteCase& c : cases) {
    const std::vector<uint8_t> codes = CodesOf(c, random);
    EXPECT_EQ(Decode(codes, c, TPixelsStart::Unset, 0xA5), Decode(codes, c, TPixelsStart::Zeroed, 0)) << c.Name;
  }
}

}  // namespace
}  // namespace lzwtest
