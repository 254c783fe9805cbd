// DecodeToDIBStream: the DIB file image a frame decodes to.
#include <gtest/gtest.h>

#include <cstring>

#include "gif/FrameDecoding.h"
#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tests/support/GifBuilder.h"

using namespace support;

namespace {

// Separate copies of the file header (14 bytes) and the info header (40 bytes) that open a DIB.
// Padding may fall between the members, so the struct is filled member by member and not laid over
// the bytes.
struct TDIBHeaders {
  BITMAPFILEHEADER File;
  BITMAPINFOHEADER Info;
};

// Copies instead of casting because the info header starts at byte 14, which is not aligned for
// its 32-bit fields. DIB must hold at least 54 bytes; the length is not checked here.
TDIBHeaders HeadersOf(const TBytes& DIB) {
  TDIBHeaders Headers;
  std::memcpy(&Headers.File, DIB.data(), sizeof Headers.File);
  std::memcpy(&Headers.Info, DIB.data() + sizeof Headers.File, sizeof Headers.Info);
  return Headers;
}

// The palette follows both headers, at 14 + 40 = 54. The pointer reaches into DIB, so it is valid
// while that buffer lives and keeps its size.
const RGBQUAD* QuadsOf(const TBytes& DIB) { return reinterpret_cast<const RGBQUAD*>(DIB.data() + 54); }

// A single-frame image of the given descriptor and code stream, read without decoding.
void LoadFrame(TGIFImage& Image, uint16_t Width, uint16_t Height, uint8_t Bits, const TBytes& Codes,
               uint8_t ImageFlags = 0) {
  std::vector<uint32_t> Table;
  for (int I = 0; I < (1 << Bits); ++I) Table.push_back(static_cast<uint32_t>(I * 0x010203));
  // In the screen flags 0x80 announces a global table and the low three bits hold its depth less
  // one, so 5 bits give 0x84 and 32 entries. Bits must therefore lie in 1 to 8, and the table
  // above must have exactly that many entries.
  Load(Image,
       TGifBuilder()
           .Header()
           .Screen(Width, Height, static_cast<uint8_t>(0x80 | (Bits - 1)))
           .Table(Table)
           .Descriptor(0, 0, Width, Height, ImageFlags)
           .Raw(Codes)
           .Trailer()
           .Bytes(),
       false);
}

// Turns both outcomes into text: the message on failure, an empty string on success. Exceptions of
// other types pass through and fail the test.
std::string DecodeFailure(TGIFFrame& Frame, TMemoryStream& Stream) {
  try {
    Frame.DecodeToDIBStream(Stream);
  } catch (const Exception& Error) {
    return Error.Message();
  }
  return "";
}

}  // namespace

TEST(Decoding, HeadersOfAnEightBitFrame) {
  TGIFImage Image;
  LoadFrame(Image, 3, 2, 5, LiteralCodeStream(5, {1, 2, 3, 4, 5, 31}));
  const TBytes DIB = DecodeFrame(*Image.Frames(0));
  const TDIBHeaders H = HeadersOf(DIB);
  // The bytes "BM" read as a little-endian word. The casts give EXPECT_EQ temporaries to bind to,
  // since it takes its arguments by reference, which a compiler may refuse for fields of a packed
  // header.
  EXPECT_EQ(static_cast<unsigned>(H.File.bfType), 0x4D42u);
  // The palette is written at the full 256 entries of the 8-bit format although the table has 32,
  // so the pixels start at 54 + 1024 = 1078.
  EXPECT_EQ(static_cast<unsigned>(H.File.bfOffBits), 54u + 4 * 256);
  EXPECT_EQ(static_cast<unsigned>(H.File.bfSize), 54u + 4 * 256 + 8);  // rows of 3 bytes padded to 4
  EXPECT_EQ(static_cast<unsigned>(H.File.bfReserved1), 0u);
  EXPECT_EQ(H.Info.biSize, 40u);
  EXPECT_EQ(H.Info.biWidth, 3);
  EXPECT_EQ(H.Info.biHeight, 2);
  EXPECT_EQ(H.Info.biPlanes, 1);
  EXPECT_EQ(H.Info.biBitCount, 8);
  EXPECT_EQ(H.Info.biCompression, 0u);
  EXPECT_EQ(H.Info.biSizeImage, 8u);
  // Zero means the palette has as many entries as the bit count allows, which agrees with the 256
  // above.
  EXPECT_EQ(H.Info.biClrUsed, 0u);
  EXPECT_EQ(DIB.size(), static_cast<size_t>(H.File.bfSize));
  // Bottom-up: the picture's top row is the last in memory.
  const uint8_t* Pixels = DIB.data() + H.File.bfOffBits;
  // Each row takes 4 bytes: bytes 0 to 2 are the bottom row 4, 5, 31, byte 3 is padding, and byte
  // 4 begins the top row 1, 2, 3.
  EXPECT_EQ(Pixels[0], 4);
  EXPECT_EQ(Pixels[2], 31);
  EXPECT_EQ(Pixels[4], 1);
  EXPECT_EQ(Pixels[6], 3);
  // Entries beyond the 32 of the table are grey.
  EXPECT_EQ(QuadsOf(DIB)[31].rgbRed, 31);
  EXPECT_EQ(QuadsOf(DIB)[31].rgbGreen, 62);
  EXPECT_EQ(QuadsOf(DIB)[31].rgbBlue, 93);
  EXPECT_EQ(QuadsOf(DIB)[32].rgbGreen, 128);
  EXPECT_EQ(QuadsOf(DIB)[255].rgbReserved, 0);
}

// Bits is the depth of the GIF table and BitCount that of the DIB, which comes in 1, 4 or 8 here:
// 1 stays 1, 2 to 4 become 4, and 5 or more become 8.
struct TDepthCase {
  uint8_t Bits;
  uint16_t BitCount;
};

class DepthCases : public ::testing::TestWithParam<TDepthCase> {};

TEST_P(DepthCases, BitCountAndGreyTail) {
  const TDepthCase& Case = GetParam();
  TGIFImage Image;
  // GIF codes start from at least two bits even for a two-colour picture, so depth 1 is stored
  // with code size 2.
  const uint8_t MinCodeSize = Case.Bits < 2 ? 2 : Case.Bits;
  LoadFrame(Image, 1, 1, Case.Bits, LiteralCodeStream(MinCodeSize, {1}));
  const TBytes DIB = DecodeFrame(*Image.Frames(0));
  EXPECT_EQ(HeadersOf(DIB).Info.biBitCount, Case.BitCount);
  // Depth 3 gives a 4-bit DIB with 16 entries, 8 of them from the table, so entries 8 to 15 must
  // be grey and the pixels start at 54 + 64 = 118. Where both depths agree the loop has nothing to
  // check.
  const int Quads = 1 << Case.BitCount;
  const int Used = 1 << Case.Bits;
  EXPECT_EQ(static_cast<unsigned>(HeadersOf(DIB).File.bfOffBits), 54u + 4u * Quads);
  for (int I = Used; I < Quads; ++I) {
    EXPECT_EQ(QuadsOf(DIB)[I].rgbRed, 128) << I;
    EXPECT_EQ(QuadsOf(DIB)[I].rgbGreen, 128) << I;
    EXPECT_EQ(QuadsOf(DIB)[I].rgbBlue, 128) << I;
  }
  EXPECT_EQ(IndicesOfDIB(DIB).Indices, std::vector<uint8_t>{1});
}

INSTANTIATE_TEST_SUITE_P(Decoding, DepthCases,
                         ::testing::Values(TDepthCase{1, 1}, TDepthCase{2, 4}, TDepthCase{3, 4}, TDepthCase{4, 4},
                                           TDepthCase{5, 8}, TDepthCase{7, 8}, TDepthCase{8, 8}));

TEST(Decoding, OneBitPixelsRunFromTheHighBit) {
  TGIFImage Image;
  // The first eight pixels fill one byte, leftmost in the high bit. The ninth takes the high bit
  // of the next byte, whose other bits stay zero.
  LoadFrame(Image, 9, 1, 1, LiteralCodeStream(2, {1, 0, 1, 1, 0, 0, 0, 1, 1}));
  const TBytes DIB = DecodeFrame(*Image.Frames(0));
  const uint8_t* Row = DIB.data() + HeadersOf(DIB).File.bfOffBits;
  EXPECT_EQ(Row[0], 0b10110001);
  EXPECT_EQ(Row[1], 0b10000000);
}

TEST(Decoding, EvenColumnsTakeTheHighNibble) {
  TGIFImage Image;
  // A and 5 share the first byte; F has no partner, so the low nibble of its byte stays zero.
  LoadFrame(Image, 3, 1, 4, LiteralCodeStream(4, {0xA, 0x5, 0xF}));
  const TBytes DIB = DecodeFrame(*Image.Frames(0));
  const uint8_t* Row = DIB.data() + HeadersOf(DIB).File.bfOffBits;
  EXPECT_EQ(Row[0], 0xA5);
  EXPECT_EQ(Row[1], 0xF0);
}

struct TInterlaceCase {
  uint16_t Height;
  std::vector<uint8_t> RowOfStoredRow;  // picture row that stored row K lands in
};

class InterlaceCases : public ::testing::TestWithParam<TInterlaceCase> {};

TEST_P(InterlaceCases, StoredRowsLandInFourPassOrder) {
  const TInterlaceCase& Case = GetParam();
  std::vector<uint8_t> Stored;
  // Row K is filled with K + 1, so a row that was never written reads 0 and cannot pass for a
  // stored one. The indices are 4 bits wide, which limits Height to 15.
  for (uint16_t K = 0; K < Case.Height; ++K) Stored.push_back(static_cast<uint8_t>(K + 1));
  TGIFImage Image;
  // 0x40 is the interlace flag of the image descriptor.
  LoadFrame(Image, 1, Case.Height, 4, LiteralCodeStream(4, Stored), 0x40);
  const TDecodedIndices Decoded = IndicesOfDIB(DecodeFrame(*Image.Frames(0)));
  for (uint16_t K = 0; K < Case.Height; ++K)
    EXPECT_EQ(Decoded.Indices[Case.RowOfStoredRow[K]], K + 1) << "stored row " << K;
}

// The passes take rows 0, 8, ..., then 4, 12, ..., then 2, 6, ..., then the odd rows. Height 10
// gives 0 8, 4, 2 6, 1 3 5 7 9; at height 3 the second pass is empty, and at height 1 all but the
// first are.
INSTANTIATE_TEST_SUITE_P(Decoding, InterlaceCases,
                         ::testing::Values(TInterlaceCase{1, {0}}, TInterlaceCase{3, {0, 2, 1}},
                                           TInterlaceCase{5, {0, 4, 2, 1, 3}},
                                           TInterlaceCase{10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}}));

TEST(Decoding, HeightZeroGivesAHeaderOnlyDIB) {
  TGIFImage Image;
  LoadFrame(Image, 4, 0, 2, LiteralCodeStream(2, {1}));
  const TBytes DIB = DecodeFrame(*Image.Frames(0));
  EXPECT_EQ(HeadersOf(DIB).Info.biSizeImage, 0u);
  // Depth 2 becomes a 4-bit DIB, so the palette is 16 entries of 4 bytes. The one pixel in the
  // code stream has no row to land in and is dropped without an error.
  EXPECT_EQ(DIB.size(), 54u + 64);
}

TEST(Decoding, WidthZeroStoresNoPixel) {
  TGIFImage Image;
  LoadFrame(Image, 0, 3, 2, LiteralCodeStream(2, {1, 2, 3}));
  const TBytes DIB = DecodeFrame(*Image.Frames(0));
  EXPECT_EQ(HeadersOf(DIB).Info.biSizeImage, 0u);
  EXPECT_EQ(DIB.size(), 54u + 64);
}

// 40000 would read as -25536 sign-extended: an invalid, or upside-down, DIB.
TEST(Decoding, SizesAbove32767StayPositive) {
  TGIFImage Image;
  // Two codes for 40000 pixels are enough here because a short stream does not fail the decode.
  // One row of 40000 one-bit pixels is 5000 bytes, already a multiple of 4.
  LoadFrame(Image, 40000, 1, 1, LiteralCodeStream(2, {1, 1}));
  const TDIBHeaders H = HeadersOf(DecodeFrame(*Image.Frames(0)));
  EXPECT_EQ(H.Info.biWidth, 40000);
  EXPECT_EQ(H.Info.biHeight, 1);
  EXPECT_EQ(H.Info.biSizeImage, 5000u);
}

TEST(Decoding, DepthZeroFailsAndLeavesTheStreamAlone) {
  TGIFImage Image;
  // No colour table is added, so the frame has no depth to decode with. The data also ends without
  // a trailer, which Load has to accept for the test to reach the decode.
  Load(Image, TGifBuilder().Header().Screen(1, 1).Descriptor(0, 0, 1, 1).Raw(LiteralCodeStream(2, {0})).Bytes(),
       false);
  TMemoryStream Stream;
  Stream.WriteBuffer("keep", 4);
  EXPECT_EQ(DecodeFailure(*Image.Frames(0), Stream), "Wrong number of colors; must be a power of 2");
  EXPECT_EQ(Stream.Bytes(), (TBytes{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(Stream.Position(), 4);
}

// A descriptor can claim 65535 x 65535 pixels in a few bytes of file.
TEST(Decoding, OversizedFrameIsRefusedBeforeAnyAllocation) {
  TGIFImage Image;
  // 65535 x 65535 is 4,294,836,225 pixels, past the default bound of 128,000,000. The test relies
  // on that default being in force.
  LoadFrame(Image, 65535, 65535, 8, LiteralCodeStream(8, {1, 2, 3}));
  TMemoryStream Stream;
  EXPECT_EQ(DecodeFailure(*Image.Frames(0), Stream), "GIF image is too large to decode");
  EXPECT_EQ(Stream.Size(), 0);
}

struct TCodeSizeCase {
  uint8_t MinCodeSize;
  const char* Failure;
};

class CodeSizeCases : public ::testing::TestWithParam<TCodeSizeCase> {};

TEST_P(CodeSizeCases, RangeTwoToNine) {
  const TCodeSizeCase& Case = GetParam();
  TGIFImage Image;
  // An end code at the code size's width, nothing else.
  const uint16_t End = static_cast<uint16_t>((1u << Case.MinCodeSize) + 1);
  // For size 2 the end code is 5 in 3 bits, for size 10 it is 1025 in 11 bits. The codes suit the
  // declared size in every case, so the size itself is what gets refused.
  LoadFrame(Image, 1, 1, 1, CodeStream(Case.MinCodeSize, PackCodes({{End, Case.MinCodeSize + 1}})));
  TMemoryStream Stream;
  EXPECT_EQ(DecodeFailure(*Image.Frames(0), Stream), Case.Failure);
  // The code size is checked after the headers and the two palette entries are written, unlike a
  // wrong depth or an oversized frame, which leave the stream untouched.
  if (*Case.Failure != 0) {
    // Headers and palette stay, the position at their end.
    EXPECT_EQ(Stream.Size(), 54 + 8);
    EXPECT_EQ(Stream.Position(), 54 + 8);
  }
}

INSTANTIATE_TEST_SUITE_P(Decoding, CodeSizeCases,
                         ::testing::Values(TCodeSizeCase{1, "GIF code size not in range 2 to 9"},
                                           TCodeSizeCase{2, ""}, TCodeSizeCase{9, ""},
                                           TCodeSizeCase{10, "GIF code size not in range 2 to 9"}));

// A download cut short still shows what arrived; the rest stays index 0.
TEST(Decoding, CodeStreamThatRunsOutKeepsTheRowsDecoded) {
  TGIFImage Image;
  TBytes Codes = LiteralCodeStream(4, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Code size, one sub-block of three bytes (clear, 1, 2, 3 and four bits of
  // the next code), terminator.
  Codes.resize(5);
  // The length byte has to match the three data bytes kept; with the old length the terminator
  // would be read as data.
  Codes[1] = 3;
  Codes.push_back(0);
  LoadFrame(Image, 3, 3, 4, Codes);
  const TDecodedIndices Decoded = IndicesOfDIB(DecodeFrame(*Image.Frames(0)));
  // The four bits left over are the low bits of code 4. Padded with zeros they would decode to 4,
  // so the fourth pixel being 0 shows that an incomplete code is dropped.
  EXPECT_EQ(Decoded.Indices, (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 0, 0, 0}));
}

// A stream reused frame after frame holds the last frame's bytes; a frame
// cut short decoded into it still leaves the rest at index 0, row ends too.
TEST(Decoding, AReusedStreamGivesTheBytesOfAFreshOne) {
  TGIFImage Image;
  TBytes Codes = LiteralCodeStream(4, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  Codes.resize(5);
  Codes[1] = 3;
  Codes.push_back(0);
  LoadFrame(Image, 3, 3, 4, Codes);
  const TBytes Fresh = DecodeFrame(*Image.Frames(0));
  // Zero keeps the old size equal to the new one; 1000 makes the stream longer, so it also has to
  // shrink.
  for (const int64_t Extra : {0, 1000}) {
    TMemoryStream Reused;
    Reused.SetSize(static_cast<int64_t>(Fresh.size()) + Extra);
    // A nonzero filler exposes any byte the decoder skips. A row of three 4-bit pixels uses one
    // and a half of its 4 bytes, so the rest must be cleared too.
    std::memset(Reused.Memory(), 0xA5, static_cast<size_t>(Reused.Size()));
    Image.Frames(0)->DecodeToDIBStream(Reused);
    EXPECT_EQ(Reused.Bytes(), Fresh) << Extra << " bytes more before";
  }
}

TEST(Decoding, ProgressReachesTheImagesHandler) {
  TGIFImage Image;
  LoadFrame(Image, 2, 1, 2, LiteralCodeStream(2, {1, 2}));
  std::vector<std::pair<TCodecStage, uint8_t>> Calls;
  std::string EndMessage = "unset";
  Image.SetOnProgress([&](TObject* Sender, TCodecStage Stage, uint8_t Percent, bool RedrawNow, const TRect& R,
                          const std::string& Msg) {
    // The handler belongs to the image, so the image is the sender even though a frame is
    // decoding.
    EXPECT_EQ(Sender, &Image);
    EXPECT_FALSE(RedrawNow);
    EXPECT_EQ(R, (TRect{0, 0, 0, 0}));
    Calls.emplace_back(Stage, Percent);
    if (Stage == stEnd) EndMessage = Msg;
  });
  DecodeFrame(*Image.Frames(0));
  // Stops the test here, since front and back of an empty vector are undefined. Calls between the
  // first and the last are allowed in any number.
  ASSERT_GE(Calls.size(), 2u);
  EXPECT_EQ(Calls.front(), std::make_pair(stBegin, uint8_t{0}));
  EXPECT_EQ(Calls.back(), std::make_pair(stEnd, uint8_t{100}));
  EXPECT_EQ(EndMessage, "");
}

TEST(Decoding, ProgressEndsWithTheFailure) {
  TGIFImage Image;
  LoadFrame(Image, 1, 1, 1, CodeStream(10, {0}));
  std::string EndMessage;
  // Starts at a value other than the expected 0, so the check at the end fails if stEnd never
  // arrives.
  uint8_t EndPercent = 255;
  Image.SetOnProgress([&](TObject*, TCodecStage Stage, uint8_t Percent, bool, const TRect&, const std::string& Msg) {
    if (Stage == stEnd) {
      EndMessage = Msg;
      EndPercent = Percent;
    }
  });
  TMemoryStream Stream;
  EXPECT_EQ(DecodeFailure(*Image.Frames(0), Stream), "GIF code size not in range 2 to 9");
  EXPECT_EQ(EndMessage, "GIF code size not in range 2 to 9");
  EXPECT_EQ(EndPercent, 0);
}

TEST(Decoding, LeavesTheItemAsItWas) {
  TGIFImage Image;
  LoadFrame(Image, 2, 1, 2, LiteralCodeStream(2, {1, 2}));
  TGIFItem& Item = *Image.Frames(0)->Item();
  const TBytes Before = StoredBytes(Item);
  DecodeFrame(*Image.Frames(0));
  // Decodes twice because a first decode that moved or consumed the stored data would show in the
  // second, or in the bytes compared afterwards.
  DecodeFrame(*Image.Frames(0));
  EXPECT_EQ(StoredBytes(Item), Before);
  EXPECT_EQ(Item.Width, 2);
}
