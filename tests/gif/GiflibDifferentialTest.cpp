// Every corpus file that giflib reads without error must read the same in
// our engine, frame by frame: origin, size, interlacing, colour table, the
// deinterlaced colour indices, delay, disposal and transparency. The files
// where the system's own rules make the two differ are listed below with
// the rule, and for those the rule itself is checked instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tests/support/GifBuilder.h"
#include "tests/support/Giflib.h"

using namespace support;

namespace {

// asTransparency, asDelay, asDisposal: several graphic control extensions,
// read by the engine's rules; asIndexBeyondTable: a transparent index the
// colour table does not have.
enum TAspect { asTransparency, asDelay, asDisposal, asIndexBeyondTable, asIndices, asLoad, asUndecodable };

// An entry excuses one file in one aspect; a file that differs in two aspects needs two entries.
struct TKnownDifference {
  const char* File;  // path below the corpus folder
  TAspect Aspect;
  const char* Rule;
};

// Where the engine's rules and giflib's reading part ways.
const TKnownDifference KnownDifferences[] = {
    {"real/artificial-gif/multiple-graphic-controls.gif", asDelay,
     "several graphic control extensions: the longest delay wins (giflib takes the first)"},
    {"real/artificial-gif/empty-palette.gif", asUndecodable,
     "a frame without any colour table (no local, no global) cannot be decoded: "
     "\"Wrong number of colors; must be a power of 2\" (giflib returns its indices)"},
};

// Matches the whole relative path, so an entry must spell the file exactly as RelativeName gives
// it. Null means that the two decoders have to agree.
const TKnownDifference* KnownDifference(const std::string& File, TAspect Aspect) {
  for (const TKnownDifference& Known : KnownDifferences)
    if (File == Known.File && Aspect == Known.Aspect) return &Known;
  return nullptr;
}

class GiflibDifferential : public ::testing::TestWithParam<std::string> {};

std::string RelativeName(const std::string& Path) {
  return std::filesystem::relative(Path, PLUMAVEX_CORPUS_DIR).string();
}

void CompareColourTable(const std::vector<support::TPeerColor>& Theirs, const TGIFColorTable& Ours) {
  // ASSERT leaves only this helper, not the calling test. It keeps the loop from comparing entries
  // that the two tables do not both have.
  ASSERT_EQ(Ours.Count, static_cast<int>(Theirs.size()));
  for (size_t I = 0; I < Theirs.size(); ++I) {
    EXPECT_EQ(Ours.Colors[I].Red, Theirs[I].R) << "entry " << I;
    EXPECT_EQ(Ours.Colors[I].Green, Theirs[I].G) << "entry " << I;
    EXPECT_EQ(Ours.Colors[I].Blue, Theirs[I].B) << "entry " << I;
  }
}

void CompareControl(const std::string& File, const support::TPeerFrame& Theirs, const TGIFFrame& Frame) {
  const std::vector<support::TPeerControl>& Controls = Theirs.Controls;
  const support::TPeerControl First = Theirs.Control();
  // back() needs a non-empty list, so a frame without control extensions uses First here as well.
  const support::TPeerControl Last = Controls.empty() ? First : Controls.back();

  if (KnownDifference(File, asDelay) != nullptr) {
    // Delays come in hundredths of a second and are kept as 16-bit milliseconds, so each product
    // is cut to 16 bits before it is compared: 7000 gives 70000 - 65536 = 4464, which loses to a
    // delay of 500, that is 5000.
    uint16_t Longest = 0;
    for (const support::TPeerControl& Control : Controls)
      Longest = std::max(Longest, static_cast<uint16_t>(Control.DelayCentiseconds * 10));
    EXPECT_EQ(Frame.AnimateInterval, Longest);
  } else {
    EXPECT_EQ(Frame.AnimateInterval, static_cast<uint16_t>(First.DelayCentiseconds * 10));
  }

  const int Disposal = KnownDifference(File, asDisposal) != nullptr ? Last.Disposal : First.Disposal;
  EXPECT_EQ(static_cast<int>(Frame.DisposalMethod), Disposal);

  // For files listed under asTransparency the last control extension decides; for the others it is
  // the first.
  const bool LastWins = KnownDifference(File, asTransparency) != nullptr;
  const support::TPeerControl& Deciding = LastWins ? Last : First;
  const int Count = static_cast<int>(Theirs.Colors.size());
  // The two range checks come before the lookup, so Colors is indexed only with 0 <= index <
  // Count. With an empty table Count is 0, and even index 0 lands in this branch.
  if (Deciding.TransparentIndex >= Count) {
    EXPECT_NE(KnownDifference(File, asIndexBeyondTable), nullptr) << "transparent index beyond the table";
    EXPECT_EQ(Frame.TransparentColor, NoColor);
  } else if (Deciding.TransparentIndex < 0) {
    EXPECT_EQ(Frame.TransparentColor, NoColor);
  } else {
    const support::TPeerColor& Entry = Theirs.Colors[Deciding.TransparentIndex];
    EXPECT_EQ(Frame.TransparentColor, ItemToColor(TGIFColorItem{Entry.R, Entry.G, Entry.B}));
  }
}

}  // namespace

TEST_P(GiflibDifferential, FramesAgree) {
  const std::string Path = GetParam();
  const std::string File = RelativeName(Path);
  const support::TPeerGif Gif = support::DecodeFileWithGifLib(Path);
  // A file that giflib cannot read gives nothing to measure against, so it is skipped, not failed.
  if (!Gif.Ok) GTEST_SKIP() << "giflib does not read " << File << ": " << Gif.Error;

  TGIFImage Image;
  try {
    Image.LoadFromFile(Path);
  } catch (const Exception& Error) {
    // A load failure passes only for a file listed under asLoad, and then there are no frames to
    // compare.
    const TKnownDifference* Known = KnownDifference(File, asLoad);
    ASSERT_NE(Known, nullptr) << File << " fails to load: " << Error.Message();
    return;
  }
  ASSERT_EQ(Image.Count(), static_cast<int>(Gif.Frames.size())) << File;
  // An image without frames reports a screen width of 0, whatever the file's header says.
  EXPECT_EQ(Image.ScreenWidth(), Image.Empty() ? 0 : Gif.ScreenWidth);
  EXPECT_EQ(Image.Data()->ColorMap.Count, static_cast<int>(Gif.Global.size()));

  for (int Index = 0; Index < Image.Count(); ++Index) {
    SCOPED_TRACE(File + " frame " + std::to_string(Index));
    const support::TPeerFrame& Theirs = Gif.Frames[Index];
    TGIFFrame& Frame = *Image.Frames(Index);
    EXPECT_EQ(Frame.Origin.X, Theirs.Left);
    EXPECT_EQ(Frame.Origin.Y, Theirs.Top);
    EXPECT_EQ(Frame.Item()->Width, Theirs.Width);
    EXPECT_EQ(Frame.Item()->Height, Theirs.Height);
    EXPECT_EQ(Frame.Interlaced, Theirs.Interlaced);
    EXPECT_EQ(Frame.LocalColors, Theirs.LocalTable);
    CompareColourTable(Theirs.Colors, Frame.Item()->ColorMap);
    CompareControl(File, Theirs, Frame);

    // Both the empty table and the listing are required. Decoding then has to fail with exactly
    // this message, and the index comparison is skipped because there are no pixels of ours to
    // compare.
    if (Theirs.Colors.empty() && KnownDifference(File, asUndecodable) != nullptr) {
      try {
        DecodeFrame(Frame);
        ADD_FAILURE() << "a frame without colour table decoded";
      } catch (const EInvalidGraphicOperation& Error) {
        EXPECT_EQ(Error.Message(), "Wrong number of colors; must be a power of 2");
      }
      continue;
    }
    const TDecodedIndices Ours = IndicesOfDIB(DecodeFrame(Frame));
    ASSERT_EQ(Ours.Indices.size(), Theirs.Indices.size());
    // At 4 bits per pixel the mask is (1 << 4) - 1 = 15, so a giflib index of 18 would be expected
    // as 2. It is applied only to files listed under asIndices.
    const uint8_t Mask = static_cast<uint8_t>((1u << Frame.Item()->BitsPerPixel) - 1);
    const bool Masked = KnownDifference(File, asIndices) != nullptr;
    size_t Differences = 0;
    for (size_t I = 0; I < Ours.Indices.size(); ++I) {
      const uint8_t Expected = Masked ? static_cast<uint8_t>(Theirs.Indices[I] & Mask) : Theirs.Indices[I];
      // Differences goes up only on a mismatch, because && stops at an equal pixel. Every mismatch
      // is counted, but only the first five are reported one by one.
      if (Ours.Indices[I] != Expected && Differences++ < 5)
        ADD_FAILURE() << "pixel " << I << ": ours " << int(Ours.Indices[I]) << ", giflib " << int(Expected);
    }
    EXPECT_EQ(Differences, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, GiflibDifferential, ::testing::ValuesIn(FilesUnder(PLUMAVEX_CORPUS_DIR)),
                         [](const auto& Info) {
                           // GoogleTest wants letters, digits and underscores in these names, and
                           // wants them distinct: a-b.gif and a_b.gif in one folder would both
                           // become a_b_gif and clash.
                           std::string Name = RelativeName(Info.param);
                           for (char& C : Name)
                             if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
                           return Name;
                         });

// The list above must name files that exist, so it never goes stale.
TEST(GiflibDifferential, KnownDifferencesNameCorpusFiles) {
  for (const TKnownDifference& Known : KnownDifferences)
    EXPECT_TRUE(std::filesystem::exists(std::string(PLUMAVEX_CORPUS_DIR) + "/" + Known.File)) << Known.File;
}
