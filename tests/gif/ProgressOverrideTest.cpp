// A picture class that overrides Progress hears of every decode, with or
// without an OnProgress handler set.
#include <gtest/gtest.h>

#include <vector>

#include "gif/GIFImg.h"
#include "tests/support/GifBuilder.h"

using namespace support;

namespace {

class TListeningImage : public TGIFImage {
 public:
  std::vector<TCodecStage> Stages;
  void Progress(TObject* Sender, TCodecStage Stage, uint8_t PercentDone, bool RedrawNow, const TRect& R,
                const std::string& Msg) override {
    EXPECT_EQ(Sender, this);
    Stages.push_back(Stage);
    TGIFImage::Progress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
  }
};

TEST(ProgressOverride, IsCalledWithoutAHandler) {
  TListeningImage Image;
  Load(Image, SimpleGif(4, 2, 2, {0, 1, 2, 3, 3, 2, 1, 0}), false);
  ASSERT_FALSE(Image.OnProgress());
  Image.Frames(0)->GetBitmap();
  ASSERT_GE(Image.Stages.size(), 2u);
  EXPECT_EQ(Image.Stages.front(), stBegin);
  EXPECT_EQ(Image.Stages.back(), stEnd);
}

}  // namespace
