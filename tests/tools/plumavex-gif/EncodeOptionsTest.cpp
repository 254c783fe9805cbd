// plumavex-gif encode and convert with the options people use first, each
// read back by a peer: giflib for the stored fields, ImageMagick for the
// screens the animation shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/BmpImage.h"
#include "tests/support/Giflib.h"
#include "tests/support/Require.h"
#include "tests/tools/plumavex-gif/PeerCompose.h"
#include "tests/tools/plumavex-gif/ToolScratch.h"

using namespace tool_test;

namespace {

const std::string Corpus = PLUMAVEX_CORPUS_DIR;

// Animations of the corpus that ImageMagick composes as browsers do: frame
// offsets, transparency, every disposal method, local tables.
const char* const Animations[] = {"real/animated-red-blue.gif",
                                  "real/muybridge.gif",
                                  "suite/animated_loop_interlaced.gif",
                                  "suite/animated_transparent_firstframerestoreprev_loop.gif",
                                  "suite/animated_transparent_frame_restorebackground_loop.gif",
                                  "suite/animated_transparent_frame_restoreprev_loop.gif",
                                  "suite/animated_transparent_restoreprev_loop.gif",
                                  "suite/static_transparent.gif"};

class EncodeOptions : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(support::Installed({"convert", "gifsicle"}));
    // Three 8-bit pictures over one table of four colours.
    const std::vector<test::TBmpColor> Table = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int K = 0; K < 3; ++K)
      FPictures.push_back(FScratch.Write("p" + std::to_string(K) + ".bmp",
                                         test::MakeBmp(12, 8, 8, Table, [K](int32_t X, int32_t Y) -> uint32_t {
                                           return static_cast<uint32_t>((X / 3 + Y / 2 + K) % 4);
                                         })));
  }

  support::TPeerGif Encode(std::vector<std::string> Args) {
    const std::string Out = FScratch.Path("out.gif");
    Args.insert(Args.begin(), {"encode", Out});
    const TRunResult Run = FScratch.Tool(Args);
    EXPECT_EQ(Run.ExitStatus, 0) << Run.Errors;
    const support::TPeerGif Gif = support::DecodeWithGifLib(ReadBytes(Out));
    EXPECT_TRUE(Gif.Ok) << Gif.Error;
    return Gif;
  }

  std::vector<std::string> Pictures(std::vector<std::string> Options) const {
    Options.insert(Options.begin(), FPictures.begin(), FPictures.end());
    return Options;
  }

  TScratch FScratch;
  std::vector<std::string> FPictures;
};

}  // namespace

TEST_F(EncodeOptions, LoopCountIsTheLoopingBlockGiflibReads) {
  EXPECT_EQ(Encode(Pictures({"--loop", "3"})).LoopCount, 3);
  EXPECT_EQ(Encode(Pictures({"--loop", "0"})).LoopCount, 0);
  EXPECT_EQ(Encode(Pictures({"--no-loop"})).LoopCount, std::nullopt);
  // A GIF's own loop count goes with its frames unless the command line says otherwise.
  const std::string Looping = Corpus + "/suite/animated_loop.gif";
  ASSERT_EQ(support::DecodeWithGifLib(ReadBytes(Looping)).LoopCount, 0);
  EXPECT_EQ(Encode({Looping}).LoopCount, 0);
  EXPECT_EQ(Encode({Looping, "--no-loop"}).LoopCount, std::nullopt);
  EXPECT_EQ(Encode({Looping, "--loop", "65535"}).LoopCount, 65535);
}

TEST_F(EncodeOptions, DelaysCountHundredthsAndListsGiveOnePerFrame) {
  const support::TPeerGif Gif = Encode(Pictures({"--delay", "105,7", "--disposal", "2,3,1"}));
  ASSERT_EQ(Gif.Frames.size(), 3u);
  EXPECT_EQ(Gif.Frames[0].Control().DelayCentiseconds, 105);
  EXPECT_EQ(Gif.Frames[1].Control().DelayCentiseconds, 7);
  EXPECT_EQ(Gif.Frames[2].Control().DelayCentiseconds, 7);
  EXPECT_EQ(Gif.Frames[0].Control().Disposal, 2);
  EXPECT_EQ(Gif.Frames[1].Control().Disposal, 3);
  EXPECT_EQ(Gif.Frames[2].Control().Disposal, 1);
  EXPECT_EQ(Encode(Pictures({"--delay", "65535"})).Frames[2].Control().DelayCentiseconds, 65535);
}

TEST_F(EncodeOptions, IndexedPicturesKeepTheirIndicesAndTableAtItsNaturalSize) {
  const support::TPeerGif Gif = Encode(Pictures({}));
  ASSERT_EQ(Gif.Frames.size(), 3u);
  EXPECT_EQ(Gif.Global.size(), 4u);
  for (int K = 0; K < 3; ++K) {
    const support::TPeerFrame& Frame = Gif.Frames[static_cast<size_t>(K)];
    EXPECT_FALSE(Frame.LocalTable) << K;
    ASSERT_EQ(Frame.Indices.size(), 96u);
    for (int Y = 0; Y < 8; ++Y)
      for (int X = 0; X < 12; ++X) EXPECT_EQ(Frame.Indices[static_cast<size_t>(Y * 12 + X)], (X / 3 + Y / 2 + K) % 4);
  }
}

TEST_F(EncodeOptions, TransparentColourBecomesEachFramesTransparentIndex) {
  const support::TPeerGif Gif = Encode(Pictures({"--transparent", "#00FF00"}));
  for (const support::TPeerFrame& Frame : Gif.Frames) EXPECT_EQ(Frame.Control().TransparentIndex, 2);
  // A colour no frame holds leaves them opaque.
  for (const support::TPeerFrame& Frame : Encode(Pictures({"--transparent", "123456"})).Frames) EXPECT_EQ(Frame.Control().TransparentIndex, -1);
}

TEST_F(EncodeOptions, InterlacedFramesHoldTheSamePixels) {
  const support::TPeerGif Plain = Encode(Pictures({}));
  const support::TPeerGif Interlaced = Encode(Pictures({"--interlace"}));
  ASSERT_EQ(Interlaced.Frames.size(), Plain.Frames.size());
  for (size_t K = 0; K < Plain.Frames.size(); ++K) {
    EXPECT_TRUE(Interlaced.Frames[K].Interlaced);
    EXPECT_FALSE(Plain.Frames[K].Interlaced);
    EXPECT_EQ(Interlaced.Frames[K].Indices, Plain.Frames[K].Indices) << K;
  }
}

// Frames long enough to fill the string table, where the writer picks
// between keeping the full table and clearing it at once: smooth tones
// (keeping pays) and noise over four colours that change every ten rows
// (clearing pays); and a photograph's size of each, which the writer cuts
// into parts encoded side by side.
TEST_F(EncodeOptions, FramesThatFillTheStringTableDecodeAsWritten) {
  std::vector<test::TBmpColor> Table;
  for (int K = 0; K < 256; ++K) Table.push_back({static_cast<uint8_t>(K), static_cast<uint8_t>(255 - K), static_cast<uint8_t>(K / 2)});
  uint32_t Seed = 12345;
  const auto Noise = [&Seed] { return (Seed = Seed * 1103515245u + 12345u) >> 16; };
  const std::function<uint32_t(int32_t, int32_t)> Smooth = [](int32_t X, int32_t Y) {
    return static_cast<uint32_t>((X + Y) / 3 % 256);
  };
  const std::function<uint32_t(int32_t, int32_t)> Noisy = [&Noise](int32_t, int32_t Y) {
    return static_cast<uint32_t>(Noise() % 4 + Y / 10 * 8 % 256);
  };
  struct TCase {
    int32_t Width, Height;
    std::function<uint32_t(int32_t, int32_t)> Pattern;
  };
  const std::vector<TCase> Cases = {{300, 200, Smooth}, {300, 200, Noisy}, {2000, 1500, Smooth}, {2000, 1500, Noisy}};
  for (size_t P = 0; P < Cases.size(); ++P) {
    std::vector<uint8_t> Expected;
    // MakeBmp asks for the pixels top row first, as giflib gives them back.
    const auto Recorded = [&](int32_t X, int32_t Y) {
      const uint32_t Index = Cases[P].Pattern(X, Y);
      Expected.push_back(static_cast<uint8_t>(Index));
      return Index;
    };
    const std::vector<uint8_t> Bmp = test::MakeBmp(Cases[P].Width, Cases[P].Height, 8, Table, Recorded);
    const support::TPeerGif Gif = Encode({FScratch.Write("large.bmp", Bmp)});
    ASSERT_EQ(Gif.Frames.size(), 1u) << P;
    EXPECT_EQ(Gif.Frames[0].Indices, Expected) << P;
  }
}

// GIF input: frames of two animations merged into one, re-timed.
TEST_F(EncodeOptions, GifInputsAreMergedAndRetimed) {
  const std::string A = Corpus + "/real/animated-red-blue.gif";
  const std::string B = Corpus + "/suite/animated_loop.gif";
  const support::TPeerGif First = support::DecodeWithGifLib(ReadBytes(A));
  const support::TPeerGif Second = support::DecodeWithGifLib(ReadBytes(B));
  const support::TPeerGif Merged = Encode({A, B, "--delay", "20"});
  ASSERT_EQ(Merged.Frames.size(), First.Frames.size() + Second.Frames.size());
  for (size_t K = 0; K < Merged.Frames.size(); ++K) {
    const support::TPeerFrame& Source = K < First.Frames.size() ? First.Frames[K] : Second.Frames[K - First.Frames.size()];
    EXPECT_EQ(Merged.Frames[K].Control().DelayCentiseconds, 20) << K;
    EXPECT_EQ(Merged.Frames[K].Indices, Source.Indices) << K;
    EXPECT_EQ(std::make_tuple(Merged.Frames[K].Left, Merged.Frames[K].Top, Merged.Frames[K].Control().TransparentIndex),
              std::make_tuple(Source.Left, Source.Top, Source.Control().TransparentIndex))
        << K;
  }
}

// frames writes what encode needs: the rebuilt animation shows the same
// screens as the original, frame for frame, with the same timing.
TEST_F(EncodeOptions, FramesThenEncodeRebuildsAnAnimationThatComposesIdentically) {
  for (const char* Name : Animations) {
    for (const bool Png : {false, true}) {
      const std::string In = Corpus + "/" + Name;
      const std::string Dir = FScratch.Path(std::string("frames-") + (Png ? "png" : "bmp"));
      std::filesystem::remove_all(Dir);
      std::vector<std::string> Args = {"frames", In, Dir};
      if (Png) Args.push_back("--png");
      const TRunResult Frames = FScratch.Tool(Args);
      ASSERT_EQ(Frames.ExitStatus, 0) << Name << ": " << Frames.Errors;
      ASSERT_TRUE(std::filesystem::exists(Dir + "/frames.json")) << Name;
      const std::string Out = FScratch.Path("rebuilt.gif");
      const TRunResult Encode = FScratch.Tool({"encode", Out, Dir + "/frames.json"});
      ASSERT_EQ(Encode.ExitStatus, 0) << Name << ": " << Encode.Errors;
      const TCoalesced Original = CoalesceWithMagick(FScratch, In);
      const TCoalesced Rebuilt = CoalesceWithMagick(FScratch, Out);
      ASSERT_TRUE(Original.Ok && Rebuilt.Ok) << Name << ": " << Rebuilt.Error;
      EXPECT_EQ(DifferentPixels(Original.Rgba, Rebuilt.Rgba), 0) << Name << (Png ? " through PNG" : " through BMP");
      const support::TPeerGif Before = support::DecodeWithGifLib(ReadBytes(In));
      const support::TPeerGif After = support::DecodeWithGifLib(ReadBytes(Out));
      ASSERT_EQ(Before.Frames.size(), After.Frames.size()) << Name;
      EXPECT_EQ(Before.LoopCount, After.LoopCount) << Name;
      for (size_t K = 0; K < Before.Frames.size(); ++K) {
        EXPECT_EQ(Before.Frames[K].Control().DelayCentiseconds, After.Frames[K].Control().DelayCentiseconds) << Name << " " << K;
        EXPECT_EQ(Before.Frames[K].Control().Disposal, After.Frames[K].Control().Disposal) << Name << " " << K;
        EXPECT_EQ(Before.Frames[K].Indices, After.Frames[K].Indices) << Name << " " << K;
      }
    }
  }
}

// Optimised output shows the same screens, is in total no larger than
// gifsicle's at the same level, and the engine and giflib read it.
TEST_F(EncodeOptions, OptimizedAnimationsComposeIdentically) {
  uintmax_t Ours = 0, Theirs = 0;
  for (const char* Name : Animations) {
    for (const char* Level : {"-O1", "-O2"}) {
      const std::string In = Corpus + "/" + Name;
      const std::string Out = FScratch.Path("optimized.gif");
      const TRunResult Run = FScratch.Tool({"convert", In, Out, Level});
      ASSERT_EQ(Run.ExitStatus, 0) << Name << ": " << Run.Errors;
      const TCoalesced Original = CoalesceWithMagick(FScratch, In);
      const TCoalesced Optimized = CoalesceWithMagick(FScratch, Out);
      ASSERT_TRUE(Original.Ok && Optimized.Ok) << Name << ": " << Optimized.Error;
      EXPECT_EQ(DifferentPixels(Original.Rgba, Optimized.Rgba), 0) << Name << " " << Level;
      EXPECT_TRUE(support::DecodeWithGifLib(ReadBytes(Out)).Ok) << Name << " " << Level;
      EXPECT_EQ(FScratch.Tool({"compose", Out, "all", FScratch.Path("screens")}).ExitStatus, 0) << Name << " " << Level;
      if (std::string(Level) == "-O2") {
        const std::string Peer = FScratch.Path("gifsicle.gif");
        ASSERT_EQ(FScratch.Shell("gifsicle -O2 " + ShellQuote(In) + " -o " + ShellQuote(Peer)).ExitStatus, 0) << Name;
        Ours += std::filesystem::file_size(Out);
        Theirs += std::filesystem::file_size(Peer);
      }
    }
  }
  EXPECT_LE(Ours, Theirs);
}

// --method reduces indexed pictures too; GIF frames keep their colours and
// the tool says so.
TEST_F(EncodeOptions, MethodAppliesToIndexedPicturesAndSaysWhereItDoesNot) {
  for (const support::TPeerFrame& Frame : Encode(Pictures({"--method", "grey"})).Frames)
    for (uint8_t Index : Frame.Indices) {
      const support::TPeerColor C = Frame.Colors[Index];
      EXPECT_TRUE(C.R == C.G && C.G == C.B) << int{C.R} << "," << int{C.G} << "," << int{C.B};
    }
  const TRunResult Gif = FScratch.Tool({"encode", FScratch.Path("g.gif"), Corpus + "/suite/animated_loop.gif", "--method", "quality"});
  EXPECT_EQ(Gif.ExitStatus, 0);
  EXPECT_NE(Gif.Errors.find("--method does not apply"), std::string::npos) << Gif.Errors;
}

// Dithering keeps a picture's local averages, which plain mapping onto a
// few colours loses: on a smooth two-way ramp, the mean colour of each 8 x 8
// block comes out closer to the source's with --dither, for every method
// whose table can take the spread error. The others are told so.
TEST_F(EncodeOptions, DitherSpreadsTheErrorWithEveryMethodThatChoosesColours) {
  // The left half the cube's eight corners in large patches (the frequent
  // colours a table takes), the right half a ramp of some two thousand
  // colours none of which is frequent.
  constexpr int32_t Side = 128;
  const auto Source = [](int32_t X, int32_t Y) {
    if (X < Side / 2) {
      const int Corner = X / 32 + Y / 32 % 4 * 2;
      return test::TBmpColor{static_cast<uint8_t>(Corner & 1 ? 255 : 0), static_cast<uint8_t>(Corner & 2 ? 255 : 0),
                             static_cast<uint8_t>(Corner & 4 ? 255 : 0)};
    }
    return test::TBmpColor{static_cast<uint8_t>((X - Side / 2) * 4), static_cast<uint8_t>(Y * 2), static_cast<uint8_t>(Y / 8 * 16)};
  };
  const std::string Ramp = FScratch.Write("ramp.bmp", test::MakeBmp(Side, Side, 24, {}, [&Source](int32_t X, int32_t Y) {
    const test::TBmpColor C = Source(X, Y);
    return static_cast<uint32_t>(C.B | C.G << 8 | C.R << 16);
  }));
  // The summed squared difference of the 8 x 8 blocks' mean colours.
  const auto BlockError = [&Source](const support::TPeerFrame& Frame) {
    double Sum = 0;
    for (int32_t By = 0; By < Side; By += 8)
      for (int32_t Bx = 0; Bx < Side; Bx += 8) {
        double Shown[3] = {}, Wanted[3] = {};
        for (int32_t Y = By; Y < By + 8; ++Y)
          for (int32_t X = Bx; X < Bx + 8; ++X) {
            const support::TPeerColor C = Frame.Colors[Frame.Indices[static_cast<size_t>(Y * Side + X)]];
            const test::TBmpColor S = Source(X, Y);
            Shown[0] += C.R, Shown[1] += C.G, Shown[2] += C.B;
            Wanted[0] += S.R, Wanted[1] += S.G, Wanted[2] += S.B;
          }
        for (int K = 0; K < 3; ++K) Sum += (Shown[K] - Wanted[K]) / 64 * (Shown[K] - Wanted[K]) / 64;
      }
    return Sum;
  };
  for (const char* Method : {"quality", "frequency", "median-cut", "levels-784", "levels-666"}) {
    const support::TPeerGif Plain = Encode({Ramp, "--method", Method});
    const support::TPeerGif Dithered = Encode({Ramp, "--method", Method, "--dither"});
    ASSERT_EQ(Plain.Frames.size(), 1u) << Method;
    ASSERT_EQ(Dithered.Frames.size(), 1u) << Method;
    ASSERT_EQ(Dithered.Frames[0].Indices.size(), static_cast<size_t>(Side * Side)) << Method;
    EXPECT_LT(BlockError(Dithered.Frames[0]), BlockError(Plain.Frames[0])) << Method;
  }
  for (const char* Method : {"mosaic", "grey"}) {
    const TRunResult Refused = FScratch.Tool({"encode", FScratch.Path("refused.gif"), Ramp, "--method", Method, "--dither"});
    EXPECT_EQ(Refused.ExitStatus, 2) << Method;
    EXPECT_NE(Refused.Errors.find(std::string("--dither does not apply to --method ") + Method), std::string::npos) << Refused.Errors;
    EXPECT_FALSE(std::filesystem::exists(FScratch.Path("refused.gif"))) << Method;
  }
}

// Colours reduced again by --method, the frames of a manifest keep their
// transparent pixels: the rebuilt animation shows the same screens.
TEST_F(EncodeOptions, MethodKeepsTheManifestsTransparentPixels) {
  for (const char* Name : {"suite/animated_transparent_loop.gif", "suite/animated_transparent_frame_restoreprev_loop.gif",
                           "suite/static_transparent.gif"}) {
    for (const bool Png : {false, true}) {
      const std::string In = Corpus + "/" + Name;
      const std::string Dir = FScratch.Path(std::string("clear-") + (Png ? "png" : "bmp"));
      std::filesystem::remove_all(Dir);
      std::vector<std::string> Args = {"frames", In, Dir};
      if (Png) Args.push_back("--png");
      ASSERT_EQ(FScratch.Tool(Args).ExitStatus, 0) << Name;
      const std::string Out = FScratch.Path("reduced.gif");
      const TRunResult Encode = FScratch.Tool({"encode", Out, Dir + "/frames.json", "--method", "quality"});
      ASSERT_EQ(Encode.ExitStatus, 0) << Name << ": " << Encode.Errors;
      const TCoalesced Original = CoalesceWithMagick(FScratch, In);
      const TCoalesced Reduced = CoalesceWithMagick(FScratch, Out);
      ASSERT_TRUE(Original.Ok && Reduced.Ok) << Name << ": " << Reduced.Error;
      EXPECT_EQ(DifferentPixels(Original.Rgba, Reduced.Rgba), 0) << Name << (Png ? " through PNG" : " through BMP");
      const support::TPeerGif Before = support::DecodeWithGifLib(ReadBytes(In));
      const support::TPeerGif After = support::DecodeWithGifLib(ReadBytes(Out));
      ASSERT_EQ(Before.Frames.size(), After.Frames.size()) << Name;
      for (size_t K = 0; K < Before.Frames.size(); ++K)
        EXPECT_EQ(Before.Frames[K].Control().TransparentIndex >= 0, After.Frames[K].Control().TransparentIndex >= 0) << Name << " " << K;
    }
  }
}

TEST_F(EncodeOptions, EncodeReadsStandardInputAndWritesStandardOutput) {
  const TRunResult Piped = FScratch.Shell("cat " + ShellQuote(FPictures[0]) + " | " + TScratch::ToolLine({"encode", "-", "-", "--loop", "2"}) +
                                    " | " + TScratch::ToolLine({"convert", "-", "-"}));
  ASSERT_EQ(Piped.ExitStatus, 0) << Piped.Errors;
  const support::TPeerGif Gif = support::DecodeWithGifLib(Piped.Output);
  ASSERT_TRUE(Gif.Ok) << Gif.Error;
  ASSERT_EQ(Gif.Frames.size(), 1u);
  EXPECT_EQ(Gif.Frames[0].Width, 12);
  EXPECT_FALSE(std::filesystem::exists(FScratch.Path("-")));
}
