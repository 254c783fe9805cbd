// plumavex-gif's command line: usage, version, exit statuses, the standard
// streams, convert, and what info reports of each frame.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "tests/support/GifBuilder.h"
#include "tests/support/Giflib.h"
#include "tests/tools/plumavex-gif/ToolScratch.h"

using namespace tool_test;

namespace {

// The help test looks for each name with a space on both sides, so a command's usage line must go
// on after its name. A new command has to be added here to be covered.
const char* const CommandNames[] = {"info", "frames", "encode", "convert", "compose", "copy", "paste"};

// Two frames: the first with a comment and a transparent index (3), the
// second with none; the image comment after the last frame.
TBytes CommentedGif() {
  // In the screen's 0x81 the top bit announces a global table and the low bits, 1, give it 2^(1+1)
  // = 4 colours. Both graphic controls ask for disposal 1. 0x05 also sets the transparency bit, so
  // index 3 counts; 0x04 leaves it clear, so the second frame's index 0 must be ignored.
  return support::TGifBuilder()
      .Header()
      .Screen(4, 2, 0x81)
      .Table({0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF})
      .Comment({"first frame"})
      .GraphicControl(0x05, 10, 3)
      .Descriptor(0, 0, 4, 2)
      .Raw(support::LiteralCodeStream(2, {0, 1, 2, 3, 3, 2, 1, 0}))
      .GraphicControl(0x04, 20, 0)
      .Descriptor(1, 0, 2, 2)
      .Raw(support::LiteralCodeStream(2, {1, 1, 2, 2}))
      .Comment({"whole picture"})
      .Trailer()
      .Bytes();
}

}  // namespace

TEST(CommandLine, HelpGoesToStandardOutputAndSucceeds) {
  const TScratch Scratch;
  for (const char* Flag : {"--help", "-h"}) {
    const TRunResult Result = Scratch.Tool({Flag});
    EXPECT_EQ(Result.ExitStatus, 0) << Flag;
    EXPECT_EQ(Result.Errors, "") << Flag;
    EXPECT_NE(Result.Text().find("usage:"), std::string::npos) << Flag;
    for (const char* Name : CommandNames)
      EXPECT_NE(Result.Text().find("plumavex-gif " + std::string(Name) + " "), std::string::npos) << Flag << " " << Name;
  }
  // Help asked of one command is checked by its options, since the general help is only searched
  // for command names.
  const TRunResult Encode = Scratch.Tool({"encode", "--help"});
  EXPECT_EQ(Encode.ExitStatus, 0);
  for (const char* Option : {"--delay", "--disposal", "--method"})
    EXPECT_NE(Encode.Text().find(Option), std::string::npos) << Option;
}

TEST(CommandLine, VersionNamesTheProgram) {
  const TRunResult Result = TScratch().Tool({"--version"});
  EXPECT_EQ(Result.ExitStatus, 0);
  // rfind from position 0 matches only at the start of the text. The size check below then demands
  // something between the program's name and the newline, without fixing a version here.
  EXPECT_EQ(Result.Text().rfind("plumavex-gif ", 0), 0u) << Result.Text();
  EXPECT_GT(Result.Text().size(), std::string("plumavex-gif \n").size());
}

TEST(CommandLine, UnknownCommandsAndOptionsPrintTheUsageOnStandardErrorWithStatus2) {
  const TScratch Scratch;
  const std::string Gif = Scratch.Write("ok.gif", CommentedGif());
  // In turn: no command, an unknown command, an unknown global option, an unknown option of info,
  // convert without its output, a delay one above the 16-bit limit of 65535, and an unknown
  // method. Gif is a real file, so the input cannot be what fails, and status 2 stays apart from
  // the 1 that a bad file gives.
  for (const std::vector<std::string>& Args : std::vector<std::vector<std::string>>{
           {}, {"explode"}, {"--frobnicate"}, {"info", Gif, "--xml"}, {"convert", Gif},
           {"encode", "out.gif", Gif, "--delay", "65536"}, {"encode", "out.gif", Gif, "--method", "dither"},}) {
    const TRunResult Result = Scratch.Tool(Args);
    EXPECT_EQ(Result.ExitStatus, 2) << testing::PrintToString(Args);
    EXPECT_EQ(Result.Text(), "") << testing::PrintToString(Args);
    EXPECT_NE(Result.Errors.find("usage"), std::string::npos) << testing::PrintToString(Args);
  }
}

TEST(CommandLine, InfoShowsEachFramesCommentAndTransparentIndex) {
  const TScratch Scratch;
  const std::string Gif = Scratch.Write("commented.gif", CommentedGif());
  const TRunResult Text = Scratch.Tool({"info", Gif});
  ASSERT_EQ(Text.ExitStatus, 0) << Text.Errors;
  const size_t Frame0 = Text.Text().find("frame 0:");
  const size_t Frame1 = Text.Text().find("frame 1:");
  ASSERT_NE(Frame1, std::string::npos) << Text.Text();
  // The slice ends where frame 1 begins, so a comment or index printed under the wrong frame fails
  // the checks. Frame1 has to be found first, as the slice below starts there and substr throws on
  // a position past the end.
  const std::string First = Text.Text().substr(Frame0, Frame1 - Frame0);
  EXPECT_NE(First.find("transparent index 3"), std::string::npos) << First;
  EXPECT_NE(First.find("comment: first frame"), std::string::npos) << First;
  EXPECT_EQ(Text.Text().substr(Frame1).find("transparent index"), std::string::npos) << Text.Text();

  const TRunResult Json = Scratch.Tool({"info", "--json", Gif});
  ASSERT_EQ(Json.ExitStatus, 0) << Json.Errors;
  const nlohmann::json Info = nlohmann::json::parse(Json.Text());
  // The comment after the last frame belongs to the picture, so it must not appear in a frame's
  // own list.
  EXPECT_EQ(Info["Comment"], nlohmann::json::array({"whole picture"}));
  ASSERT_EQ(Info["Frames"].size(), 2u);
  EXPECT_EQ(Info["Frames"][0]["TransparentIndex"], 3);
  EXPECT_EQ(Info["Frames"][0]["Comment"], nlohmann::json::array({"first frame"}));
  // Indexing a non-const json object with an absent key inserts null, so this holds for a null and
  // for a missing entry alike. The empty array expected below is stricter: a frame without
  // comments must still list none.
  EXPECT_TRUE(Info["Frames"][1]["TransparentIndex"].is_null());
  EXPECT_EQ(Info["Frames"][1]["Comment"], nlohmann::json::array());
}

// convert through the picture's own save keeps every frame's indices,
// table and graphic control as giflib reads them.
TEST(CommandLine, ConvertKeepsWhatGiflibReadsOfEveryCorpusAnimation) {
  const TScratch Scratch;
  for (const char* Name : {"real/animated-red-blue.gif", "real/gifplayer-muybridge.gif", "real/hippopotamus.interlaced.gif",
                           "suite/animated_transparent_frame_restoreprev_loop.gif", "suite/animated_loop_variable_delay.gif"}) {
    const std::string In = std::string(PLUMAVEX_CORPUS_DIR) + "/" + Name;
    // Each round writes over the previous animation's result, so the exit status is asserted
    // before the output is decoded.
    const std::string Out = Scratch.Path("converted.gif");
    const TRunResult Result = Scratch.Tool({"convert", In, Out});
    ASSERT_EQ(Result.ExitStatus, 0) << Name << ": " << Result.Errors;
    const support::TPeerGif Before = support::DecodeWithGifLib(ReadBytes(In));
    const support::TPeerGif After = support::DecodeWithGifLib(ReadBytes(Out));
    ASSERT_TRUE(Before.Ok && After.Ok) << Name << ": " << After.Error;
    // The loop indexes both pictures with one counter, so unequal frame counts must end the test
    // here.
    ASSERT_EQ(Before.Frames.size(), After.Frames.size()) << Name;
    for (size_t K = 0; K < Before.Frames.size(); ++K) {
      const support::TPeerFrame& A = Before.Frames[K];
      const support::TPeerFrame& B = After.Frames[K];
      EXPECT_EQ(A.Indices, B.Indices) << Name << " frame " << K;
      EXPECT_EQ(A.Colors, B.Colors) << Name << " frame " << K;
      const support::TPeerControl CA = A.Control(), CB = B.Control();
      // One tuple compares placement and graphic control together, so a mismatch prints all seven
      // values of both frames.
      EXPECT_EQ(std::make_tuple(A.Left, A.Top, A.Width, A.Height, CA.DelayCentiseconds, CA.Disposal, CA.TransparentIndex),
                std::make_tuple(B.Left, B.Top, B.Width, B.Height, CB.DelayCentiseconds, CB.Disposal, CB.TransparentIndex))
          << Name << " frame " << K;
    }
  }
}

TEST(CommandLine, ConvertFailsWithoutTouchingAnExistingOutput) {
  const TScratch Scratch;
  const std::string Out = Scratch.Write("kept.gif", {'k', 'e', 'p', 't'});
  // The input is just six bytes with the version 88a, which is neither 87a nor 89a. The old bytes
  // survive only if the output is left alone until the input has been read.
  const std::string Bad = Scratch.Write("bad.gif", {'G', 'I', 'F', '8', '8', 'a'});
  const TRunResult Result = Scratch.Tool({"convert", Bad, Out});
  EXPECT_EQ(Result.ExitStatus, 1);
  EXPECT_EQ(Result.Errors, "plumavex-gif: " + Bad + ": Unknown GIF version\n");
  EXPECT_EQ(ReadBytes(Out), (TBytes{'k', 'e', 'p', 't'}));
}

// "-" on both ends of a pipe: the GIF arrives on standard input and leaves
// on standard output, and nothing else is written.
TEST(CommandLine, DashIsStandardInputAndOutputAcrossAPipe) {
  const TScratch Scratch;
  const std::string In = std::string(PLUMAVEX_CORPUS_DIR) + "/real/animated-red-blue.gif";
  // A pipeline normally reports the status of its last command alone. The frame comparison below
  // therefore covers the first convert too, since whatever it lost would be missing at the end.
  const TRunResult Piped = Scratch.Shell("cat " + ShellQuote(In) + " | " + TScratch::ToolLine({"convert", "-", "-"}) + " | " +
                                   TScratch::ToolLine({"convert", "-", "-"}));
  ASSERT_EQ(Piped.ExitStatus, 0) << Piped.Errors;
  const support::TPeerGif Direct = support::DecodeWithGifLib(ReadBytes(In));
  const support::TPeerGif Through = support::DecodeWithGifLib(Piped.Output);
  ASSERT_TRUE(Through.Ok) << Through.Error;
  ASSERT_EQ(Through.Frames.size(), Direct.Frames.size());
  for (size_t K = 0; K < Direct.Frames.size(); ++K) EXPECT_EQ(Through.Frames[K].Indices, Direct.Frames[K].Indices);
  // A "-" taken for a file name would leave a file called that.
  EXPECT_FALSE(std::filesystem::exists(Scratch.Path("-")));

  const TRunResult Info = Scratch.Tool({"info", "-"}, ReadBytes(In));
  EXPECT_EQ(Info.ExitStatus, 0);
  EXPECT_EQ(Info.Text().rfind("standard input: GIF89a", 0), 0u) << Info.Text();
}

// The memory bound of decoded bitmaps, set from the command line: a
// 90 x 112 frame is refused under a bound of 10,000 pixels and written
// under the default.
TEST(CommandLine, MaxPixelsSetsTheMemoryBound) {
  const TScratch Scratch;
  const std::string Gif = std::string(PLUMAVEX_CORPUS_DIR) + "/real/hat.gif";
  // The option is tried after the command and before it, and both places must give the same
  // refusal. The frame holds 90 x 112 = 10,080 pixels, 80 more than allowed.
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{"frames", Gif, Scratch.Path("small"), "--max-pixels", "10000"},
        std::vector<std::string>{"--max-pixels", "10000", "frames", Gif, Scratch.Path("small")}}) {
    const TRunResult Refused = Scratch.Tool(Args);
    EXPECT_EQ(Refused.ExitStatus, 1) << testing::PrintToString(Args);
    EXPECT_EQ(Refused.Errors, "plumavex-gif: " + Gif + ": GIF image is too large to decode\n");
  }
  // The bound is inclusive: exactly 10,080 pixels are still written.
  EXPECT_EQ(Scratch.Tool({"frames", Gif, Scratch.Path("fits"), "--max-pixels", "10080"}).ExitStatus, 0);
  EXPECT_EQ(Scratch.Tool({"frames", Gif, Scratch.Path("default")}).ExitStatus, 0);
}

// The bound covers what frames writes in all: four frames of 3,072, 333,
// 1,960 and 1,960 pixels, each within 7,000, are refused together, with
// nothing written, and written under a bound that holds their sum.
TEST(CommandLine, MaxPixelsBoundsWhatFramesWritesInAll) {
  const TScratch Scratch;
  const std::string Gif = std::string(PLUMAVEX_CORPUS_DIR) + "/real/animated-red-blue.gif";
  const TRunResult Refused = Scratch.Tool({"frames", Gif, Scratch.Path("over"), "--max-pixels", "7000"});
  EXPECT_EQ(Refused.ExitStatus, 1);
  // Only the start of the message is compared, up to the sum 3,072 + 333 + 1,960 + 1,960 = 7,325;
  // its remaining words may change.
  EXPECT_EQ(Refused.Errors.rfind("plumavex-gif: " + Gif + ": GIF image is too large to decode (its frames hold 7325 pixels", 0), 0u)
      << Refused.Errors;
  // Even the folder must be absent, so the sum has to be checked before the first frame is
  // written.
  EXPECT_FALSE(std::filesystem::exists(Scratch.Path("over")));
  EXPECT_EQ(Scratch.Tool({"frames", Gif, Scratch.Path("fits"), "--max-pixels", "7325"}).ExitStatus, 0);
  // Frame files count from 0, so 003 is the fourth and last frame.
  EXPECT_TRUE(std::filesystem::exists(Scratch.Path("fits/frame-003.bmp")));
}
