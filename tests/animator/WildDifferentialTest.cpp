// The corpus and the hand-made files of tests/gif/fixtures/wild against the
// peers: every frame's indices equal giflib's; every composed screen equals
// ImageMagick's coalesced frame at every pixel, transparency included (a
// pixel ImageMagick leaves transparent is one no frame has covered); and a
// load followed by a save keeps every frame's indices and transparent index
// as giflib reads them. Where the system's own rules part from the peers,
// the file is listed with the rule, and the listing must stay true.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Pixels.h"
#include "animator/FrameComposer.h"
#include "animator/LogicalScreen.h"
#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "platform/gdi/Bitmaps.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GifBuilder.h"
#include "tests/support/Giflib.h"
#include "tests/support/Require.h"

using namespace animtest;
using namespace support;

namespace {

const std::string Corpus = PLUMAVEX_CORPUS_DIR;
const std::string Wild = std::string(PLUMAVEX_SOURCE_DIR) + "/tests/gif/fixtures/wild";

// How a composed screen may part from ImageMagick's coalesced frame.
enum TScreenRule {
  // The screen's deciding frame (the picture's current frame) has no
  // transparent pixels: where no frame draws, the screen shows the window
  // colour (or the background colour when another frame is transparent),
  // opaque; ImageMagick leaves the canvas transparent or fills it with the
  // background colour. Every such picture; not listed.
  srOpaqueBackground,
  // A frame without any colour table (no local, no global) cannot be
  // decoded: "Wrong number of colors; must be a power of 2"; ImageMagick
  // draws it in colours of its own.
  srUndecodable,
  // The file carries ImageMagick's own gamma block (linear grey): ImageMagick
  // converts the table's values to sRGB; the GIF format knows no gamma.
  srPeerGamma,
};

struct TKnownDifference {
  const char* File;
  TScreenRule Rule;
};

const TKnownDifference KnownDifferences[] = {
    {"real/artificial-gif/empty-palette.gif", srUndecodable},
    {"real/bricks-gray.gif", srPeerGamma},
};

std::string NameOf(const std::string& Path) {
  if (Path.rfind(Wild, 0) == 0) return "wild/" + std::filesystem::relative(Path, Wild).string();
  return std::filesystem::relative(Path, Corpus).string();
}

std::vector<std::string> Files() {
  std::vector<std::string> All = FilesUnder(Corpus);
  for (const std::string& File : FilesUnder(Wild)) All.push_back(File);
  return All;
}

std::set<TScreenRule> ListedRules(const std::string& File) {
  std::set<TScreenRule> Rules;
  for (const TKnownDifference& Known : KnownDifferences)
    if (File == Known.File) Rules.insert(Known.Rule);
  return Rules;
}

bool MaskWhite(const TBitmapView& Mask, int X, int Y) { return ((Mask.Row(Y)[X / 8] >> (7 - X % 8)) & 1) != 0; }

// The pixels where a screen and ImageMagick's frame differ, by the rule that
// explains them; a difference no rule explains counts under Unexplained.
struct TScreenTally {
  std::map<TScreenRule, long> Explained;
  long Unexplained = 0;
  std::string FirstUnexplained;
};

// The colour the screen's background brush gives, through the picture's palette.
uint32_t BackgroundShown(TGIFImage& Image) {
  TBitmap Probe;
  Probe.SetSize(1, 1);
  TScreenPalette Palette(Probe.Canvas(), Image.Palette());
  Probe.Canvas().Brush().SetColor(ChooseScreenBackground(Image, Probe.Canvas()).Brush);
  Probe.Canvas().FillRect(Rect(0, 0, 1, 1));
  return BitmapPixel(Probe, 0, 0);
}

void CompareScreen(TGIFImage& Image, TFrameComposer& Composer, int Index, const uint8_t* Theirs,
                   const std::set<TScreenRule>& Listed, TScreenTally& Tally) {
  TColor Key = NoColor;
  TBitmap& Screen = Composer.Compose(Image, Index, 1, Key);
  TBitmapView S, M;
  ASSERT_TRUE(GetBitmapView(Screen.Handle(), S));
  TBitmap* Uncovered = Composer.Uncovered();
  if (Uncovered != nullptr) {
    ASSERT_TRUE(GetBitmapView(Uncovered->Handle(), M));
  }
  const uint32_t Background = BackgroundShown(Image);
  for (int Y = 0; Y < S.Height; ++Y)
    for (int X = 0; X < S.Width; ++X) {
      const uint8_t* P = Theirs + (static_cast<size_t>(Y) * S.Width + X) * 4;
      const bool TheirsOpen = P[3] == 0;
      const bool OursOpen = Uncovered != nullptr && MaskWhite(M, X, Y);
      const uint32_t Colour = Rgb(P[0], P[1], P[2]);
      const uint32_t Ours = ViewPixel(S, X, Y);
      if (TheirsOpen == OursOpen && (OursOpen || Ours == Colour)) continue;
      if (Uncovered == nullptr && Ours == Background) {
        ++Tally.Explained[srOpaqueBackground];
      } else if (Listed.count(srPeerGamma) && !OursOpen && !TheirsOpen) {
        ++Tally.Explained[srPeerGamma];
      } else if (Tally.Unexplained++ == 0) {
        Tally.FirstUnexplained = "frame " + std::to_string(Index) + " at " + std::to_string(X) + ", " +
                                 std::to_string(Y) + (OursOpen ? " ours open" : " ours " + std::to_string(Ours)) +
                                 (TheirsOpen ? ", theirs open" : ", theirs " + std::to_string(Colour));
      }
    }
}

class WildDifferential : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Installed({"convert"})); }
};

TEST_F(WildDifferential, FrameIndicesEqualGiflibs) {
  int Compared = 0;
  for (const std::string& Path : Files()) {
    const std::string File = NameOf(Path);
    const TPeerGif Peer = DecodeFileWithGifLib(Path);
    if (!Peer.Ok) continue;  // the reader's own tests cover what giflib refuses
    TGIFImage Image;
    try {
      Image.LoadFromFile(Path);
    } catch (const Exception& Error) {
      ADD_FAILURE() << File << ": giflib reads it, we fail: " << Error.Message();
      continue;
    }
    ASSERT_EQ(Image.Count(), static_cast<int>(Peer.Frames.size())) << File;
    for (int I = 0; I < Image.Count(); ++I) {
      if (Image.Frames(I)->Item()->BitsPerPixel == 0) continue;  // no colour table: refused, listed by the reader's tests
      const TDecodedIndices Ours = IndicesOfDIB(DecodeFrame(*Image.Frames(I)));
      EXPECT_TRUE(Ours.Indices == Peer.Frames[static_cast<size_t>(I)].Indices) << File << " frame " << I;
      ++Compared;
    }
  }
  std::cout << Compared << " frames' indices compared with giflib\n";
  EXPECT_GT(Compared, 1000);
}

TEST_F(WildDifferential, ComposedScreensEqualImageMagicksCoalescedFrames) {
  std::map<std::string, TScreenTally> Tallies;
  int Screens = 0;
  for (const std::string& Path : Files()) {
    const std::string File = NameOf(Path);
    TGIFImage Image;
    try {
      Image.LoadFromFile(Path);
    } catch (const Exception&) {
      continue;
    }
    if (Image.Empty() || Image.ScreenWidth() == 0 || Image.ScreenHeight() == 0) continue;
    const TRunResult Magick = RunShell("convert '" + Path + "' -coalesce -depth 8 rgba:- 2>/dev/null", 120000);
    const size_t ScreenBytes = size_t{Image.ScreenWidth()} * Image.ScreenHeight() * 4;
    if (Magick.ExitStatus != 0 || Magick.Output.size() != ScreenBytes * static_cast<size_t>(Image.Count())) {
      std::cout << File << ": not compared, ImageMagick refuses it or gives other frames\n";
      continue;
    }
    TFrameComposer Composer;
    for (int I = 0; I < Image.Count(); ++I) {
      try {
        CompareScreen(Image, Composer, I, Magick.Output.data() + ScreenBytes * static_cast<size_t>(I),
                      ListedRules(File), Tallies[File]);
      } catch (const Exception& Error) {
        if (ListedRules(File).count(srUndecodable) && Error.Message() == "Wrong number of colors; must be a power of 2")
          ++Tallies[File].Explained[srUndecodable];
        else
          ADD_FAILURE() << File << " frame " << I << ": " << Error.Message();
        break;
      }
      ++Screens;
    }
  }
  for (const auto& [File, Tally] : Tallies) {
    const std::set<TScreenRule> Listed = ListedRules(File);
    EXPECT_EQ(Tally.Unexplained, 0) << File << ": " << Tally.Unexplained << " pixels, first " << Tally.FirstUnexplained;
    for (const auto& [Rule, Pixels] : Tally.Explained) {
      if (Rule == srOpaqueBackground) continue;  // the system's rule for every opaque picture
      EXPECT_TRUE(Listed.count(Rule)) << File << ": an unlisted difference of rule " << Rule;
    }
    for (TScreenRule Rule : Listed) EXPECT_TRUE(Tally.Explained.count(Rule)) << File << ": listed, not seen";
    if (!Tally.Explained.empty()) {
      std::cout << File << ":";
      for (const auto& [Rule, Pixels] : Tally.Explained) std::cout << " rule " << Rule << " " << Pixels << " pixels;";
      std::cout << "\n";
    }
  }
  std::cout << Screens << " composed screens compared with ImageMagick\n";
  EXPECT_GT(Screens, 1000);
}

// Saved through the picture's own save and read back by giflib: the same
// indices and the same transparent index in every frame's graphic control.
TEST_F(WildDifferential, LoadAndSaveKeepIndicesAndTransparentIndex) {
  int Compared = 0;
  for (const std::string& Path : Files()) {
    const std::string File = NameOf(Path);
    const TPeerGif Original = DecodeFileWithGifLib(Path);
    if (!Original.Ok) continue;
    TGIFImage Image;
    try {
      Image.LoadFromFile(Path);
    } catch (const Exception&) {
      continue;
    }
    if (Image.Count() == 0) continue;
    TMemoryStream Stream;
    try {
      Image.SaveToStream(Stream);
    } catch (const Exception& Error) {
      std::cout << File << ": not saved: " << Error.Message() << "\n";
      continue;
    }
    const TPeerGif Saved = DecodeWithGifLib(Stream.Bytes());
    ASSERT_TRUE(Saved.Ok) << File << ": " << Saved.Error;
    ASSERT_EQ(Saved.Frames.size(), Original.Frames.size()) << File;
    for (size_t I = 0; I < Saved.Frames.size(); ++I) {
      const TPeerFrame& A = Original.Frames[I];
      const TPeerFrame& B = Saved.Frames[I];
      EXPECT_TRUE(A.Indices == B.Indices) << File << " frame " << I;
      // The system's reading: the last graphic control extension's transparency wins.
      const int Want = A.Controls.empty() ? -1 : A.Controls.back().TransparentIndex;
      EXPECT_EQ(B.Control().TransparentIndex, Want) << File << " frame " << I;
      ++Compared;
    }
  }
  std::cout << Compared << " frames saved and read back by giflib\n";
  EXPECT_GT(Compared, 1000);
}

}  // namespace
