/*
 * Runs the clipboard and the primary selection against real xclip processes on the fixture's X
 * server, in both directions. Copying out, a test sets data and runs xclip to print it while our
 * connection keeps answering requests, then compares the bytes. Pasting in, the bytes go through a
 * temporary file to an xclip child that becomes the owner, and the test reads them back with our
 * own calls. The fixture's peer connection tells when ownership has really changed, so no test
 * reads before xclip is ready.
 */
#include "tests/user/x11/X11Fixture.h"

#include <fstream>

namespace {

using TBytes = std::vector<uint8_t>;
using support::RunCommand;
using support::TChildProcess;
using usertest::TX11Test;

class TX11ClipboardTest : public TX11Test {
 protected:
  void SetUp() override {
    TX11Test::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be checked before going on.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(support::Installed({"xclip"}));
  }

  static TBytes Pattern(size_t Size) {
    TBytes Data(Size);
    // The I / 251 term keeps the bytes from repeating every 256: byte 0 is 0, byte 256 is 1792 +
    // 1, stored as 1. The pattern repeats after 64256 bytes, which does not divide 1 MB, so lost
    // or swapped pieces of that size change the data.
    for (size_t I = 0; I < Size; ++I) Data[I] = static_cast<uint8_t>((I * 7 + I / 251) & 0xFF);
    return Data;
  }

  static void Put(const std::vector<std::pair<uint32_t, TBytes>>& Formats) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    for (const auto& [Format, Data] : Formats) ASSERT_TRUE(SetClipboardData(Format, Data));
    CloseClipboard();
  }

  std::optional<std::string> XclipOut(const std::string& Target) {
    // xclip gets the data from our connection, so events must be handled while it runs; otherwise
    // its request would wait unanswered.
    return RunCommand({"xclip", "-selection", "clipboard", "-t", Target, "-o"}, Serving());
  }

  // xclip owning the clipboard with File under Target, until it is killed.
  std::unique_ptr<TChildProcess> XclipIn(const std::string& Target, const std::string& File) {
    ::Window Before = XGetSelectionOwner(Peer, XInternAtom(Peer, "CLIPBOARD", False));
    // With -quiet xclip stays in the foreground, so the child held here is itself the owner.
    // Without it xclip forks, and ending the child would leave the owner running.
    auto Child = std::make_unique<TChildProcess>(
        std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-t", Target, "-i", File});
    const uint64_t Deadline = NowMs() + 5000;
    while (NowMs() < Deadline) {
      ::Window Owner = XGetSelectionOwner(Peer, XInternAtom(Peer, "CLIPBOARD", False));
      // Comparing with Before keeps an earlier owner from passing for the new xclip. After 5
      // seconds the child is returned anyway, and the caller's own expectations decide.
      if (Owner != None && Owner != Before) break;
      PumpFor(5);
    }
    return Child;
  }

  std::string TempFile(const TBytes& Data) {
    const std::string Path = testing::TempDir() + "/pv_clip_" + std::to_string(getpid()) + ".bin";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // xclip can open the file. The name depends on the process id alone, so a second call
    // overwrites the first file.
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Data.data()),
                                                static_cast<std::streamsize>(Data.size()));
    return Path;
  }
};

TEST_F(TX11ClipboardTest, TargetsNameTheRegisteredFormats) {
  const uint32_t GifImage = RegisterClipboardFormatName("GIF Image");
  const uint32_t Gif = RegisterClipboardFormatName("image/gif");
  const uint32_t Bmp = RegisterClipboardFormatName("image/bmp");
  Put({{GifImage, TBytes{3, 0, 0, 0, 'G', 'I', 'F'}}, {Gif, TBytes{'G', 'I', 'F'}}, {Bmp, TBytes{'B', 'M'}}});
  auto Targets = XclipOut("TARGETS");
  ASSERT_TRUE(Targets.has_value());
  for (const char* Name : {"TARGETS", "GIF Image", "image/gif", "image/bmp"})
    EXPECT_NE(Targets->find(Name), std::string::npos) << Name << " missing from\n" << *Targets;
}

TEST_F(TX11ClipboardTest, EachFormatIsServedByteForByte) {
  const uint32_t Gif = RegisterClipboardFormatName("image/gif");
  const uint32_t GifImage = RegisterClipboardFormatName("GIF Image");
  const TBytes Stream = Pattern(5000);
  TBytes Block{0x88, 0x13, 0, 0};  // 5000, little-endian, then the stream
  Block.insert(Block.end(), Stream.begin(), Stream.end());
  // The two contents differ only in the four-byte length, so serving one under the other's name
  // fails a comparison.
  Put({{Gif, Stream}, {GifImage, Block}});
  auto Served = XclipOut("image/gif");
  ASSERT_TRUE(Served.has_value());
  EXPECT_EQ(TBytes(Served->begin(), Served->end()), Stream);
  Served = XclipOut("GIF Image");
  ASSERT_TRUE(Served.has_value());
  EXPECT_EQ(TBytes(Served->begin(), Served->end()), Block);
}

TEST_F(TX11ClipboardTest, DataBeyondOneRequestGoesIncrementally) {
  const uint32_t Gif = RegisterClipboardFormatName("image/gif");
  const TBytes Large = Pattern(3 * 1024 * 1024 + 17);  // over the 1 MB piece size
  Put({{Gif, Large}});
  auto Served = XclipOut("image/gif");
  ASSERT_TRUE(Served.has_value());
  // Fatal on purpose: std::equal below reads Large.size() bytes from Served and must not run past
  // a shorter result.
  ASSERT_EQ(Served->size(), Large.size());
  EXPECT_TRUE(std::equal(Large.begin(), Large.end(), reinterpret_cast<const uint8_t*>(Served->data())));
}

TEST_F(TX11ClipboardTest, TextIsServedUnderItsUsualNames) {
  Put({{CF_TEXT, TBytes{'h', 'i'}}});
  for (const char* Target : {"UTF8_STRING", "STRING", "TEXT"}) {
    auto Served = XclipOut(Target);
    ASSERT_TRUE(Served.has_value()) << Target;
    EXPECT_EQ(*Served, "hi") << Target;
  }
}

TEST_F(TX11ClipboardTest, WhatXclipPutThereIsPasted) {
  const TBytes Data = Pattern(777);
  const std::string File = TempFile(Data);
  // The owner hands over the data only when asked, so this pointer has to outlive the paste.
  auto Xclip = XclipIn("image/gif", File);
  const uint32_t Gif = RegisterClipboardFormatName("image/gif");
  EXPECT_TRUE(IsClipboardFormatAvailable(Gif));
  EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormatName("GIF Image")));
  auto Pasted = GetClipboardData(Gif);
  ASSERT_TRUE(Pasted.has_value());
  EXPECT_EQ(*Pasted, Data);
  std::remove(File.c_str());
}

TEST_F(TX11ClipboardTest, LargePasteArrivesWhole) {
  const TBytes Data = Pattern(6 * 1024 * 1024 + 3);  // xclip sends this in INCR pieces
  const std::string File = TempFile(Data);
  auto Xclip = XclipIn("image/gif", File);
  auto Pasted = GetClipboardData(RegisterClipboardFormatName("image/gif"));
  ASSERT_TRUE(Pasted.has_value());
  EXPECT_EQ(Pasted->size(), Data.size());
  EXPECT_TRUE(*Pasted == Data);
  std::remove(File.c_str());
}

TEST_F(TX11ClipboardTest, ServingEndsWhenAnotherClientTakesTheClipboard) {
  Put({{CF_TEXT, TBytes{'o', 'u', 'r', 's'}}});
  const std::string File = TempFile(TBytes{'t', 'h', 'e', 'i', 'r', 's'});
  // Started directly because XclipIn would wait for the new owner itself, and the loss is meant to
  // happen while ServeClipboardUntilLost runs.
  TChildProcess Xclip({"xclip", "-quiet", "-selection", "clipboard", "-i", File});
  ServeClipboardUntilLost();  // returns once xclip owns it
  EXPECT_EQ(GetClipboardData(CF_TEXT), (TBytes{'t', 'h', 'e', 'i', 'r', 's'}));
  std::remove(File.c_str());
}

TEST_F(TX11ClipboardTest, NoOwnerMeansNoData) {
  // The server is shared by the whole suite, so this also needs the owners from earlier tests to
  // be gone.
  EXPECT_FALSE(GetClipboardData(RegisterClipboardFormatName("image/gif")).has_value());
  EXPECT_TRUE(GetClipboardFormats().empty());
}

TEST_F(TX11ClipboardTest, TextFromAnOwnerThatKnowsOnlyStringArrivesAsUtf8) {
  const std::string File = TempFile(TBytes{'c', 'a', 'f', 0xE9});  // Latin-1
  auto Xclip = XclipIn("STRING", File);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  // Latin-1 E9 is U+00E9, which UTF-8 writes as the two bytes C3 A9.
  EXPECT_EQ(GetClipboardData(CF_TEXT), (TBytes{'c', 'a', 'f', 0xC3, 0xA9}));
  std::remove(File.c_str());
}

TEST_F(TX11ClipboardTest, OurTextGoesAsLatin1UnderString) {
  const std::string Text = "caf\xC3\xA9 \xE2\x82\xAC";  // e acute fits Latin-1, the euro sign does not
  Put({{CF_TEXT, TBytes(Text.begin(), Text.end())}});
  EXPECT_EQ(XclipOut("UTF8_STRING"), Text);
  // Nine UTF-8 bytes become six: C3 A9 shrinks to E9, and the three bytes of the euro sign become
  // one question mark.
  EXPECT_EQ(XclipOut("STRING"), "caf\xE9 ?");
}

class TX11PrimaryTest : public TX11ClipboardTest {
 protected:
  std::optional<std::string> PrimaryOut(const std::string& Target) {
    return RunCommand({"xclip", "-selection", "primary", "-t", Target, "-o"}, Serving());
  }
  // xclip selecting File's text under Target, until it is killed.
  std::unique_ptr<TChildProcess> XclipSelects(const std::string& Target, const std::string& File) {
    const Atom Primary = XA_PRIMARY;
    // We may own the selection ourselves at this point, so waiting for just any owner would end at
    // once.
    const ::Window Before = XGetSelectionOwner(Peer, Primary);
    auto Child = std::make_unique<TChildProcess>(
        std::vector<std::string>{"xclip", "-quiet", "-selection", "primary", "-t", Target, "-i", File});
    const uint64_t Deadline = NowMs() + 5000;
    while (NowMs() < Deadline) {
      const ::Window Owner = XGetSelectionOwner(Peer, Primary);
      if (Owner != None && Owner != Before) break;
      PumpFor(5);
    }
    return Child;
  }
};

TEST_F(TX11PrimaryTest, WhatWeSelectOtherProgramsPasteUnderEachTextTarget) {
  SetPrimarySelection("/tmp/caf\xC3\xA9.gif");
  EXPECT_NE(XGetSelectionOwner(Peer, XA_PRIMARY), static_cast<::Window>(None));
  EXPECT_EQ(PrimaryOut("UTF8_STRING"), "/tmp/caf\xC3\xA9.gif");
  EXPECT_EQ(PrimaryOut("TEXT"), "/tmp/caf\xC3\xA9.gif");
  EXPECT_EQ(PrimaryOut("STRING"), "/tmp/caf\xE9.gif");
  // A selection that grows is served as it is now; the clipboard is not touched.
  SetPrimarySelection("/tmp/caf\xC3\xA9.gif.bak");
  EXPECT_EQ(PrimaryOut("UTF8_STRING"), "/tmp/caf\xC3\xA9.gif.bak");
  EXPECT_FALSE(XclipOut("UTF8_STRING").has_value());
}

TEST_F(TX11PrimaryTest, WhatAnotherProgramSelectsIsOursToPasteUntilWeSelectAgain) {
  SetPrimarySelection("ours");
  for (const char* Target : {"UTF8_STRING", "STRING"}) {
    SCOPED_TRACE(Target);
    // ASCII text has the same bytes in UTF-8 and Latin-1, so both targets expect the same string.
    const std::string File = TempFile(TBytes{'t', 'h', 'e', 'i', 'r', 's'});
    auto Xclip = XclipSelects(Target, File);
    EXPECT_EQ(GetPrimarySelection(), "theirs");
    std::remove(File.c_str());
  }
  SetPrimarySelection("ours again");
  EXPECT_EQ(GetPrimarySelection(), "ours again");
  EXPECT_EQ(PrimaryOut("UTF8_STRING"), "ours again");
}

TEST_F(TX11PrimaryTest, NoOwnerMeansNothingToPaste) { EXPECT_EQ(GetPrimarySelection(), std::nullopt); }

TEST_F(TX11PrimaryTest, AnOwnerThatNeverAnswersGivesNothingToPaste) {
  // The test's own connection takes the selection and never reads its requests.
  const ::Window Silent = XCreateSimpleWindow(Peer, DefaultRootWindow(Peer), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(Peer, XA_PRIMARY, Silent, CurrentTime);
  // Xlib buffers requests; without this sync our backend could ask before the server knows the
  // owner, and the test would merely repeat the case without one.
  XSync(Peer, False);
  EXPECT_EQ(GetPrimarySelection(), std::nullopt);
  // Destroying the window also ends its ownership, so the selection is not left with a silent
  // owner.
  XDestroyWindow(Peer, Silent);
  XSync(Peer, False);
}

}  // namespace
