// The decoder's progress calls: one at the start, one after every code read
// in the loop with the share of the source consumed so far, one at the end.
#include <gtest/gtest.h>

#include <vector>

#include "CodeStreamBuilder.h"
#include "DibImage.h"
#include "ProgressLog.h"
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

// Two 1-byte sub-blocks: each refill takes 2 of the 6 source bytes, and a
// code is only fetched when the bits in hand run short.
TEST(LZWDecodeProgress, FollowsTheBlockByBlockReader) {
  // 9-bit codes: clear 256, 1, 2, end 257 = 36 bits = 5 bytes; blocks of 2 bytes.
  TCodeStreamBuilder b(8);
  b.Clear().Code(1).Code(2).End();
  TMemoryStream source = StreamOf(b.Stream({2}));
  // bytes: 08 | 02 xx xx | 02 xx xx | 01 xx | 00  = 10 bytes
  ASSERT_EQ(source.Size(), 10);
  TDibImage image(3, 1, 8);
  TProgressLog log;
  LZWDecode(source, image.Header, false, 8, image.Pixels.data(), log.Callback());
  // The clear needs bits 0..8 (block 1, up to byte 4); no report for the
  // first code. Code 1 after it takes bits 9..17 (block 2, byte 7), reported
  // once the clear is handled: 7 of 10 bytes. Code 2 (bits 18..26) still fits
  // block 2; the end code (27..35) needs block 3.
  EXPECT_EQ(log.Calls, (std::vector<TProgressCall>{{stBegin, 0, ""}, {stRunning, 70, ""}, {stRunning, 70, ""},
                                                   {stRunning, 90, ""}, {stEnd, 100, ""}}));
  // The terminator was never needed, so it is not read.
  EXPECT_EQ(source.Position(), 9);
}

TEST(LZWDecodeProgress, FailureEndsWithZeroAndTheMessage) {
  TMemoryStream source = StreamOf({0x0C});
  TDibImage image(1, 1, 8);
  TProgressLog log;
  EXPECT_THROW(LZWDecode(source, image.Header, false, 8, image.Pixels.data(), log.Callback()),
               EInvalidGraphicOperation);
  EXPECT_EQ(log.Calls, (std::vector<TProgressCall>{{stBegin, 0, ""}, {stEnd, 0, "GIF code size not in range 2 to 9"}}));
}

}  // namespace
}  // namespace lzwtest
