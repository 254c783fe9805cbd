// The writer's layout: header version, screen descriptor, background index,
// extensions before their frame, the image comment after the last frame, the
// size prefix, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tests/gif/WriterFixtures.h"

using test::LoadImage;
using test::SaveImage;
using Bytes = std::vector<uint8_t>;

namespace {

// The fixture with "89a" in its header and Inserted at byte At.
Bytes TwoByTwoWith(size_t At, const Bytes& Inserted) {
  // At counts bytes in the original fixture; changing the version digit keeps the length, so
  // positions stay valid. The result is the file expected once an extension calls for version 89a.
  Bytes b = test::TwoByTwo87a;
  b[4] = '9';
  b.insert(b.begin() + static_cast<std::ptrdiff_t>(At), Inserted.begin(), Inserted.end());
  return b;
}

// Header 6 bytes, screen descriptor 7 and two table entries of 3 bytes: 6 + 7 + 6 = 19.
constexpr size_t AfterGlobalTable = 19;       // where the frame's extensions go
// The fixture has 36 bytes, and the last is the trailer.
constexpr size_t BeforeTrailer = 36 - 1;

}  // namespace

TEST(WriterLayout, An87aStillWithoutExtensionsIsWrittenBackByteForByte) {
  TGIFImage image;
  LoadImage(image, test::TwoByTwo87a);
  EXPECT_EQ(SaveImage(image), test::TwoByTwo87a);
}

TEST(WriterLayout, NoGlobalTableWritesFlagsZeroBackgroundZeroAndNoTable) {
  TGIFImage image;
  LoadImage(image, test::TwoByTwoLocalOnly);
  // The colours live in the local table, and saving must not make a global one from them.
  EXPECT_EQ(SaveImage(image), test::TwoByTwoLocalOnly);
}

TEST(WriterLayout, ImageCommentFollowsTheLastFrameAndMakes89a) {
  TGIFImage image;
  LoadImage(image, test::TwoByTwo87a);
  image.Data()->Comment.Add("a");
  image.Data()->Comment.Add("");
  image.Data()->Comment.Add("bc");
  // The empty line writes no sub-block.
  EXPECT_EQ(SaveImage(image), TwoByTwoWith(BeforeTrailer, {0x21, 0xFE, 0x01, 'a', 0x02, 'b', 'c', 0x00}));
  // Asked after the save: the image was loaded as 87a, and the comment raised its version.
  EXPECT_EQ(image.Version(), gv89a);
}

TEST(WriterLayout, ACommentLineLongerThan255BytesTakesSeveralSubBlocks) {
  TGIFImage image;
  LoadImage(image, test::TwoByTwo87a);
  // A sub-block's length is one byte, so 300 characters split into 255 and 45, each part with its
  // own length byte, before a single terminator.
  image.Data()->Comment.Add(std::string(300, 'x'));
  Bytes comment = {0x21, 0xFE, 0xFF};
  comment.insert(comment.end(), 255, 'x');
  comment.push_back(45);
  comment.insert(comment.end(), 45, 'x');
  comment.push_back(0x00);
  EXPECT_EQ(SaveImage(image), TwoByTwoWith(BeforeTrailer, comment));
}

namespace {

struct TControlCase {
  const char* Name;
  uint16_t AnimateInterval;
  TColor Transparent;
  TDisposalMethod Disposal;
  Bytes Block;  // the 8 bytes from the introducer to the terminator
};

class GraphicControl : public testing::TestWithParam<TControlCase> {};

}  // namespace

TEST_P(GraphicControl, IsMadeFromTheFramesPropertiesBeforeItsImage) {
  const TControlCase& c = GetParam();
  TGIFImage image;
  LoadImage(image, test::TwoByTwo87a);
  TGIFFrame* frame = image.Frames(0);
  // The fixture has no graphic control of its own, so the block that appears on saving can come
  // only from these three properties.
  frame->AnimateInterval = c.AnimateInterval;
  frame->TransparentColor = c.Transparent;
  frame->DisposalMethod = c.Disposal;
  EXPECT_EQ(SaveImage(image), TwoByTwoWith(AfterGlobalTable, c.Block)) << c.Name;
  EXPECT_EQ(image.Version(), gv89a);
}

// Delays are divided by 10 without rounding up, so 105 ms gives 10; 2560 ms gives 256, stored low
// byte first as 0x00 0x01. Flags take the disposal shifted left by two bits plus 1 for
// transparency: restore previous with black gives 3 * 4 + 1 = 0x0D. White is entry 1 of the table,
// hence index 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicControl,
    testing::Values(
        // 21 F9, block size 4, flags, delay (hundredths), transparent index, terminator.
        TControlCase{"delay 100 ms", 100, NoColor, dmNone, {0x21, 0xF9, 4, 0x00, 10, 0, 0, 0}},
        TControlCase{"delay 105 ms", 105, NoColor, dmNone, {0x21, 0xF9, 4, 0x00, 10, 0, 0, 0}},
        TControlCase{"white transparent", 0, 0xFFFFFF, dmNone, {0x21, 0xF9, 4, 0x01, 0, 0, 1, 0}},
        TControlCase{"restore background", 0, NoColor, dmRestoreBackground, {0x21, 0xF9, 4, 0x08, 0, 0, 0, 0}},
        TControlCase{"all three", 2560, 0x000000, dmRestorePrevious, {0x21, 0xF9, 4, 0x0D, 0x00, 0x01, 0, 0}},
        // A transparent colour that is not in the table sets no flag.
        TControlCase{"colour not in table", 0, 0x123456, dmNone, {0x21, 0xF9, 4, 0x00, 0, 0, 0, 0}}));

TEST(WriterLayout, AGraphicControlBlockSizeReadWrongIsWrittenAs4) {
  // Files in the wild carry 0xEE there; the reader takes the six bytes
  // anyway, the writer gives the block its true size.
  TGIFImage image;
  LoadImage(image, TwoByTwoWith(AfterGlobalTable, {0x21, 0xF9, 0xEE, 0x00, 10, 0, 0, 0}));
  EXPECT_EQ(SaveImage(image), TwoByTwoWith(AfterGlobalTable, {0x21, 0xF9, 0x04, 0x00, 10, 0, 0, 0}));
}

TEST(WriterLayout, FrameExtensionsStandBeforeTheSeparatorInListOrder) {
  TGIFImage image;
  LoadImage(image, test::TwoByTwo87a);
  auto list = std::make_unique<TExtensionList>();
  auto comment = std::make_unique<TExtension>();
  comment->Kind = ekComment;
  comment->Data = std::make_unique<TStringList>();
  comment->Data->Add("hi");
  auto application = std::make_unique<TExtension>();
  application->Kind = ekApplication;
  const char id[] = "NETSCAPE2.0";
  application->Fixed.Application.BlockSize = 11;
  // The 11 characters are split as the format stores them, 8 for the identifier and 3 for the
  // code; the literal's closing zero is not copied.
  std::memcpy(application->Fixed.Application.Identifier, id, 8);
  std::memcpy(application->Fixed.Application.AuthenticationCode, id + 8, 3);
  application->Data = std::make_unique<TStringList>();
  // The explicit length keeps the two zero bytes, at which a plain C string would end.
  application->Data->Add(std::string("\x01\x00\x00", 3));
  auto text = std::make_unique<TExtension>();
  text->Kind = ekPlainText;
  // The first number is the block size; the next four are written as 16-bit values, low byte
  // first, and the last four as single bytes.
  text->Fixed.PlainText = TPlainTextBlock{12, 1, 2, 3, 4, 5, 6, 7, 8};
  text->Data = std::make_unique<TStringList>();
  text->Data->Add("T");
  list->push_back(std::move(comment));
  list->push_back(std::move(application));
  list->push_back(std::move(text));
  image.Frames(0)->SetExtensions(std::move(list));
  const Bytes blocks = {
      0x21, 0xFE, 2, 'h', 'i', 0,                                                  // comment
      0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0,  // application
      0x21, 0x01, 12, 1, 0, 2, 0, 3, 0, 4, 0, 5, 6, 7, 8, 1, 'T', 0,              // plain text
  };
  EXPECT_EQ(SaveImage(image), TwoByTwoWith(AfterGlobalTable, blocks));
}

struct TBackgroundCase {
  const char* Name;
  TColor Background;
  uint8_t Index;
};

class BackgroundIndex : public testing::TestWithParam<TBackgroundCase> {};

TEST_P(BackgroundIndex, IsTheFirstGlobalEntryOfThatColour) {
  TGIFImage image;
  LoadImage(image, test::EightColours());
  image.SetBackgroundColor(GetParam().Background);
  // Byte 11 follows the 6-byte header, the 4 bytes of screen size and the flags byte.
  EXPECT_EQ(SaveImage(image)[11], GetParam().Index) << GetParam().Name;
}

// Cases give colours as TColor, with red in the low byte, so 0xFCFBFA is the triple 250, 251, 252.
// A colour without an entry and NoColor both fall back to index 0.
INSTANTIATE_TEST_SUITE_P(Cases, BackgroundIndex,
                         testing::Values(TBackgroundCase{"entry 5, also entry 7", 0xFCFBFA, 5},
                                         TBackgroundCase{"entry 1", 0x030201, 1},
                                         TBackgroundCase{"not in the table", 0x090909, 0},
                                         TBackgroundCase{"no colour", NoColor, 0},
                                         // The window colour resolves to white, entry 6.
                                         TBackgroundCase{"system colour", clWindow, 6}));

TEST(WriterLayout, SizePrefixIsTheLengthOfTheStreamThatSaveWrites) {
  TGIFImage image;
  LoadImage(image, test::EightColours());
  const Bytes saved = SaveImage(image);
  TMemoryStream data;
  image.WriteData(data);
  const Bytes& prefixed = data.Bytes();
  ASSERT_EQ(prefixed.size(), saved.size() + 4);
  // The prefix is 4 bytes, low byte first, and does not count itself.
  EXPECT_EQ(prefixed[0] | (prefixed[1] << 8) | (prefixed[2] << 16) | (prefixed[3] << 24),
            static_cast<int>(saved.size()));
  EXPECT_EQ(Bytes(prefixed.begin() + 4, prefixed.end()), saved);
}

TEST(WriterLayout, NoFramesIsAnErrorAndWritesNothing) {
  TGIFImage image;
  TMemoryStream out;
  try {
    image.SaveToStream(out);
    FAIL();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "No GIF Data to write");
  }
  // The refusal has to come before the first byte is written.
  EXPECT_EQ(out.Size(), 0);
}

namespace {

// A destination that takes at most Capacity bytes, as a full disk does.
class TFullStream : public TMemoryStream {
 public:
  explicit TFullStream(int64_t Capacity) : FCapacity(Capacity) {}
  int64_t Write(const void* Buffer, int64_t Count) override {
    // Clips each write to the room left and returns the smaller count instead of throwing: with a
    // capacity of 20 and 15 bytes held, a write of 10 stores and reports 5, and a full stream
    // reports 0. Room is taken from Size(), which suits a writer that appends.
    return TMemoryStream::Write(Buffer, std::max<int64_t>(0, std::min(Count, FCapacity - Size())));
  }

 private:
  int64_t FCapacity;
};

}  // namespace

TEST(WriterLayout, ADestinationThatTakesFewerBytesIsAWriteError) {
  TGIFImage image;
  LoadImage(image, test::TwoByTwo87a);
  // Only 20 of the 36 bytes fit, so the save has to notice the short count.
  TFullStream full(20);
  EXPECT_THROW(image.SaveToStream(full), EWriteError);
}

TEST(WriterLayout, AFailedEncodeLeavesTheFileThatWasThere) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("plumavex-writer-" + std::to_string(::getpid()) + ".gif")).string();
  test::WriteFileBytes(path, test::TwoByTwo87a);
  TGIFImage image;
  TBitmap empty;
  // Adding the empty bitmap succeeds; the error comes only when the image is saved.
  image.AddFrame(&empty);  // a frame with nothing to encode
  EXPECT_THROW(image.SaveToFile(path), EInvalidGraphicOperation);
  EXPECT_EQ(test::ReadFileBytes(path), test::TwoByTwo87a);
  // Looks for a neighbour whose name is the target's followed by a dot and more, so a temporary
  // file of that form would be found.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    EXPECT_EQ(entry.path().string().find(path + "."), std::string::npos) << "left over " << entry.path();
  std::filesystem::remove(path);
}
