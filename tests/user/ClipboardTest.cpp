/*
 * Checks the numbers given to format names and the clipboard's contents, whether ours or another
 * client's. Setting contents follows one order: open, empty, set, close; the tests query and read
 * after closing. Backend plays the other side: it shows what we offer to others and can put
 * foreign contents in place of ours.
 */
#include <gtest/gtest.h>

#include "tests/user/HeadlessFixture.h"

namespace {

using usertest::THeadlessTest;
using TBytes = std::vector<uint8_t>;

// A plain TEST, since the fixture would install a backend before the first name is registered;
// here that happens midway and the number must survive it.
TEST(ClipboardFormats, SameNameSameNumberAcrossBackends) {
  const uint32_t Gif = RegisterClipboardFormatName("GIF Image");
  EXPECT_GE(Gif, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatName("GIF Image"), Gif);
  platform::headless::InstallHeadlessBackend(10, 10);
  EXPECT_EQ(RegisterClipboardFormatName("GIF Image"), Gif);
  EXPECT_NE(RegisterClipboardFormatName("image/gif"), Gif);
  EXPECT_EQ(GetClipboardFormatName(Gif), "GIF Image");
  // A name that stands for a predefined format gets that format's number instead of a new one, and
  // an empty name gets 0.
  EXPECT_EQ(RegisterClipboardFormatName("image/bmp"), CF_BITMAP);
  EXPECT_EQ(RegisterClipboardFormatName(""), 0u);
  ShutdownWindowSystem();
}

TEST_F(THeadlessTest, SetNeedsTheClipboardOpen) {
  const uint32_t Gif = RegisterClipboardFormatName("GIF Image");
  EXPECT_FALSE(SetClipboardData(Gif, TBytes{1}));
  EXPECT_FALSE(EmptyClipboard());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // already open
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
}

TEST_F(THeadlessTest, ContentsSetAreReadBackAndOfferedToOthers) {
  const uint32_t Gif = RegisterClipboardFormatName("GIF Image");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The zero bytes make sure that contents are kept by length and do not end at the first zero.
  EXPECT_TRUE(SetClipboardData(Gif, TBytes{4, 0, 0, 0, 'G', 'I', 'F', '8'}));
  EXPECT_TRUE(SetClipboardData(CF_BITMAP, TBytes{'B', 'M'}));
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(Gif));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GetClipboardData(Gif), (TBytes{4, 0, 0, 0, 'G', 'I', 'F', '8'}));
  EXPECT_FALSE(GetClipboardData(CF_TEXT).has_value());
  const auto& Offered = Backend->OwnedClipboard();
  ASSERT_EQ(Offered.size(), 2u);
  // The bitmap was set second but is offered first, under the name that registers as CF_BITMAP.
  EXPECT_EQ(Offered[0].first, "image/bmp");
  EXPECT_EQ(Offered[1].first, "GIF Image");
}

TEST_F(THeadlessTest, EmptyingDropsTheOldContents) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, TBytes{'x'});
  CloseClipboard();
  OpenClipboard(nullptr);
  EmptyClipboard();
  SetClipboardData(CF_BITMAP, TBytes{'B'});
  CloseClipboard();
  // The second round set only a bitmap, so text still on offer would be left from the first.
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
}

TEST_F(THeadlessTest, AnotherClientsContentsReplaceOurs) {
  OpenClipboard(nullptr);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, TBytes{'o', 'u', 'r', 's'});
  CloseClipboard();
  Backend->SetForeignClipboard({{"image/gif", TBytes{'G', 'I', 'F'}}});
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  // The name is registered after the foreign contents arrived and still finds them.
  const uint32_t Gif = RegisterClipboardFormatName("image/gif");
  EXPECT_TRUE(IsClipboardFormatAvailable(Gif));
  EXPECT_EQ(GetClipboardData(Gif), (TBytes{'G', 'I', 'F'}));
  ServeClipboardUntilLost();  // returns at once: nothing of ours to serve
}

}  // namespace
