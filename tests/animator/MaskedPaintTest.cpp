// Every corpus frame painted both ways into a buffer the size of the
// composed screen, as the animator paints its own buffer: through the
// composer's mask of uncovered pixels, and keyed by the screen's transparent
// colour. The two agree wherever no opaque pixel shares the key colour;
// where one does, the mask shows it and the colour key loses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "AnimatorFixture.h"
#include "Pixels.h"
#include "animator/FrameComposer.h"
#include "gif/GIFImg.h"
#include "gif/TransparentDrawing.h"
#include "platform/classes/Exceptions.h"
#include "platform/gdi/Bitmaps.h"
#include "tests/support/GifBuilder.h"

using namespace animtest;
using namespace support;

namespace {

// What lies beneath the control, in a colour no corpus file uses.
constexpr TColor Beneath = 0x563412;

bool MaskWhite(const TBitmapView& Mask, int X, int Y) { return ((Mask.Row(Y)[X / 8] >> (7 - X % 8)) & 1) != 0; }

std::unique_ptr<TBitmap> BufferOf(int Width, int Height) {
  auto Buffer = std::make_unique<TBitmap>();
  Buffer->SetSize(Width, Height);
  Buffer->Canvas().Brush().SetColor(Beneath);
  Buffer->Canvas().FillRect(Rect(0, 0, Width, Height));
  return Buffer;
}

struct TFileTally {
  int Frames = 0;              // see-through screens compared
  long KeyColouredOpaque = 0;  // opaque pixels of the key colour: shown by the mask, lost by the key
};

// Compares the two paints of one screen; a failure names the first pixel.
void ComparePaints(TBitmap& Screen, TBitmap& Uncovered, TColor Key, const std::string& Where, TFileTally& Tally) {
  const int W = Screen.Width(), H = Screen.Height();
  auto ThroughMask = BufferOf(W, H);
  DrawBitmapThroughMask(ThroughMask->Canvas(), 0, 0, W, H, Screen, 0, 0, W, H, Uncovered);
  auto Keyed = BufferOf(W, H);
  DrawBitmapRectMasked(Keyed->Canvas(), 0, 0, W, H, Rect(0, 0, W, H), Screen, Key);
  TBitmapView A, B, S, M;
  ASSERT_TRUE(GetBitmapView(ThroughMask->Handle(), A) && GetBitmapView(Keyed->Handle(), B) &&
              GetBitmapView(Screen.Handle(), S) && GetBitmapView(Uncovered.Handle(), M));
  const uint32_t KeyRgb = Rgb(Key & 0xFF, (Key >> 8) & 0xFF, (Key >> 16) & 0xFF);
  const uint32_t BeneathRgb = Rgb(Beneath & 0xFF, (Beneath >> 8) & 0xFF, (Beneath >> 16) & 0xFF);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const uint32_t Mine = ViewPixel(A, X, Y), Theirs = ViewPixel(B, X, Y), Own = ViewPixel(S, X, Y);
      const bool Open = MaskWhite(M, X, Y);
      ASSERT_EQ(Mine, Open ? BeneathRgb : Own) << Where << " at " << X << ", " << Y;
      if (Mine == Theirs) continue;
      ASSERT_TRUE(!Open && Own == KeyRgb && Theirs == BeneathRgb)
          << Where << " at " << X << ", " << Y << ": the paints differ where no opaque pixel has the key colour";
      ++Tally.KeyColouredOpaque;
    }
  ++Tally.Frames;
}

TEST(MaskedPaint, EveryCorpusFrameBothWays) {
  std::map<std::string, TFileTally> Tallies;
  for (const std::string& Path : FilesUnder(PLUMAVEX_CORPUS_DIR)) {
    const std::string File = std::filesystem::relative(Path, PLUMAVEX_CORPUS_DIR).string();
    TGIFImage Image;
    try {
      Image.LoadFromFile(Path);
    } catch (const Exception&) {
      continue;  // files that do not load are the reader's tests' business
    }
    if (Image.Empty() || Image.ScreenWidth() == 0 || Image.ScreenHeight() == 0) continue;
    TFrameComposer Composer;
    for (int Index = 0; Index < Image.Count(); ++Index) {
      TColor Key = NoColor;
      TBitmap* Screen = nullptr;
      try {
        Screen = &Composer.Compose(Image, Index, 1, Key);
      } catch (const Exception&) {
        break;  // an undecodable frame ends the file's run
      }
      if (Composer.Uncovered() == nullptr || Key == NoColor) continue;
      ComparePaints(*Screen, *Composer.Uncovered(), Key, File + " frame " + std::to_string(Index), Tallies[File]);
      if (HasFatalFailure()) return;
    }
  }
  int Frames = 0;
  for (const auto& [File, Tally] : Tallies) {
    Frames += Tally.Frames;
    if (Tally.KeyColouredOpaque > 0)
      std::cout << File << ": " << Tally.KeyColouredOpaque << " opaque pixels of the key colour in " << Tally.Frames
                << " screens, shown through the mask, lost by the colour key\n";
  }
  EXPECT_GT(Frames, 100) << "see-through screens compared";
  // The muybridge file draws opaque #555555 over a screen keyed #555555.
  EXPECT_GT(Tallies["real/gifplayer-muybridge.gif"].KeyColouredOpaque, 0);
}

// The control itself, as the saver shows the muybridge file: transparent,
// over black. Every pixel a frame has drawn shows the composed screen's
// colour; the #555555 pixels that the colour key painted black are there.
class MaskedPaintOnScreen : public AnimatorTest {};

TEST_F(MaskedPaintOnScreen, MuybridgeShowsItsGreyPixels) {
  const TBytes Gif = ReadFile(std::string(PLUMAVEX_CORPUS_DIR) + "/real/gifplayer-muybridge.gif");
  Form->SetBounds(0, 0, 480, 310);
  Form->SetColor(clBlack);
  auto* Animator = MakeAnimator(Gif);
  Animator->SetAutoSize(true);
  Animator->SetTransparent(true);
  Form->Show();
  auto Reference = MakeImage(Gif);
  TFrameComposer Composer;
  long Grey = 0;
  for (int Index = 0; Index < Reference->Count(); Index += 7) {
    Animator->SetFrameIndex(static_cast<int16_t>(Index));
    Pump();
    TColor Key = NoColor;
    TBitmap& Screen = Composer.Compose(*Reference, Index, 1, Key);
    ASSERT_NE(Composer.Uncovered(), nullptr);
    TBitmapView S, M;
    ASSERT_TRUE(GetBitmapView(Screen.Handle(), S) && GetBitmapView(Composer.Uncovered()->Handle(), M));
    for (int Y = 0; Y < S.Height; ++Y)
      for (int X = 0; X < S.Width; ++X) {
        const uint32_t Want = MaskWhite(M, X, Y) ? Rgb(0, 0, 0) : ViewPixel(S, X, Y);
        ASSERT_EQ(At(X, Y), Want) << "frame " << Index << " at " << X << ", " << Y;
        if (!MaskWhite(M, X, Y) && Want == Rgb(0x55, 0x55, 0x55)) ++Grey;
      }
  }
  std::cout << "muybridge on the control: " << Grey << " opaque #555555 pixels shown in the frames sampled\n";
  EXPECT_GT(Grey, 0);
}

}  // namespace
