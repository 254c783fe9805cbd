// Colour reduction beside Pillow's fast octree (Image.quantize with
// FASTOCTREE), both inside this process and timed the same way, in turns
// (see PairTiming.h): ours is the method over a fresh copy of the picture's
// 24-bit rows, Pillow's is one quantize call on the picture it loaded from
// the same pixels. Ratios are Pillow's time over ours: above 1 we are faster.
//
// Row r is the frequency method on a 1920 x 1080 photograph: a corpus
// picture enlarged with a Lanczos filter and softened, so that it has the
// smooth tones and the hundreds of thousands of colours of a camera picture.
// The other methods follow on the same photograph; then the frequency method
// on 2000 x 2000 pictures that once sent every colour to the same slot of
// its table: ramps of one channel, and 3000 colours whose products of
// channel sums are multiples of the table's old size.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PairTiming.h"
#include "PillowPeer.h"
#include "imaging/ColorReduction.h"
#include "imaging/DibImage.h"
#include "imaging/MedianCut.h"
#include "imaging/QualityReduction.h"
#include "imaging/ReductionMethods.h"
#include "platform/classes/Bitmap.h"

namespace {

std::string TempPath(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("plumavex-bench-" + std::to_string(::getpid()) + "-" + Name)).string();
}

// A picture as our methods take it (the rows of a 24-bit DIB) and as a BMP
// file for Pillow.
struct TPicture {
  std::string Name;
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Rows;
  std::string Path;
};

uint32_t RowBytes(int32_t Width) { return DIBRowBytes(static_cast<uint32_t>(Width) * 24); }

void WriteBmp(const TPicture& Picture) {
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = static_cast<uint32_t>(file.bfOffBits + Picture.Rows.size());
  info.biSize = sizeof info;
  info.biWidth = Picture.Width;
  info.biHeight = Picture.Height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::ofstream out(Picture.Path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(reinterpret_cast<const char*>(Picture.Rows.data()), static_cast<std::streamsize>(Picture.Rows.size()));
}

TPicture Photograph(TBitmap& Bitmap) {
  TPicture p{"photo 1920x1080", 1920, 1080, {}, TempPath("photo.bmp")};
  const std::string source = std::string(PLUMAVEX_CORPUS_DIR) + "/real/harvesters.gif";
  if (std::system(("convert '" + source + "' -filter Lanczos -resize 1920x1080! -blur 0x1.5 -type TrueColor BMP3:'" +
                   p.Path + "'")
                      .c_str()) != 0)
    throw std::runtime_error("ImageMagick could not make the photograph");
  Bitmap.LoadFromFile(p.Path);
  const THugeBlock captured = CaptureDIB(Bitmap.Handle(), Bitmap.Palette(), bd24Bit);
  p.Rows.assign(captured.Data() + 54, captured.Data() + captured.Size());
  return p;
}

TPicture Generated(const std::string& Name, const std::function<uint32_t(int32_t, int32_t)>& Pixel) {
  TPicture p{Name, 2000, 2000, {}, TempPath(Name + ".bmp")};
  p.Rows.assign(static_cast<size_t>(RowBytes(p.Width)) * p.Height, 0);
  for (int32_t y = 0; y < p.Height; ++y)
    for (int32_t x = 0; x < p.Width; ++x) {
      const uint32_t rgb = Pixel(x, y);
      uint8_t* at = p.Rows.data() + static_cast<size_t>(y) * RowBytes(p.Width) + 3 * x;
      at[0] = static_cast<uint8_t>(rgb), at[1] = static_cast<uint8_t>(rgb >> 8), at[2] = static_cast<uint8_t>(rgb >> 16);
    }
  return p;
}

std::vector<uint32_t> ColoursOnOneOldSlot() {
  std::vector<uint32_t> found;
  for (uint32_t v = 1; found.size() < 3000; ++v) {
    const uint32_t r = v >> 16, g = (v >> 8) & 255, b = v & 255;
    if ((r + g) * (g + b) * (r + b) % 5191 == 0) found.push_back(v);
  }
  return found;
}

// One method over a fresh copy of the rows.
void RunMethod(TReductionMethod Method, const TPicture& Picture, std::vector<uint8_t>& Work) {
  Work = Picture.Rows;
  RGBQUAD table[256];
  uint8_t* rows = Work.data();
  switch (Method) {
    case rmFrequency: ReduceByFrequency(Picture.Width, Picture.Height, rows, table, 256); break;
    case rmMedianCut: {
      BITMAPINFOHEADER header{};
      header.biSize = 40, header.biWidth = Picture.Width, header.biHeight = Picture.Height, header.biPlanes = 1,
      header.biBitCount = 24;
      int colors = 256;
      MedianCut(header, rows, rows, colors, table);
      break;
    }
    case rmLevels784: ReduceToLevels784(Picture.Width, Picture.Height, rows, table); break;
    case rmLevels666: ReduceToLevels666(Picture.Width, Picture.Height, rows, table); break;
    case rmChannelMosaic: ReduceToChannelMosaic(Picture.Width, Picture.Height, rows, table); break;
    case rmGrey: ReduceToGreyLevels(Picture.Width, Picture.Height, rows, table); break;
    case rmQuality: ReduceByQuality(Picture.Width, Picture.Height, rows, table, 256, false); break;
  }
}

const char* MethodName(TReductionMethod Method) {
  switch (Method) {
    case rmFrequency: return "frequency";
    case rmMedianCut: return "median cut";
    case rmLevels784: return "levels 784";
    case rmLevels666: return "levels 666";
    case rmChannelMosaic: return "channel mosaic";
    case rmGrey: return "grey";
    case rmQuality: return "quality";
  }
  return "?";
}

void PrintRow(const char* Row, const std::string& Work, const TPairResult& Result, double Target) {
  std::printf("%-3s %-40s %9.2f %9.2f  %-20s %s\n", Row, Work.c_str(), Result.OurSeconds * 1e3,
              Result.PeerSeconds * 1e3, RatioText(Result).c_str(),
              Target > 0 ? (Result.Median() >= Target ? "target 1: met" : "target 1: NOT met") : "");
  std::fflush(stdout);
}

}  // namespace

int main() {
  TPillowPeer pillow;
  TBitmap bitmap;
  std::vector<TPicture> pictures;
  pictures.push_back(Photograph(bitmap));
  const std::vector<uint32_t> crafted = ColoursOnOneOldSlot();
  pictures.push_back(Generated("red ramp 2000x2000", [](int32_t x, int32_t y) { return uint32_t((x + y) % 256) << 16; }));
  pictures.push_back(Generated("green ramp 2000x2000", [](int32_t x, int32_t y) { return uint32_t((x + y) % 256) << 8; }));
  pictures.push_back(Generated("blue ramp 2000x2000", [](int32_t x, int32_t y) { return uint32_t((x + y) % 256); }));
  pictures.push_back(Generated("one old slot 2000x2000", [&](int32_t x, int32_t y) {
    return crafted[static_cast<size_t>(x + 2000 * y) % crafted.size()];
  }));
  for (TPicture& p : pictures) {
    if (p.Name.rfind("photo", 0) != 0) WriteBmp(p);
    pillow.Load(p.Name, p.Path);
  }

  std::printf("%-3s %-40s %9s %9s  %-20s\n", "row", "work (beside Pillow's fast octree)", "ours ms", "Pillow", "x Pillow (spread)");
  std::vector<uint8_t> work;
  const TPicture& photo = pictures.front();
  PrintRow("r", "frequency, " + photo.Name,
           MeasurePair([&] { RunMethod(rmFrequency, photo, work); }, [&] { pillow.FastOctree(photo.Name); }), 1);
  PrintRow("", "BitmapToDIBStream frequency, " + photo.Name,
           MeasurePair([&] { BitmapToDIBStream(bitmap, bd8Bit, rmFrequency); }, [&] { pillow.FastOctree(photo.Name); }),
           0);
  for (TReductionMethod method : {rmMedianCut, rmLevels784, rmLevels666, rmChannelMosaic, rmGrey})
    PrintRow("", std::string(MethodName(method)) + ", " + photo.Name,
             MeasurePair([&] { RunMethod(method, photo, work); }, [&] { pillow.FastOctree(photo.Name); }), 0);
  for (size_t i = 1; i < pictures.size(); ++i) {
    const TPicture& p = pictures[i];
    PrintRow("", "frequency, " + p.Name,
             MeasurePair([&] { RunMethod(rmFrequency, p, work); }, [&] { pillow.FastOctree(p.Name); }), 0);
  }
  for (const TPicture& p : pictures) std::filesystem::remove(p.Path);
  return 0;
}
