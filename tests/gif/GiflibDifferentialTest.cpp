// Every corpus file that giflib reads without error must read the same in
// our engine, frame by frame: origin, size, interlacing, colour table, the
// deinterlaced colour indices, delay, disposal and transparency. The files
// where the system's own rules make the two differ are listed below with
// the rule, and for those the rule itself is checked instead.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tests/gif/GifBuilder.h"

using namespace gif_test;

namespace {

// asTransparency, asDelay, asDisposal: several graphic control extensions,
// read by the engine's rules; asIndexBeyondTable: a transparent index the
// colour table does not have.
enum TAspect { asTransparency, asDelay, asDisposal, asIndexBeyondTable, asIndices, asLoad, asUndecodable };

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

const TKnownDifference* KnownDifference(const std::string& File, TAspect Aspect) {
  for (const TKnownDifference& Known : KnownDifferences)
    if (File == Known.File && Aspect == Known.Aspect) return &Known;
  return nullptr;
}

struct TGifCloser {
  void operator()(GifFileType* Gif) const {
    int Error = 0;
    DGifCloseFile(Gif, &Error);
  }
};
using TGiflibFile = std::unique_ptr<GifFileType, TGifCloser>;

// Null unless giflib reads the whole file without error.
TGiflibFile SlurpWithGiflib(const std::string& Path) {
  int Error = 0;
  TGiflibFile Gif(DGifOpenFileName(Path.c_str(), &Error));
  if (!Gif || DGifSlurp(Gif.get()) != GIF_OK) return nullptr;
  return Gif;
}

std::vector<const ExtensionBlock*> ControlBlocksOf(const SavedImage& Saved) {
  std::vector<const ExtensionBlock*> Blocks;
  for (int I = 0; I < Saved.ExtensionBlockCount; ++I)
    if (Saved.ExtensionBlocks[I].Function == GRAPHICS_EXT_FUNC_CODE && Saved.ExtensionBlocks[I].ByteCount >= 4)
      Blocks.push_back(&Saved.ExtensionBlocks[I]);
  return Blocks;
}

GraphicsControlBlock ControlOf(const ExtensionBlock& Block) {
  GraphicsControlBlock Control{};
  DGifExtensionToGCB(Block.ByteCount, Block.Bytes, &Control);
  return Control;
}

class GiflibDifferential : public ::testing::TestWithParam<std::string> {};

std::string RelativeName(const std::string& Path) {
  return std::filesystem::relative(Path, PLUMAVEX_CORPUS_DIR).string();
}

void CompareColourTable(const ColorMapObject* Theirs, const TGIFColorTable& Ours) {
  if (Theirs == nullptr) {
    EXPECT_EQ(Ours.Count, 0);
    return;
  }
  ASSERT_EQ(Ours.Count, Theirs->ColorCount);
  for (int I = 0; I < Theirs->ColorCount; ++I) {
    EXPECT_EQ(Ours.Colors[I].Red, Theirs->Colors[I].Red) << "entry " << I;
    EXPECT_EQ(Ours.Colors[I].Green, Theirs->Colors[I].Green) << "entry " << I;
    EXPECT_EQ(Ours.Colors[I].Blue, Theirs->Colors[I].Blue) << "entry " << I;
  }
}

void CompareControl(const std::string& File, const SavedImage& Saved, const ColorMapObject* Table,
                    const TGIFFrame& Frame) {
  const auto Blocks = ControlBlocksOf(Saved);
  GraphicsControlBlock First{};
  First.TransparentColor = NO_TRANSPARENT_COLOR;
  if (!Blocks.empty()) First = ControlOf(*Blocks.front());
  GraphicsControlBlock Last = Blocks.empty() ? First : ControlOf(*Blocks.back());

  if (KnownDifference(File, asDelay) != nullptr) {
    uint16_t Longest = 0;
    for (const ExtensionBlock* Block : Blocks)
      Longest = std::max(Longest, static_cast<uint16_t>(ControlOf(*Block).DelayTime * 10));
    EXPECT_EQ(Frame.AnimateInterval, Longest);
  } else {
    EXPECT_EQ(Frame.AnimateInterval, static_cast<uint16_t>(First.DelayTime * 10));
  }

  const int Disposal = KnownDifference(File, asDisposal) != nullptr ? Last.DisposalMode : First.DisposalMode;
  EXPECT_EQ(static_cast<int>(Frame.DisposalMethod), Disposal);

  const bool LastWins = KnownDifference(File, asTransparency) != nullptr;
  const GraphicsControlBlock& Deciding = LastWins ? Last : First;
  const int Count = Table != nullptr ? Table->ColorCount : 0;
  if (Deciding.TransparentColor != NO_TRANSPARENT_COLOR && Deciding.TransparentColor >= Count) {
    EXPECT_NE(KnownDifference(File, asIndexBeyondTable), nullptr) << "transparent index beyond the table";
    EXPECT_EQ(Frame.TransparentColor, NoColor);
  } else if (Deciding.TransparentColor == NO_TRANSPARENT_COLOR) {
    EXPECT_EQ(Frame.TransparentColor, NoColor);
  } else {
    const GifColorType& Entry = Table->Colors[Deciding.TransparentColor];
    EXPECT_EQ(Frame.TransparentColor, ItemToColor(TGIFColorItem{Entry.Red, Entry.Green, Entry.Blue}));
  }
}

}  // namespace

TEST_P(GiflibDifferential, FramesAgree) {
  const std::string Path = GetParam();
  const std::string File = RelativeName(Path);
  TGiflibFile Gif = SlurpWithGiflib(Path);
  if (!Gif) GTEST_SKIP() << "giflib does not read " << File;

  TGIFImage Image;
  try {
    Image.LoadFromFile(Path);
  } catch (const Exception& Error) {
    const TKnownDifference* Known = KnownDifference(File, asLoad);
    ASSERT_NE(Known, nullptr) << File << " fails to load: " << Error.Message();
    return;
  }
  ASSERT_EQ(Image.Count(), Gif->ImageCount) << File;
  EXPECT_EQ(Image.ScreenWidth(), Image.Empty() ? 0 : Gif->SWidth);
  EXPECT_EQ(Image.Data()->ColorMap.Count, Gif->SColorMap ? Gif->SColorMap->ColorCount : 0);

  for (int Index = 0; Index < Gif->ImageCount; ++Index) {
    SCOPED_TRACE(File + " frame " + std::to_string(Index));
    const SavedImage& Saved = Gif->SavedImages[Index];
    const GifImageDesc& Desc = Saved.ImageDesc;
    TGIFFrame& Frame = *Image.Frames(Index);
    EXPECT_EQ(Frame.Origin.X, Desc.Left);
    EXPECT_EQ(Frame.Origin.Y, Desc.Top);
    EXPECT_EQ(Frame.Item()->Width, Desc.Width);
    EXPECT_EQ(Frame.Item()->Height, Desc.Height);
    EXPECT_EQ(Frame.Interlaced, static_cast<bool>(Desc.Interlace));
    const ColorMapObject* Table = Desc.ColorMap != nullptr ? Desc.ColorMap : Gif->SColorMap;
    EXPECT_EQ(Frame.LocalColors, Desc.ColorMap != nullptr);
    CompareColourTable(Table, Frame.Item()->ColorMap);
    CompareControl(File, Saved, Table, Frame);

    if (Table == nullptr && KnownDifference(File, asUndecodable) != nullptr) {
      try {
        DecodeFrame(Frame);
        ADD_FAILURE() << "a frame without colour table decoded";
      } catch (const EInvalidGraphicOperation& Error) {
        EXPECT_EQ(Error.Message(), "Wrong number of colors; must be a power of 2");
      }
      continue;
    }
    const TDecodedIndices Ours = IndicesOfDIB(DecodeFrame(Frame));
    ASSERT_EQ(Ours.Indices.size(), static_cast<size_t>(Desc.Width) * Desc.Height);
    const uint8_t Mask = static_cast<uint8_t>((1u << Frame.Item()->BitsPerPixel) - 1);
    const bool Masked = KnownDifference(File, asIndices) != nullptr;
    size_t Differences = 0;
    for (size_t I = 0; I < Ours.Indices.size(); ++I) {
      const uint8_t Expected = Masked ? static_cast<uint8_t>(Saved.RasterBits[I] & Mask) : Saved.RasterBits[I];
      if (Ours.Indices[I] != Expected && Differences++ < 5)
        ADD_FAILURE() << "pixel " << I << ": ours " << int(Ours.Indices[I]) << ", giflib " << int(Expected);
    }
    EXPECT_EQ(Differences, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, GiflibDifferential, ::testing::ValuesIn(FilesUnder(PLUMAVEX_CORPUS_DIR)),
                         [](const auto& Info) {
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
