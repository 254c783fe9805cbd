// The optimised decoder against the step-by-step one, on random and damaged
// code streams and on every frame of the corpus: same pixels, same failure,
// same progress calls, same final source position. And against giflib.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "CodeStreamBuilder.h"
#include "DibImage.h"
#include "GifFrames.h"
#include "tests/support/Giflib.h"
#include "ProgressLog.h"
#include "ReferenceDecoder.h"
#include "gif/LzwStreams.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"
#include "tests/support/ScratchDirectory.h"

namespace lzwtest {
namespace {

// Holds all that one decode leaves behind. The fields are filled after a failed decode as well as
// a good one, so the partial pixels and the stop position take part in the comparison.
struct TOutcome {
  std::vector<uint8_t> Pixels;
  std::string Failure;   // exception class and message; empty on success
  int64_t Position = 0;
  std::vector<TProgressCall> Progress;
};

using TDecodeFunction = void (*)(TStream&, const BITMAPINFOHEADER&, bool, uint8_t, void*, const TCodecProgress&);

// Gives each run its own stream, image and log, so that two runs share no state. Only exceptions
// derived from Exception become text here; anything else escapes and ends the calling test.
TOutcome DecodeOutcome(TDecodeFunction Decode, const std::vector<uint8_t>& Codes, int64_t Offset, int32_t Width,
                       int32_t Height, uint16_t BitCount, bool Interlaced, uint8_t BitsPerPixel, bool WithProgress) {
  TDibImage image(Width, Height, BitCount);
  TMemoryStream source;
  source.WriteBuffer(Codes.data(), static_cast<int64_t>(Codes.size()));
  source.SetPosition(Offset);
  TOutcome outcome;
  TProgressLog log;
  try {
    Decode(source, image.Header, Interlaced, BitsPerPixel, image.Pixels.data(),
           WithProgress ? log.Callback() : TCodecProgress{});
  } catch (const Exception& E) {
    // The text of typeid names differs between compilers, which does no harm because it is only
    // compared with text made in the same program. With the class included, an equal message from
    // another class still counts as a difference.
    outcome.Failure = std::string(typeid(E).name()) + ": " + E.Message();
  }
  outcome.Pixels = image.Pixels;
  outcome.Position = source.Position();
  outcome.Progress = log.Calls;
  return outcome;
}

// Rounds the colour depth up to a DIB pixel size: 1 stays 1, 3 becomes 4, and 5 becomes 8.
uint16_t DibBitCountOf(uint8_t BitsPerPixel) { return BitsPerPixel == 1 ? 1 : BitsPerPixel <= 4 ? 4 : 8; }

// The failure of the last comparison, so the random tests can show that they
// reach every kind of ending.
std::string LastFailure;

// Runs both decoders twice on the same input, without and then with a progress callback, since
// reporting must not change the result. The checks don't stop at the first mismatch, so one run
// shows every field that differs.
void ExpectSameOutcome(const std::vector<uint8_t>& Codes, int64_t Offset, int32_t Width, int32_t Height,
                       uint16_t BitCount, bool Interlaced, uint8_t BitsPerPixel, const std::string& Label) {
  for (bool withProgress : {false, true}) {
    const TOutcome expected = DecodeOutcome(ReferenceLZWDecode, Codes, Offset, Width, Height, BitCount, Interlaced,
                                            BitsPerPixel, withProgress);
    const TOutcome actual =
        DecodeOutcome(LZWDecode, Codes, Offset, Width, Height, BitCount, Interlaced, BitsPerPixel, withProgress);
    EXPECT_EQ(actual.Failure, expected.Failure) << Label;
    // Comparing with == inside EXPECT_TRUE keeps a mismatch from printing whole pixel arrays.
    EXPECT_TRUE(actual.Pixels == expected.Pixels) << Label;
    EXPECT_EQ(actual.Position, expected.Position) << Label;
    if (withProgress) {
      EXPECT_EQ(actual.Progress.size(), expected.Progress.size()) << Label;
      EXPECT_TRUE(actual.Progress == expected.Progress) << Label;
    }
    // Taken from the reference, so the tally of endings does not depend on the decoder under test.
    // The value left after the loop is that of the pass with progress.
    LastFailure = expected.Failure;
  }
}

struct TEndings {
  std::map<std::string, int> Count;
  // Must run right after ExpectSameOutcome, which sets LastFailure. A failure whose text lacks
  // "corrupt" is counted as a read error, whatever it says.
  void Add() {
    const std::string& f = LastFailure;
    Count[f.empty() ? "success" : f.find("corrupt") != std::string::npos ? "corrupt" : "read error"]++;
  }
  void ExpectEveryKind() const {
    for (const char* kind : {"success", "corrupt", "read error"}) EXPECT_GT(Count.count(kind), 0u) << kind;
  }
};

// Streams that mostly follow the rules and sometimes break them: codes at or
// beyond the next free entry, stray clears and end codes, cycles through
// undefined first codes, random bits, odd block sizes and truncation.
std::vector<uint8_t> RandomCodeStream(std::mt19937& Random, uint32_t MinCodeSize, uint32_t Codes, bool Wild) {
  TCodeStreamBuilder b(MinCodeSize);
  std::uniform_int_distribution<uint32_t> percent(0, 99);
  // Follows the table entry the decoder would assign next. The 2^m literals, the clear code and
  // the end code come first, so m = 2 starts at 6.
  uint32_t nextFree = (1u << MinCodeSize) + 2;
  bool first = true;
  if (percent(Random) < 90) b.Clear();
  for (uint32_t i = 0; i < Codes; ++i) {
    const uint32_t roll = percent(Random);
    const uint32_t limit = (1u << b.Width()) - 1;
    uint32_t code;
    // The roll picks the kind of code. When Wild is set, 0 is a clear, 1 and 2 any value that
    // fits, 3 to 5 a code too far ahead, and 6 to 29 any value if the code is the first. Without
    // Wild these branches are closed, and rolls 0 to 39 all give a literal.
    if (roll < 1 && Wild) {
      b.Clear();
      nextFree = (1u << MinCodeSize) + 2;
      first = true;
      // A clear assigns no table entry, so the counting at the end of the loop is skipped.
      continue;
    } else if (roll < 3 && Wild) {
      code = std::uniform_int_distribution<uint32_t>(0, limit)(Random);
    } else if (roll < 6 && Wild) {
      // beyond the next free entry: its raw value becomes a later entry's prefix
      code = nextFree + std::uniform_int_distribution<uint32_t>(1, 4)(Random);
    } else if (first && Wild && roll < 30) {
      // an undefined first code reaches entries left from before the clear
      code = std::uniform_int_distribution<uint32_t>(0, limit)(Random);
    } else if (roll < 40) {
      code = std::uniform_int_distribution<uint32_t>(0, (1u << MinCodeSize) - 1)(Random);
    } else {
      // The upper bound is nextFree itself: after a first code, that is the entry the decoder is
      // just completing, a legal case which needs special handling.
      code = std::uniform_int_distribution<uint32_t>(b.ClearCode() + 2, std::max(nextFree, b.ClearCode() + 2))(Random);
      // The first code has no predecessor and must be a literal. Masking brings it into range:
      // with m = 2, code 6 becomes 2.
      if (first) code &= (1u << MinCodeSize) - 1;
    }
    if (code == b.EndCode() && !Wild) code = 0;
    // A pick can need more bits than the current width has. At 3 bits the limit is 7, so a pick of
    // 8 is written as 7.
    code = std::min(code, limit);
    b.Code(code);
    // The first code only sets the prefix; each later one adds an entry until the 12-bit table is
    // full at 4096. With m = 2 the first code leaves nextFree at 6 and the second raises it to 7.
    if (!first && nextFree < 4096) ++nextFree;
    first = false;
  }
  if (percent(Random) < 70) b.End();
  std::vector<uint32_t> blocks;
  const uint32_t shape = percent(Random);
  // Half of the streams ask for full blocks and 30 percent for one random size. The rest use a
  // mixed list with zeros in it, the length that ends the data in GIF framing.
  if (shape < 50) blocks = {255};
  else if (shape < 80) blocks = {std::uniform_int_distribution<uint32_t>(1, 255)(Random)};
  else blocks = {3, 0, 1, 254, 0, 7};
  std::vector<uint8_t> stream = b.Stream(blocks, percent(Random) < 80);
  if (Wild && percent(Random) < 30) {
    // At least the first byte, the code size, survives the cut. A cut equal to the size leaves the
    // stream whole.
    const size_t cut = std::uniform_int_distribution<size_t>(1, stream.size())(Random);
    stream.resize(cut);
  }
  if (Wild && percent(Random) < 10) {
    std::uniform_int_distribution<size_t> at(1, stream.size() - 1);
    // The masks are 1, 8 and 64, so hits on the same byte cannot undo each other. Index 0 is left
    // out to keep the code size intact.
    for (int i = 0; i < 3 && stream.size() > 1; ++i) stream[at(Random)] ^= static_cast<uint8_t>(1 << (i * 3));
  }
  return stream;
}

TEST(LZWDecodeAgainstReference, RandomStreams) {
  // The fixed seed repeats the same rounds on each run of a build. Adding or moving a draw changes
  // all the rounds after it.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> percent(0, 99);
  TEndings endings;
  for (int round = 0; round < 3000; ++round) {
    const uint32_t m = std::uniform_int_distribution<uint32_t>(2, 9)(random);
    const bool wild = percent(random) < 50;
    // One round in ten may have up to 12000 codes, enough to fill the 4096 entries; the others
    // stay short to save time.
    const uint32_t codes = std::uniform_int_distribution<uint32_t>(0, percent(random) < 10 ? 12000 : 600)(random);
    const std::vector<uint8_t> stream = RandomCodeStream(random, m, codes, wild);
    const uint8_t bits = static_cast<uint8_t>(std::uniform_int_distribution<int>(1, 8)(random));
    // About 30 percent of the rounds take the pixel size from the round number, so it may disagree
    // with the colour depth.
    const uint16_t bitCount = percent(random) < 70 ? DibBitCountOf(bits) : std::vector<uint16_t>{1, 4, 8}[round % 3];
    const int32_t width = std::uniform_int_distribution<int32_t>(percent(random) < 5 ? 0 : 1, 97)(random);
    const int32_t height = std::uniform_int_distribution<int32_t>(percent(random) < 5 ? 0 : 1, 61)(random);
    ExpectSameOutcome(stream, 0, width, height, bitCount, percent(random) < 30, bits,
                      "round " + std::to_string(round));
    endings.Add();
    if (HasFailure()) break;
  }
  // Without this check the test could pass on streams that all end the same way.
  endings.ExpectEveryKind();
}

// Entirely random bytes after a valid code size.
TEST(LZWDecodeAgainstReference, RandomBytes) {
  std::mt19937 random(77);
  // Drawn as int because the standard does not allow uint8_t as a type for this distribution.
  std::uniform_int_distribution<int> byte(0, 255);
  TEndings endings;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> stream{static_cast<uint8_t>(2 + round % 8)};
    const int length = std::uniform_int_distribution<int>(0, 1500)(random);
    for (int i = 0; i < length; ++i) stream.push_back(static_cast<uint8_t>(byte(random)));
    ExpectSameOutcome(stream, 0, 33, 17, 8, round % 2 == 0, 8, "round " + std::to_string(round));
    endings.Add();
    if (HasFailure()) break;
  }
  endings.ExpectEveryKind();
}

// The source need not start at its beginning; positions and percentages
// count from the stream's start.
TEST(LZWDecodeAgainstReference, SourceStartingMidStream) {
  std::mt19937 random(5);
  std::vector<uint8_t> bytes(37, 0xAA);
  const std::vector<uint8_t> codes = RandomCodeStream(random, 4, 400, false);
  bytes.insert(bytes.end(), codes.begin(), codes.end());
  bytes.insert(bytes.end(), 20, 0x01);  // what follows the terminator is read as blocks if codes are missing
  ExpectSameOutcome(bytes, 37, 20, 20, 4, false, 4, "offset 37");
}

// LZWDecode reads a memory stream's bytes in place, a read-only view's too,
// and any other stream through a copy: the outcome is the same from each.
TEST(LZWDecode, SameFromEveryKindOfStream) {
  std::mt19937 random(11);
  std::vector<uint8_t> bytes(23, 0x55);
  const std::vector<uint8_t> codes = RandomCodeStream(random, 8, 700, true);
  bytes.insert(bytes.end(), codes.begin(), codes.end());
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  cut.push_back(0xFF);   // a length byte promising more than follows
  const test::TScratchDirectory scratch;
  for (const std::vector<uint8_t>* stream : {&bytes, &cut}) {
    // The baseline is LZWDecode itself on a memory stream, because only the kind of source is in
    // question here.
    const TOutcome expected = DecodeOutcome(LZWDecode, *stream, 23, 30, 30, 8, false, 8, true);
    const std::string path = scratch / "codes";
    {
      // The enclosing block destroys the writing stream before the same path is opened for
      // reading.
      TFileStream file(path, fmCreate);
      file.WriteBuffer(stream->data(), static_cast<int64_t>(stream->size()));
    }
    TReadOnlyMemoryStream view(*stream);
    TFileStream file(path, fmOpenRead);
    for (TStream* source : std::initializer_list<TStream*>{&view, &file}) {
      // DecodeOutcome makes its own source, so its steps are repeated here. The failure text must
      // keep the same form as there, or equal failures would compare as different.
      TDibImage image(30, 30, 8);
      TProgressLog log;
      source->SetPosition(23);
      std::string failure;
      try {
        LZWDecode(*source, image.Header, false, 8, image.Pixels.data(), log.Callback());
      } catch (const Exception& E) {
        failure = std::string(typeid(E).name()) + ": " + E.Message();
      }
      EXPECT_EQ(failure, expected.Failure) << source->ClassName();
      EXPECT_TRUE(image.Pixels == expected.Pixels) << source->ClassName();
      EXPECT_EQ(source->Position(), expected.Position) << source->ClassName();
      EXPECT_TRUE(log.Calls == expected.Progress) << source->ClassName();
    }
  }
}

// Index counts from 0 within its file, and Bytes is a copy of the whole file, not just of the
// frame's part.
struct TCorpusFrame {
  std::string File;
  size_t Index;
  std::vector<uint8_t> Bytes;
  TGifFrame Frame;
};

std::vector<TCorpusFrame> CorpusFrames() {
  std::vector<TCorpusFrame> frames;
  for (const std::string& file : CorpusFiles(PLUMAVEX_CORPUS_DIR)) {
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    const std::vector<TGifFrame> walked = WalkGifFrames(bytes);
    for (size_t i = 0; i < walked.size(); ++i) frames.push_back({file, i, bytes, walked[i]});
  }
  return frames;
}

// A depth of 0 becomes 8, which makes the index mask in the giflib test 255 instead of 0.
uint8_t DepthOf(const TGifFrame& Frame) { return Frame.BitsPerPixel >= 1 ? Frame.BitsPerPixel : 8; }

TEST(LZWDecodeAgainstReference, CorpusFrames) {
  const std::vector<TCorpusFrame> frames = CorpusFrames();
  // An empty corpus would otherwise let the loop pass without comparing anything.
  ASSERT_GT(frames.size(), 50u);
  for (const TCorpusFrame& f : frames) {
    const uint8_t bits = DepthOf(f.Frame);
    ExpectSameOutcome(f.Frame.Codes, 0, f.Frame.Width, f.Frame.Height, DibBitCountOf(bits), f.Frame.Interlaced,
                      bits, f.File + " frame " + std::to_string(f.Index));
  }
}

// Where giflib reads a whole file, every frame's indices agree with giflib's
// (masked to the frame's colour depth, as this decoder stores them).
TEST(LZWDecodeAgainstGiflib, CorpusFrames) {
  size_t compared = 0;
  for (const std::string& file : CorpusFiles(PLUMAVEX_CORPUS_DIR)) {
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    const auto peer = support::DecodeWithGifLib(bytes);
    if (!peer.Ok) continue;
    const std::vector<TGifFrame> walked = WalkGifFrames(bytes);
    // This has to be an ASSERT, because the loop below uses the same index for both lists.
    ASSERT_EQ(walked.size(), peer.Frames.size()) << file;
    for (size_t i = 0; i < walked.size(); ++i) {
      const TGifFrame& frame = walked[i];
      const uint8_t bits = DepthOf(frame);
      TDibImage image(frame.Width, frame.Height, 8);
      TMemoryStream source;
      source.WriteBuffer(frame.Codes.data(), static_cast<int64_t>(frame.Codes.size()));
      source.SetPosition(0);
      LZWDecode(source, image.Header, frame.Interlaced, bits, image.Pixels.data(), {});
      std::vector<uint8_t> expected = peer.Frames[i].Indices;
      // With 4 bits the mask is 15, so an index of 0x13 is expected as 3.
      for (uint8_t& v : expected) v &= static_cast<uint8_t>((1u << bits) - 1);
      EXPECT_TRUE(image.Indices() == expected) << file << " frame " << i;
      ++compared;
    }
  }
  // Files giflib cannot read are skipped above, so this makes sure that enough frames were still
  // compared.
  EXPECT_GT(compared, 50u);
}

}  // namespace
}  // namespace lzwtest
