// plumavex-gif info and frames, run as a program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gif/GIFImg.h"
#include "tests/support/GifBuilder.h"
#include "tests/tools/plumavex-gif/ToolScratch.h"

using namespace support;

namespace {

// The last line of a program's standard error: the engine's message comes last.
std::string LastLine(std::string Text) {
  while (!Text.empty() && Text.back() == '\n') Text.pop_back();
  // With the trailing line feeds gone, the last one left splits off the final message; text of a
  // single line has none and comes back whole, and empty text stays empty.
  const auto At = Text.rfind('\n');
  return At == std::string::npos ? Text : Text.substr(At + 1);
}

class ToolTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& Name, const TBytes& Bytes) { return FScratch.Write(Name, Bytes); }
  std::string InScratch(const std::string& Name) const { return FScratch.Path(Name); }
  tool_test::TRunResult Run(const std::vector<std::string>& Args) { return FScratch.Tool(Args); }

  // gtest builds a new fixture for each test, so no two tests share this object.
  tool_test::TScratch FScratch;
};

// Comment bytes 0xE9 and a line feed, a quote, a graphic control extension.
TBytes DescribedGif() {
  // Screen flags 0x81 announce a global table of 2 << 1 = 4 colours, which must match Table.
  // Control flags 0x09 are disposal 2 (bits 2 to 4) with the transparent bit set, and the delay of
  // 7 hundredths is the 70 ms the info tests expect. The comment follows the frame's data and is
  // expected on the image, not on the frame.
  return TGifBuilder()
      .Header()
      .Screen(5, 3, 0x81, 1, 49)
      .Table({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})
      .GraphicControl(0x09, 7, 2)
      .Descriptor(1, 2, 2, 1)
      .Raw(LiteralCodeStream(2, {0, 3}))
      .Comment({"a\"b", "\xE9\n"})
      .Trailer()
      .Bytes();
}

}  // namespace

TEST_F(ToolTest, InfoJsonUsesTheModelsNames) {
  const tool_test::TRunResult Result = Run({"info", Write("described.gif", DescribedGif()), "--json"});
  EXPECT_EQ(Result.ExitStatus, 0) << Result.Errors;
  // Background index 1 gives 0x00FF00, 65280. Transparent index 2 is 0x0000FF in the builder's
  // table but 16711680, 0xFF0000, here: the JSON has red in the low byte. The comment byte 0xE9
  // comes out as the UTF-8 pair C3 A9, and the quote and line feed are escaped.
  EXPECT_EQ(Result.Text(),
            "{\"Version\":\"89a\",\"ScreenWidth\":5,\"ScreenHeight\":3,\"BackgroundColor\":65280,"
            "\"AspectRatio\":49,\"GlobalColors\":4,\"Comment\":[\"a\\\"b\",\"\xC3\xA9\\n\"],"
            "\"Frames\":[{\"Left\":1,\"Top\":2,\"Width\":2,\"Height\":1,\"Interlaced\":false,"
            "\"LocalColors\":false,\"BitsPerPixel\":2,\"ColorCount\":4,\"TransparentColor\":16711680,"
            "\"TransparentIndex\":2,\"AnimateInterval\":70,\"DisposalMethod\":2,\"Comment\":[],\"HasData\":true}]}\n");
}

TEST_F(ToolTest, InfoJsonOfAnImageWithoutFrames) {
  const TBytes NoFrames = TGifBuilder().Header("GIF87a").Screen(300, 200).Trailer().Bytes();
  const tool_test::TRunResult Result = Run({"info", "--json", Write("none.gif", NoFrames)});
  EXPECT_EQ(Result.ExitStatus, 0);
  // The header holds 300 x 200, yet the size expected here is 0 x 0. The background 50331647 is
  // 0x02FFFFFF, above the 24-bit range, so it cannot be mistaken for a table colour.
  EXPECT_EQ(Result.Text(),
            "{\"Version\":\"87a\",\"ScreenWidth\":0,\"ScreenHeight\":0,\"BackgroundColor\":50331647,"
            "\"AspectRatio\":0,\"GlobalColors\":0,\"Comment\":[],\"Frames\":[]}\n");
}

TEST_F(ToolTest, InfoTextNamesEachFrame) {
  const tool_test::TRunResult Result = Run({"info", Write("described.gif", DescribedGif())});
  EXPECT_EQ(Result.ExitStatus, 0);
  EXPECT_NE(Result.Text().find("GIF89a, logical screen 5 x 3, 1 frame"), std::string::npos) << Result.Text();
  EXPECT_NE(Result.Text().find("frame 0: origin 1,2 size 2 x 1"), std::string::npos) << Result.Text();
  EXPECT_NE(Result.Text().find("display 70 ms, disposal 2 (restore background)"), std::string::npos) << Result.Text();
}

struct TFailureCase {
  // Becomes the end of the gtest name, so it must be unique among the cases and hold only letters,
  // digits or underscores.
  const char* Name;
  TBytes Bytes;
  const char* Message;
};

class ToolFailures : public ToolTest, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(ToolFailures, ReportTheEnginesMessageLast) {
  const std::string Path = Write("bad.gif", GetParam().Bytes);
  for (const char* Command : {"info", "frames"}) {
    // The std::string makes this a comparison of text; two char pointers would compare addresses.
    // Only frames takes an output directory.
    const tool_test::TRunResult Result = Command == std::string("info") ? Run({"info", Path}) : Run({"frames", Path, InScratch("out-dir")});
    EXPECT_EQ(Result.ExitStatus, 1) << Command;
    EXPECT_EQ(LastLine(Result.Errors), "plumavex-gif: " + Path + ": " + GetParam().Message) << Command;
    // Errors go to standard error alone, so a reader of standard output never gets half a report.
    EXPECT_EQ(Result.Text(), "");
  }
}

// The first case ends after its six signature bytes, so the version has to be refused before a
// screen is read. The second has a whole seven-byte screen without a table, then the extension
// mark 0x21 and the label 0x77, which the message prints in hexadecimal.
INSTANTIATE_TEST_SUITE_P(Tool, ToolFailures,
                         ::testing::Values(TFailureCase{"Version", {'G', 'I', 'F', '8', '8', 'a'}, "Unknown GIF version"},
                                           TFailureCase{"Label", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x21, 0x77},
                                                        "Unrecognized extension block: 77"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ToolTest, MissingFileIsAFailure) {
  const std::string Missing = InScratch("missing.gif");
  const tool_test::TRunResult Result = Run({"info", Missing});
  EXPECT_EQ(Result.ExitStatus, 1);
  // The path appears twice: once in the tool's prefix and once in the message itself.
  EXPECT_EQ(LastLine(Result.Errors), "plumavex-gif: " + Missing + ": Cannot open file " + Missing);
}

TEST_F(ToolTest, UsageErrors) {
  // A good file, so that only the arguments can be the reason for status 2; a file that fails
  // gives 1.
  const std::string Gif = Write("ok.gif", DescribedGif());
  for (const std::vector<std::string>& Args :
       std::vector<std::vector<std::string>>{{}, {"explode"}, {"info"}, {"info", Gif, "--xml"}, {"info", Gif, Gif},
                                             {"frames", Gif}, {"frames", Gif, "a", "b"}}) {
    const tool_test::TRunResult Result = Run(Args);
    EXPECT_EQ(Result.ExitStatus, 2) << ::testing::PrintToString(Args);
    EXPECT_NE(Result.Errors.find("usage"), std::string::npos);
  }
}

// Frame 2's code size is 10: frames 0 and 1 are written, then the run stops.
TEST_F(ToolTest, FramesWritesEachDecodedDIBUntilAFrameFails) {
  TGifBuilder Builder;
  Builder.Header().Screen(2, 2, 0x81).Table({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  Builder.Descriptor(0, 0, 2, 2).Raw(LiteralCodeStream(2, {0, 1, 2, 3}));
  // Flags 0xC0 are a local table (0x80) of two colours and interlacing (0x40), so the second file
  // tests both.
  Builder.Descriptor(0, 0, 2, 1, 0xC0).Table({0x123456, 0x654321}).Raw(LiteralCodeStream(2, {1, 0}));
  Builder.Descriptor(0, 0, 1, 1).Raw(CodeStream(10, {0})).Trailer();
  const std::string Path = Write("three.gif", Builder.Bytes());
  const std::filesystem::path Out = InScratch("frames");
  const tool_test::TRunResult Result = Run({"frames", Path, Out.string()});
  EXPECT_EQ(Result.ExitStatus, 1);
  EXPECT_EQ(LastLine(Result.Errors), "plumavex-gif: " + Path + ": GIF code size not in range 2 to 9");

  // The expected bytes come from the engine run in this process: the test shows that the tool
  // writes the engine's DIB unchanged, not that the decoding is right.
  TGIFImage Image;
  Load(Image, Builder.Bytes());
  for (int K = 0; K < 2; ++K) {
    const std::filesystem::path File = Out / ("frame-00" + std::to_string(K) + ".bmp");
    ASSERT_TRUE(std::filesystem::exists(File)) << File;
    EXPECT_EQ(ReadFile(File.string()), DecodeFrame(*Image.Frames(K)));
  }
  EXPECT_FALSE(std::filesystem::exists(Out / "frame-002.bmp"));
  // Counting the entries also rules out any other file, such as a frames.json, after a failed run.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Out), std::filesystem::directory_iterator()), 2);
}

TEST_F(ToolTest, FramesOfAGoodFileSucceed) {
  const std::string Path = Write("ok.gif", DescribedGif());
  const tool_test::TRunResult Result = Run({"frames", Path, InScratch("ok")});
  EXPECT_EQ(Result.ExitStatus, 0) << Result.Errors;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(InScratch("ok")) / "frame-000.bmp"));
}
