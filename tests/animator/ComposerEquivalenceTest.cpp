/*
 * Composes the frames of each corpus GIF twice over and demands the same result: once from scratch
 * with ComposeFrame, and once through a TFrameComposer that carries its screen from call to call.
 * The fresh results are gathered first, one per frame, and then the kept composers are led through
 * the frame order from Orders. Every outcome, including an exception, is turned into a TOutcome so
 * that ExpectSame can compare successes and failures alike.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "CorpusFiles.h"
#include "Pixels.h"
#include "animator/ComposeFrame.h"
#include "animator/FrameComposer.h"
#include "platform/classes/Stream.h"

using namespace animtest;

namespace {

// What composing one frame gives: the pixels and transparent colour, or the
// failure's message.
struct TOutcome {
  std::vector<uint32_t> Pixels;
  TColor Transparent = NoColor;
  std::optional<std::string> Failure;
};

// An exception becomes part of the outcome, because broken corpus files may fail on some frames
// and the kept composer must then fail on the same ones.
TOutcome Reference(TGIFImage& Image, int Index) {
  TOutcome Outcome;
  try {
    auto Screen = ComposeFrame(Image, Index, Outcome.Transparent);
    Outcome.Pixels = BitmapPixels(*Screen);
  } catch (const std::exception& E) {
    Outcome.Failure = E.what();
  }
  return Outcome;
}

TOutcome Kept(TFrameComposer& Composer, TGIFImage& Image, int Index) {
  TOutcome Outcome;
  try {
    // The picture version is always 1, as the image does not change during a test; a new number
    // would make the composer start afresh and leave its reuse untested.
    Outcome.Pixels = BitmapPixels(Composer.Compose(Image, Index, 1, Outcome.Transparent));
  } catch (const std::exception& E) {
    Outcome.Failure = E.what();
  }
  return Outcome;
}

// What ComposeForDrawing hands out, drawn onto a screen-sized bitmap.
TOutcome Drawn(TFrameComposer& Composer, TGIFImage& Image, int Index) {
  TOutcome Outcome;
  try {
    // The result may be the composer's own screen or a frame's bitmap, so it is drawn and read
    // here, before another call can alter it.
    TBitmap& Drawable = Composer.ComposeForDrawing(Image, Index, 1, Outcome.Transparent);
    TBitmap Shown;
    Shown.SetSize(Image.ScreenWidth(), Image.ScreenHeight());
    Shown.Canvas().Draw(0, 0, &Drawable);
    Outcome.Pixels = BitmapPixels(Shown);
  } catch (const std::exception& E) {
    Outcome.Failure = E.what();
  }
  return Outcome;
}

// Loads what the reader can; a failed read may still leave frames to show.
std::unique_ptr<TGIFImage> LoadCorpusImage(const std::string& File) {
  auto Image = std::make_unique<TGIFImage>();
  try {
    TFileStream Stream(File, fmOpenRead);
    Image->LoadFromStream(Stream);
  } catch (const std::exception&) {
  }
  return Image;
}

void ExpectSame(const TOutcome& Expected, const TOutcome& Actual, const std::string& Where) {
  // Only the fact of failing is compared; the two messages may differ. The assertion leaves just
  // this function, which is why the caller asks HasFatalFailure after each call.
  ASSERT_EQ(Expected.Failure.has_value(), Actual.Failure.has_value())
      << Where << ": " << Expected.Failure.value_or("composed") << " / " << Actual.Failure.value_or("composed");
  if (Expected.Failure) return;
  EXPECT_EQ(Expected.Transparent, Actual.Transparent) << Where;
  ASSERT_EQ(Expected.Pixels.size(), Actual.Pixels.size()) << Where;
  // Differences are counted so that a wrong frame gives one failure and not one for each pixel.
  size_t Differing = 0;
  for (size_t I = 0; I < Expected.Pixels.size(); ++I) Differing += Expected.Pixels[I] != Actual.Pixels[I];
  EXPECT_EQ(Differing, 0u) << Where << ": pixels differ";
}

// Frame orders that walk forward (cached steps), loop back, repeat a frame
// and jump about, so every way into the kept screen is taken.
std::vector<int> Orders(int Count, unsigned Seed) {
  // For three frames the fixed part is 0 1 2 0 1 2 2: two passes with the loop back between them,
  // then the last frame repeated. Six runs of up to four frames from random starts follow.
  std::vector<int> Order;
  for (int Pass = 0; Pass < 2; ++Pass)
    for (int I = 0; I < Count; ++I) Order.push_back(I);
  Order.push_back(Count - 1);
  // Seeded from the argument, so a failing order can be repeated.
  std::mt19937 Random(Seed);
  // Needs a Count of at least 1, or the range would be reversed; the test skips empty pictures
  // before it gets here.
  std::uniform_int_distribution<int> Pick(0, Count - 1);
  for (int Jump = 0; Jump < 6; ++Jump) {
    const int From = Pick(Random);
    for (int I = From; I < std::min(Count, From + 4); ++I) Order.push_back(I);
  }
  return Order;
}

class ComposerEquivalence : public ::testing::TestWithParam<std::string> {};

TEST_P(ComposerEquivalence, KeptScreenEqualsFreshCompositionAtEveryFrame) {
  auto Image = LoadCorpusImage(GetParam());
  if (Image->Count() == 0 || Image->Empty() || Image->ScreenWidth() == 0 || Image->ScreenHeight() == 0)
    GTEST_SKIP() << "nothing to compose";
  std::vector<TOutcome> Expected;
  for (int I = 0; I < Image->Count(); ++I) Expected.push_back(Reference(*Image, I));

  // Two composers, because each call changes the kept screen: sharing one would let Compose
  // prepare the frame that ComposeForDrawing is meant to reach by itself.
  TFrameComposer Composer;
  TFrameComposer ForDrawing;
  // The length of the file's path serves as the seed, so different files tend to get different
  // jumps.
  for (int Index : Orders(Image->Count(), static_cast<unsigned>(GetParam().size()))) {
    ExpectSame(Expected[static_cast<size_t>(Index)], Kept(Composer, *Image, Index),
               "frame " + std::to_string(Index));
    if (HasFatalFailure()) return;
    ExpectSame(Expected[static_cast<size_t>(Index)], Drawn(ForDrawing, *Image, Index),
               "frame " + std::to_string(Index) + " drawn");
    if (HasFatalFailure()) return;
  }
}

std::vector<std::string> AllCorpusGifs() {
  std::vector<std::string> Files;
  for (const char* Sub : {"suite", "real", "real/artificial-gif"}) {
    const auto Some = CorpusGifs(Sub);
    Files.insert(Files.end(), Some.begin(), Some.end());
  }
  return Files;
}

// Test names may hold only letters, digits and underscores, and must be unique. The folder name in
// front keeps files of the same name apart, so suite/a-b.gif becomes suite_a_b.
std::string TestName(const ::testing::TestParamInfo<std::string>& Info) {
  const std::filesystem::path Path(Info.param);
  std::string Name = Path.parent_path().filename().string() + "_" + Path.stem().string();
  for (char& C : Name)
    if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
  // The cast above matters because isalnum is undefined for negative char values, which non-ASCII
  // file names can contain.
  return Name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ComposerEquivalence, ::testing::ValuesIn(AllCorpusGifs()), TestName);

// Without files the suite above would have no cases and nothing to fail, so a missing or thinned
// corpus is caught here.
TEST(ComposerEquivalenceCorpus, CorpusIsThere) { EXPECT_GT(AllCorpusGifs().size(), 30u); }

}  // namespace
