// plumavex-gif info and frames, run as a program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gif/GIFImg.h"
#include "tests/support/GifBuilder.h"

using namespace support;

namespace {

// Status stays -1 when the process did not end by exiting, a value none of the tests below
// expects.
struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
  // Trailing line feeds go first, since otherwise the part after the last one would be empty. A
  // text of two ended lines yields the second, and empty text stays empty.
  std::string LastErrLine() const {
    std::string Text = Err;
    while (!Text.empty() && Text.back() == '\n') Text.pop_back();
    const auto At = Text.rfind('\n');
    return At == std::string::npos ? Text : Text.substr(At + 1);
  }
};

std::string ReadText(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// Inside single quotes the shell gives only the closing quote a meaning, so a quote in the text
// closes the word, adds an escaped quote and opens it again: a'b becomes 'a'\''b'. An empty
// argument still counts as one.
std::string Quote(const std::string& Arg) {
  std::string Quoted = "'";
  for (char C : Arg) Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Quoted + "'";
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    FDir = std::filesystem::temp_directory_path() / ("plumavex-gif-tool-" + std::to_string(::getpid()));
    std::filesystem::remove_all(FDir);
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

  std::string Write(const std::string& Name, const TBytes& Bytes) {
    const std::string Path = (FDir / Name).string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool opens it.
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                static_cast<std::streamsize>(Bytes.size()));
    return Path;
  }

  TRun Run(const std::vector<std::string>& Args) {
    std::string Command = Quote(PLUMAVEX_GIF_TOOL);
    for (const std::string& Arg : Args) Command += " " + Quote(Arg);
    // Each run overwrites the same two files, so their texts are copied into the result before
    // returning.
    Command += " >" + Quote((FDir / "out").string()) + " 2>" + Quote((FDir / "err").string());
    TRun Result;
    const int Raw = std::system(Command.c_str());
    // std::system returns a wait status, which has to be unpacked before it can be compared with
    // an exit code.
    Result.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
    Result.Out = ReadText(FDir / "out");
    Result.Err = ReadText(FDir / "err");
    return Result;
  }

  std::filesystem::path FDir;
};

// Comment bytes 0xE9 and a line feed, a quote, a graphic control extension.
TBytes DescribedGif() {
  // Flags 0x81 announce a global table of 4 entries, with entry 1 as background. Flags 0x09 are
  // disposal 2, shifted left by two bits, plus the transparency bit; the delay of 7 hundredths is
  // 70 ms.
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
  const TRun Result = Run({"info", Write("described.gif", DescribedGif()), "--json"});
  EXPECT_EQ(Result.Status, 0) << Result.Err;
  // Colours appear as TColor numbers with red in the low byte, so transparent index 2, blue, is
  // 0xFF0000 or 16711680. Byte 0xE9 comes out as the UTF-8 pair C3 A9. The comment follows the
  // frame and so belongs to the image, leaving the frame's own list empty.
  EXPECT_EQ(Result.Out,
            "{\"Version\":\"89a\",\"ScreenWidth\":5,\"ScreenHeight\":3,\"BackgroundColor\":65280,"
            "\"AspectRatio\":49,\"GlobalColors\":4,\"Comment\":[\"a\\\"b\",\"\xC3\xA9\\n\"],"
            "\"Frames\":[{\"Left\":1,\"Top\":2,\"Width\":2,\"Height\":1,\"Interlaced\":false,"
            "\"LocalColors\":false,\"BitsPerPixel\":2,\"ColorCount\":4,\"TransparentColor\":16711680,"
            "\"TransparentIndex\":2,\"AnimateInterval\":70,\"DisposalMethod\":2,\"Comment\":[],\"HasData\":true}]}\n");
}

TEST_F(ToolTest, InfoJsonOfAnImageWithoutFrames) {
  const TBytes NoFrames = TGifBuilder().Header("GIF87a").Screen(300, 200).Trailer().Bytes();
  const TRun Result = Run({"info", "--json", Write("none.gif", NoFrames)});
  EXPECT_EQ(Result.Status, 0);
  // The header asks for a 300 x 200 screen, yet without a frame the report gives 0 x 0. The
  // background 50331647 is 0x02FFFFFF, beyond the 24 bits of a plain colour.
  EXPECT_EQ(Result.Out,
            "{\"Version\":\"87a\",\"ScreenWidth\":0,\"ScreenHeight\":0,\"BackgroundColor\":50331647,"
            "\"AspectRatio\":0,\"GlobalColors\":0,\"Comment\":[],\"Frames\":[]}\n");
}

TEST_F(ToolTest, InfoTextNamesEachFrame) {
  const TRun Result = Run({"info", Write("described.gif", DescribedGif())});
  EXPECT_EQ(Result.Status, 0);
  EXPECT_NE(Result.Out.find("GIF89a, logical screen 5 x 3, 1 frame"), std::string::npos) << Result.Out;
  EXPECT_NE(Result.Out.find("frame 0: origin 1,2 size 2 x 1"), std::string::npos) << Result.Out;
  EXPECT_NE(Result.Out.find("display 70 ms, disposal 2 (restore background)"), std::string::npos) << Result.Out;
}

struct TFailureCase {
  const char* Name;
  TBytes Bytes;
  const char* Message;
};

class ToolFailures : public ToolTest, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(ToolFailures, ReportTheEnginesMessageLast) {
  const std::string Path = Write("bad.gif", GetParam().Bytes);
  // Both commands have to stop on the same bytes with the same message, and without any normal
  // output before it.
  for (const char* Command : {"info", "frames"}) {
    const TRun Result = Command == std::string("info") ? Run({"info", Path}) : Run({"frames", Path, (FDir / "out-dir").string()});
    EXPECT_EQ(Result.Status, 1) << Command;
    EXPECT_EQ(Result.LastErrLine(), "plumavex-gif: " + Path + ": " + GetParam().Message) << Command;
    EXPECT_EQ(Result.Out, "");
  }
}

// The first input ends after a header of version 88a. The second has a whole 13-byte start without
// a table, then introducer 0x21 with label 0x77, which the message prints in hexadecimal.
INSTANTIATE_TEST_SUITE_P(Tool, ToolFailures,
                         ::testing::Values(TFailureCase{"Version", {'G', 'I', 'F', '8', '8', 'a'}, "Unknown GIF version"},
                                           TFailureCase{"Label", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x21, 0x77},
                                                        "Unrecognized extension block: 77"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ToolTest, MissingFileIsAFailure) {
  const std::string Missing = (FDir / "missing.gif").string();
  const TRun Result = Run({"info", Missing});
  EXPECT_EQ(Result.Status, 1);
  EXPECT_EQ(Result.LastErrLine(), "plumavex-gif: " + Missing + ": Cannot open file " + Missing);
}

TEST_F(ToolTest, UsageErrors) {
  // The file is valid, so status 2 can come only from the arguments; a file that cannot be read
  // gives 1 instead.
  const std::string Gif = Write("ok.gif", DescribedGif());
  for (const std::vector<std::string>& Args :
       std::vector<std::vector<std::string>>{{}, {"explode"}, {"info"}, {"info", Gif, "--xml"}, {"info", Gif, Gif},
                                             {"frames", Gif}, {"frames", Gif, "a", "b"}}) {
    const TRun Result = Run(Args);
    EXPECT_EQ(Result.Status, 2) << ::testing::PrintToString(Args);
    EXPECT_NE(Result.Err.find("usage"), std::string::npos);
  }
}

// Frame 2's code size is 10: frames 0 and 1 are written, then the run stops.
TEST_F(ToolTest, FramesWritesEachDecodedDIBUntilAFrameFails) {
  TGifBuilder Builder;
  Builder.Header().Screen(2, 2, 0x81).Table({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  Builder.Descriptor(0, 0, 2, 2).Raw(LiteralCodeStream(2, {0, 1, 2, 3}));
  // Flags 0xC0 give this frame interlacing and a local table of 2 entries, so its colours differ
  // from frame 0's.
  Builder.Descriptor(0, 0, 2, 1, 0xC0).Table({0x123456, 0x654321}).Raw(LiteralCodeStream(2, {1, 0}));
  Builder.Descriptor(0, 0, 1, 1).Raw(CodeStream(10, {0})).Trailer();
  const std::string Path = Write("three.gif", Builder.Bytes());
  const std::filesystem::path Out = FDir / "frames";
  const TRun Result = Run({"frames", Path, Out.string()});
  EXPECT_EQ(Result.Status, 1);
  EXPECT_EQ(Result.LastErrLine(), "plumavex-gif: " + Path + ": GIF code size not in range 2 to 9");

  // The expected files come from decoding the same bytes in this process. Loading has to accept
  // the bad third frame, whose code size matters only once it is decoded.
  TGIFImage Image;
  Load(Image, Builder.Bytes());
  for (int K = 0; K < 2; ++K) {
    const std::filesystem::path File = Out / ("frame-00" + std::to_string(K) + ".bmp");
    ASSERT_TRUE(std::filesystem::exists(File)) << File;
    EXPECT_EQ(ReadFile(File.string()), DecodeFrame(*Image.Frames(K)));
  }
  // Neither a partial third file nor any other leftover may remain, which the count of 2 confirms.
  EXPECT_FALSE(std::filesystem::exists(Out / "frame-002.bmp"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Out), std::filesystem::directory_iterator()), 2);
}

TEST_F(ToolTest, FramesOfAGoodFileSucceed) {
  const std::string Path = Write("ok.gif", DescribedGif());
  const TRun Result = Run({"frames", Path, (FDir / "ok").string()});
  EXPECT_EQ(Result.Status, 0) << Result.Err;
  EXPECT_TRUE(std::filesystem::exists(FDir / "ok" / "frame-000.bmp"));
}
