// Hand-made code streams for the decoder's rules: widths, clears, the full
// table, the special codes, packing into 1- and 4-bit rows, interlacing and
// what happens when the data stops early.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CodeStreamBuilder.h"
#include "DibImage.h"
#include "gif/LzwStreams.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"

namespace lzwtest {
namespace {

TMemoryStream StreamOf(const std::vector<uint8_t>& Bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  stream.SetPosition(0);
  return stream;
}

struct TDecodeCase {
  std::string Name;
  std::vector<uint8_t> Stream;
  int32_t Width, Height;
  uint16_t BitCount;
  uint8_t BitsPerPixel;
  bool Interlaced;
  std::vector<uint8_t> Indices;  // picture order; unwritten pixels stay 0
};

std::vector<uint8_t> Decode(const TDecodeCase& C) {
  TDibImage image(C.Width, C.Height, C.BitCount);
  TMemoryStream source = StreamOf(C.Stream);
  LZWDecode(source, image.Header, C.Interlaced, C.BitsPerPixel, image.Pixels.data(), {});
  return image.Indices();
}

std::vector<uint8_t> Roots(uint32_t MinCodeSize, const std::vector<uint32_t>& Codes, bool WithEnd = true) {
  TCodeStreamBuilder b(MinCodeSize);
  b.Clear();
  for (uint32_t c : Codes) b.Code(c);
  if (WithEnd) b.End();
  return b.Stream();
}

// 4091 zeros fill the table (entries 6 to 4095 are all "0 0"); the codes after
// it are 12 bits wide and add nothing: 1, then 4095 (two zeros), then 1.
std::vector<uint8_t> FullTableStream() {
  TCodeStreamBuilder b(2);
  b.Clear().Code(0);
  for (int i = 0; i < 4090; ++i) b.Code(0);
  EXPECT_EQ(b.Width(), 12u);
  b.Raw(1, 12).Raw(4095, 12).Raw(1, 12).Raw(5, 12);
  return b.Stream();
}

std::vector<uint8_t> FullTableIndices() {
  std::vector<uint8_t> v(4091, 0);
  v.insert(v.end(), {1, 0, 0, 1});
  return v;
}

TEST(LZWDecode, FollowsTheCodeRules) {
  const TDecodeCase cases[] = {
      // m = 2, one bit per pixel: clear 4, end 5, codes 3 bits wide until the
      // entry about to be added reaches 8; the fourth code after the clear is
      // then read 4 bits wide.
      {"FourthCodeAfterClearIsFourBitsWide",
       {0x02,              // minimum code size 2
        0x03,              // sub-block of 3 bytes:
        0x0C, 0x7C, 0x05,  // 4 (3 bits) 1 (3) 0 (3) 6 (3) 7 (4 bits) 5 (4): 1 | 0 | 1 0 | 0 1
        0x00},             // terminator
       6, 1, 1, 1, false, {1, 0, 1, 0, 0, 1}},
      {"CodeSizeNineIsAccepted", Roots(9, {3, 4, 200}), 3, 1, 8, 8, false, {3, 4, 200}},
      // KwKwK: code 6 is the entry about to be defined: old string 1 plus its first pixel.
      {"CodeEqualToNextFreeRepeatsFirstPixel", Roots(2, {1, 6}), 3, 1, 8, 1, false, {1, 1, 1}},
      // m = 3: code 13 is beyond the next free entry 10 and decodes by the same rule.
      {"CodeBeyondNextFreeActsLikeNextFree", Roots(3, {1, 13}), 3, 1, 8, 1, false, {1, 1, 1}},
      {"StreamWithoutLeadingClear",
       [] {
         TCodeStreamBuilder b(2);
         b.Code(1).Code(0).Code(6).End();
         return b.Stream();
       }(),
       4, 1, 8, 1, false, {1, 0, 1, 0}},
      // A clear at 4 bits resets the width: the codes after it are 3 bits again.
      {"ClearRestoresTheInitialWidth",
       [] {
         TCodeStreamBuilder b(2);
         b.Clear().Code(1).Code(0).Code(6).Code(7);
         EXPECT_EQ(b.Width(), 4u);
         b.Clear().Code(0).Code(1).Code(6).End();
         return b.Stream();
       }(),
       10, 1, 8, 1, false, {1, 0, 1, 0, 0, 1, 0, 1, 0, 1}},
      // An end code right after a clear ends the frame and writes nothing;
      // the pixels after it stay 0.
      {"EndCodeRightAfterClearEndsTheFrame",
       [] {
         TCodeStreamBuilder b(2);
         b.Clear().Code(1).Clear().End().Raw(1, 3).Raw(1, 3);
         return b.Stream();
       }(),
       3, 1, 8, 1, false, {1, 0, 0}},
      // A clear right after a clear is a clear again and writes nothing, also
      // when the width had grown before the first one.
      {"ClearAfterClearWritesNothing",
       [] {
         TCodeStreamBuilder b(2);
         b.Clear().Clear().Code(1).Code(0).Code(6).Code(7);
         EXPECT_EQ(b.Width(), 4u);
         b.Clear().Clear().Clear().Code(1).Clear().Code(0).Code(0).End();
         return b.Stream();
       }(),
       10, 1, 8, 1, false, {1, 0, 1, 0, 0, 1, 1, 0, 0, 0}},
      // Some encoders clear before every pixel, and once more before the end.
      {"ClearBeforeEveryPixel",
       [] {
         TCodeStreamBuilder b(3);
         for (uint32_t c : {5u, 2u, 7u, 0u}) b.Clear().Code(c);
         b.Clear().End();
         return b.Stream();
       }(),
       2, 2, 8, 3, false, {5, 2, 7, 0}},
      // Codes below the clear code are masked to the frame's colour depth.
      {"RootsAreMaskedToTheColourDepth", Roots(8, {0x2F, 0x11}), 2, 1, 8, 4, false, {0x0F, 0x01}},
      // m = 3. Before the clear, entry 14 is 12 0 = "1 0 0 0". After it, entry 12
      // becomes "1 1", code 14 arrives beyond the next free entry 12 and so
      // becomes the prefix of entry 13; 13 then walks into the old entry 14,
      // whose string is now "1 1 0" and no longer four pixels long.
      {"EntryLeftFromBeforeClearFollowsItsRedefinedPrefix",
       [] {
         TCodeStreamBuilder b(3);
         b.Clear().Code(1).Code(0).Code(10).Code(11).Code(12).Code(13);
         b.Clear().Code(1).Code(1).Code(1).Code(14).Code(0).Code(13).End();
         return b.Stream();
       }(),
       22, 1, 8, 1, false, {1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, /* after the clear: */ 1, 1, 1, 1, 1, 0, 1, 1, 0, 0}},
      {"TableFullKeepsTwelveBitsAndAddsNothing", FullTableStream(), 4095, 1, 8, 1, false, FullTableIndices()},
      // Stored bottom-up: picture row 0 is the last row in memory.
      {"RowsFillTopDown", Roots(2, {1, 0, 0, 1}), 2, 2, 8, 1, false, {1, 0, 0, 1}},
      {"InterlacedThreeRows", Roots(2, {1, 2, 3}), 1, 3, 8, 2, true, {1, 3, 2}},
      {"InterlacedFiveRows", Roots(3, {1, 2, 3, 4, 5}), 1, 5, 8, 3, true, {1, 4, 3, 5, 2}},
      {"InterlacedOneRow", Roots(2, {3, 2}), 1, 1, 8, 2, true, {3}},
      {"FourBitRows", Roots(4, {1, 2, 3, 4, 5, 6}), 3, 2, 4, 4, false, {1, 2, 3, 4, 5, 6}},
      {"OneBitRows", Roots(2, {1, 0, 1, 1, 0, 0, 1, 1, 1, 1}), 10, 1, 1, 1, false,
       {1, 0, 1, 1, 0, 0, 1, 1, 1, 1}},
      // The last sub-block ends right after the last pixel's code.
      {"NoEndCodeAfterLastPixel", Roots(2, {1, 0, 1}, false), 3, 1, 8, 1, false, {1, 0, 1}},
      {"ZeroLengthBlockInsideTheChain",
       [] {
         TCodeStreamBuilder b(4);
         b.Clear();
         for (uint32_t c : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) b.Code(c);
         b.End();
         return b.Stream({2, 0, 255});
       }(),
       8, 1, 8, 4, false, {1, 2, 3, 4, 5, 6, 7, 8}},
      // The chain stops after the first row's codes: that row is kept, the rest
      // stays 0, and the decode ends normally.
      {"TruncatedDataKeepsDecodedRows", Roots(2, {1, 1, 1}, false), 3, 2, 8, 1, false, {1, 1, 1, 0, 0, 0}},
      // Clear and 1 take 18 of the 24 bits; the next 9-bit code would need 3
      // bits past the last byte, so it is never read.
      {"DataEndingMidCodeKeepsWholeCodes",
       [] {
         TCodeStreamBuilder b(8);
         b.Clear().Code(1).Raw(0x3F, 6);
         return b.Stream({255}, false);
       }(),
       2, 1, 8, 8, false, {1, 0}},
      {"NothingButTheCodeSize", {0x02}, 2, 1, 8, 1, false, {0, 0}},
      {"HeightZero", Roots(2, {1, 1}), 2, 0, 8, 1, false, {}},
      // A length byte promising more bytes than there are is never read when
      // the end code comes first.
      {"ShortBlockAfterEndIsNotRead",
       [] {
         auto s = Roots(2, {1});
         s.push_back(9);
         s.push_back(1);
         return s;
       }(),
       1, 1, 8, 1, false, {1}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c), c.Indices) << c.Name;
}

// Bytes, not indices: the packing and padding of 1- and 4-bit rows.
TEST(LZWDecode, PacksOneAndFourBitRowsHighBitsFirst) {
  TDibImage four(3, 2, 4);
  TMemoryStream s4 = StreamOf(Roots(4, {1, 2, 3, 4, 5, 6}));
  LZWDecode(s4, four.Header, false, 4, four.Pixels.data(), {});
  // bottom row first: picture row 1 = 4 5 6, then row 0 = 1 2 3; rows padded to 4 bytes
  EXPECT_EQ(four.Pixels, (std::vector<uint8_t>{0x45, 0x60, 0, 0, 0x12, 0x30, 0, 0}));

  TDibImage one(10, 1, 1);
  TMemoryStream s1 = StreamOf(Roots(2, {1, 0, 1, 1, 0, 0, 1, 1, 1, 1}));
  LZWDecode(s1, one.Header, false, 1, one.Pixels.data(), {});
  EXPECT_EQ(one.Pixels, (std::vector<uint8_t>{0xB3, 0xC0, 0, 0}));
}

// An index wider than the DIB's pixels is stored as the format describes:
// shifted within its byte, spilling into its neighbours' bits.
TEST(LZWDecode, WideIndexInNarrowRowSpillsLikeSinglePixelStores) {
  TDibImage four(2, 1, 4);
  TMemoryStream s4 = StreamOf(Roots(8, {0x1F, 0x3C}));
  LZWDecode(s4, four.Header, false, 8, four.Pixels.data(), {});
  EXPECT_EQ(four.Pixels[0], static_cast<uint8_t>((0x1F << 4) | 0x3C));
  TDibImage one(2, 1, 1);
  TMemoryStream s1 = StreamOf(Roots(2, {1, 3}));
  LZWDecode(s1, one.Header, false, 2, one.Pixels.data(), {});
  EXPECT_EQ(one.Pixels[0], 0xC0);
}

TEST(LZWDecode, WidthZeroStoresNothing) {
  TDibImage image(0, 3, 8);
  std::vector<uint8_t> guard(16, 0xEE);
  TMemoryStream source = StreamOf(Roots(2, {1, 1, 1, 1}));
  LZWDecode(source, image.Header, false, 1, guard.data(), {});
  EXPECT_EQ(guard, std::vector<uint8_t>(16, 0xEE));
}

struct TFailureCase {
  std::string Name;
  std::vector<uint8_t> Stream;
  std::string Message;
};

// prefix[6] = 7 (the first code after the clear was 7, not yet defined), and
// prefix[7] = 6: decoding 6 walks 6, 7, 6, ... until the stack is full.
std::vector<uint8_t> CycleStream() {
  TCodeStreamBuilder b(2);
  b.Clear().Code(7).Code(6).Code(0).Code(6).End();
  return b.Stream();
}

TEST(LZWDecode, Failures) {
  const TFailureCase cases[] = {
      {"CodeSizeOne", {0x01, 0x01, 0x00, 0x00}, "GIF code size not in range 2 to 9"},
      {"CodeSizeZero", {0x00, 0x00}, "GIF code size not in range 2 to 9"},
      {"CodeSizeTen", {0x0A, 0x01, 0x00, 0x00}, "GIF code size not in range 2 to 9"},
      {"CodeSize255", {0xFF}, "GIF code size not in range 2 to 9"},
      {"EmptyStream", {}, "Stream read error"},
      {"ChainCycle", CycleStream(), "GIF encoded data is corrupt"},
      // Entry 7 = 6 0 before the clear; after it 7 comes as the first code and
      // entry 6 becomes 7 0: decoding 6 walks 6, 7, 6, ...
      {"CycleThroughEntryLeftFromBeforeClear",
       [] {
         TCodeStreamBuilder b(2);
         b.Clear().Code(1).Code(6).Code(0).Clear().Code(7).Code(0).Code(6).End();
         return b.Stream();
       }(),
       "GIF encoded data is corrupt"},
      // A length byte of 9 with only 2 bytes after it, needed for the first code.
      {"ShortBlockThatIsNeeded", {0x02, 0x09, 0x0C, 0x00}, "Stream read error"},
  };
  for (const auto& c : cases) {
    TDibImage image(8, 8, 8);
    TMemoryStream source = StreamOf(c.Stream);
    try {
      LZWDecode(source, image.Header, false, 1, image.Pixels.data(), {});
      ADD_FAILURE() << c.Name << ": no failure";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), c.Message) << c.Name;
      const bool readError = c.Message == "Stream read error";
      EXPECT_EQ(dynamic_cast<const EReadError*>(&E) != nullptr, readError) << c.Name;
      EXPECT_EQ(dynamic_cast<const EInvalidGraphicOperation*>(&E) != nullptr, !readError) << c.Name;
    }
  }
}

// Entries left from before a clear are still reachable through an undefined
// first code; without a cycle such a chain decodes and is not corrupt.
TEST(LZWDecode, StaleChainWithoutCycleDecodes) {
  TCodeStreamBuilder b(2);
  b.Clear().Code(1).Code(0).Code(6);   // entry 6 = 1 0, entry 7 = 0 1
  b.Clear().Code(7).Code(0);           // 7 as a first code is the pixel 7 & 1; entry 6 = 7 0
  b.Code(6).End();                     // 6 walks into the old entry 7 = 0 1: 0 1 0
  TDibImage image(9, 1, 8);
  TMemoryStream source = StreamOf(b.Stream());
  LZWDecode(source, image.Header, false, 1, image.Pixels.data(), {});
  EXPECT_EQ(image.Indices(), (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 0, 1, 0}));
}

}  // namespace
}  // namespace lzwtest
