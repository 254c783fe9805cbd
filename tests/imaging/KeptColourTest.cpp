// The transparent colour through every reduction method: its pixels get one
// entry of their own holding it, used by no other pixel, and no other entry
// holds it, even where the method would have mapped it to a visible colour
// (levels, mosaic, grey), blended it into a box (median cut), or lost it to
// a narrowed mask (frequency, beyond 2049 colours).
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/ColorReduction.h"
#include "platform/classes/Bitmap.h"
#include "tests/support/BmpImage.h"

namespace {

constexpr uint32_t Magenta = 0xFF00FF;

// A gradient of some 4000 colours, near-magenta pixels among them, and a
// magenta block in the middle.
uint32_t Pixel(int32_t X, int32_t Y) {
  if (X >= 20 && X < 30 && Y >= 10 && Y < 20) return Magenta;
  if (Y == 0) return 0xFE00FE - static_cast<uint32_t>(X % 3);
  return static_cast<uint32_t>(X * 4) << 16 | static_cast<uint32_t>(Y * 5) << 8 | static_cast<uint32_t>((X * Y) & 0xFF);
}

struct TReduced {
  int32_t Width = 0, Height = 0;
  std::vector<RGBQUAD> Table;
  std::vector<uint8_t> Indices;  // rows bottom first, Width each
};

TReduced Reduce(TReductionMethod Method, std::optional<uint32_t> Keep) {
  const auto bitmap = test::BitmapOf(test::MakeBmp(64, 48, 24, {}, Pixel));
  const auto stream = BitmapToDIBStream(*bitmap, bd8Bit, Method, Keep);
  const uint8_t* dib = stream->Memory();
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib + 14, sizeof header);
  uint32_t offset;
  std::memcpy(&offset, dib + 10, 4);
  TReduced r;
  r.Width = header.biWidth;
  r.Height = header.biHeight;
  r.Table.resize(256);
  std::memcpy(r.Table.data(), dib + 14 + header.biSize, 256 * sizeof(RGBQUAD));
  const uint32_t rowBytes = (static_cast<uint32_t>(r.Width) + 3) & ~3u;
  for (int32_t y = 0; y < r.Height; ++y)
    r.Indices.insert(r.Indices.end(), dib + offset + y * rowBytes, dib + offset + y * rowBytes + r.Width);
  return r;
}

bool IsMagenta(const RGBQUAD& Q) { return Q.rgbRed == 255 && Q.rgbGreen == 0 && Q.rgbBlue == 255; }

class KeptColour : public testing::TestWithParam<TReductionMethod> {};

}  // namespace

TEST_P(KeptColour, TheTransparentColourHasAnEntryOfItsOwn) {
  const TReduced r = Reduce(GetParam(), Magenta);
  int kept = -1;
  for (int i = 0; i < 256; ++i)
    if (IsMagenta(r.Table[i])) {
      EXPECT_EQ(kept, -1) << "entries " << kept << " and " << i << " both hold the transparent colour";
      kept = i;
    }
  ASSERT_GE(kept, 0) << "no entry holds the transparent colour";
  for (int32_t y = 0; y < r.Height; ++y)
    for (int32_t x = 0; x < r.Width; ++x) {
      // Stored rows go bottom first.
      const bool transparent = Pixel(x, r.Height - 1 - y) == Magenta;
      EXPECT_EQ(r.Indices[static_cast<size_t>(y) * r.Width + x] == kept, transparent) << x << "," << y;
    }
}

TEST_P(KeptColour, WithoutAColourToKeepTheMethodIsUntouched) {
  const auto bitmap = test::BitmapOf(test::MakeBmp(64, 48, 24, {}, Pixel));
  const auto plain = BitmapToDIBStream(*bitmap, bd8Bit, GetParam());
  const auto none = BitmapToDIBStream(*bitmap, bd8Bit, GetParam(), std::nullopt);
  EXPECT_EQ(plain->Bytes(), none->Bytes());
}

std::string MethodName(const testing::TestParamInfo<TReductionMethod>& Info) {
  static const char* const Names[] = {"Frequency", "MedianCut", "Levels784", "Levels666", "ChannelMosaic", "Grey"};
  return Names[Info.param];
}

INSTANTIATE_TEST_SUITE_P(Methods, KeptColour,
                         testing::Values(rmFrequency, rmMedianCut, rmLevels784, rmLevels666, rmChannelMosaic, rmGrey),
                         MethodName);
