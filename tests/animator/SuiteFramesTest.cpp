#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrowserFrames.h"
#include "CorpusFiles.h"
#include "Pixels.h"
#include "animator/ComposeFrame.h"
#include "platform/classes/Stream.h"
#include "platform/gdi/Bitmaps.h"

using namespace animtest;

namespace {

// Where our composition and a browser's part ways, and why. The browser
// composes over a transparent canvas; we compose over a background colour.
// Neither shows at a pixel the browser drew opaque, so at those pixels the
// two must agree exactly; at the others we must show our own background:
//  - the deciding frame has a transparent colour: the whole screen starts in
//    that colour (as the screen's device shows it), restore-to-background
//    fills with it, and transparent pixels keep what lies beneath, so every
//    pixel the browser leaves transparent is that colour with us;
//  - no frame is transparent: the browser draws every pixel (all suite files
//    of that kind cover their whole screen with frame 0), nothing to compare.
// Pixels whose colour equals the transparent colour under another index
// would be left out by us (the masked drawing compares colours, not
// indices); no suite file has such a pixel, so no exception is listed.
struct TFrameComparison {
  int Compared = 0;
  int Differing = 0;
  int BackgroundChecked = 0;
  int BackgroundWrong = 0;
};

std::string BrowserPng(const std::string& Stem, int Frame, int Count) {
  const std::string Dir = CorpusDir() + "/suite/frames/";
  if (Count == 1 && std::filesystem::exists(Dir + Stem + ".png")) return Dir + Stem + ".png";
  return Dir + Stem + "-" + std::to_string(Frame) + ".png";
}

TFrameComparison Compare(const TRgbaImage& Browser, const TBitmap& Ours, TColor Transparent) {
  TFrameComparison Result;
  TBitmapView View;
  GetBitmapView(Ours.Handle(), View);
  const uint32_t OurBackground =
      Rgb(GetRValue(static_cast<COLORREF>(Transparent)), GetGValue(static_cast<COLORREF>(Transparent)),
          GetBValue(static_cast<COLORREF>(Transparent)));
  for (int Y = 0; Y < Browser.Height; ++Y) {
    for (int X = 0; X < Browser.Width; ++X) {
      const uint32_t Pixel = ViewPixel(View, X, Y);
      if (Browser.Alpha(X, Y) == 255) {
        ++Result.Compared;
        Result.Differing += Pixel != Browser.Rgb(X, Y);
      } else if (Browser.Alpha(X, Y) == 0 && Transparent != NoColor) {
        ++Result.BackgroundChecked;
        Result.BackgroundWrong += Pixel != OurBackground;
      }
    }
  }
  return Result;
}

class SuiteFrames : public ::testing::TestWithParam<std::string> {};

TEST_P(SuiteFrames, ComposedFramesMatchTheBrowserWhereItDrewOpaque) {
  TGIFImage Image;
  TFileStream Stream(GetParam(), fmOpenRead);
  Image.LoadFromStream(Stream);
  const std::string Stem = std::filesystem::path(GetParam()).stem().string();
  ASSERT_GT(Image.Count(), 0);
  for (int K = 0; K < Image.Count(); ++K) {
    const TRgbaImage Browser = ReadPng(BrowserPng(Stem, K, Image.Count()));
    ASSERT_GT(Browser.Width, 0) << "cannot read the browser's frame " << K << " (ImageMagick's convert)";
    TColor Transparent = NoColor;
    auto Ours = ComposeFrame(Image, K, Transparent);
    ASSERT_EQ(Ours->Width(), Browser.Width);
    ASSERT_EQ(Ours->Height(), Browser.Height);
    const TFrameComparison Result = Compare(Browser, *Ours, Transparent);
    EXPECT_EQ(Result.Differing, 0) << "frame " << K << ": of " << Result.Compared << " opaque pixels";
    EXPECT_EQ(Result.BackgroundWrong, 0) << "frame " << K << ": of " << Result.BackgroundChecked
                                         << " pixels the browser left transparent";
  }
}

std::string TestName(const ::testing::TestParamInfo<std::string>& Info) {
  return std::filesystem::path(Info.param).stem().string();
}

INSTANTIATE_TEST_SUITE_P(Suite, SuiteFrames, ::testing::ValuesIn(CorpusGifs("suite")), TestName);

}  // namespace
