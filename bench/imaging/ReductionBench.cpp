// Colour reduction of a 1920 x 1080 photograph by each method, beside
// ImageMagick's "convert -colors 256 +dither" on the same picture, timed as a
// process in the same run. Each of ours reports megapixels per second and its
// ratio to the peer (x_magick); the target is 10 or more for every method.
//
// The photograph is a real one from the corpus, enlarged with a Lanczos
// filter and softened, so that it has the smooth tones and the hundreds of
// thousands of colours of a camera picture.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imaging/ColorReduction.h"
#include "imaging/DibImage.h"
#include "imaging/MedianCut.h"
#include "imaging/QualityReduction.h"
#include "imaging/ReductionMethods.h"
#include "platform/classes/Bitmap.h"

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr double Megapixels = Width * Height / 1e6;

std::string PhotoPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("plumavex-photo-" + std::to_string(::getpid()) + ".bmp")).string();
  return path;
}

bool Run(const std::string& Command) { return std::system(Command.c_str()) == 0; }

const TBitmap& Photo() {
  static const std::unique_ptr<TBitmap> bitmap = [] {
    const std::string source = std::string(PLUMAVEX_CORPUS_DIR) + "/real/harvesters.gif";
    if (!Run("convert '" + source + "' -filter Lanczos -resize 1920x1080! -blur 0x1.5 -type TrueColor BMP3:'" +
             PhotoPath() + "'"))
      std::abort();
    auto b = std::make_unique<TBitmap>();
    b->LoadFromFile(PhotoPath());
    return b;
  }();
  return *bitmap;
}

// The peer's rate: the best of three runs, process start and file input
// and output included (an 8-bit BMP is the cheapest output it has).
double MagickMegapixelsPerSecond() {
  static const double rate = [] {
    Photo();
    const std::string out = PhotoPath() + ".q.bmp";
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      const auto start = std::chrono::steady_clock::now();
      if (!Run("convert '" + PhotoPath() + "' -colors 256 +dither BMP3:'" + out + "'")) std::abort();
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::filesystem::remove(out);
    return Megapixels / best;
  }();
  return rate;
}

using TClock = std::chrono::steady_clock;

// Megapixels per second over the loop that started at Start, and, when a
// peer rate is given, the ratio to it.
void Report(benchmark::State& State, TClock::time_point Start, double PeerRate = 0) {
  const double seconds = std::chrono::duration<double>(TClock::now() - Start).count();
  const double rate = Megapixels * static_cast<double>(State.iterations()) / seconds;
  State.counters["MP/s"] = rate;
  if (PeerRate > 0) State.counters["x_magick"] = rate / PeerRate;
}

// The peer alone, for the table.
void BM_ImageMagick(benchmark::State& State) {
  const double rate = MagickMegapixelsPerSecond();
  for (auto _ : State) State.SetIterationTime(Megapixels / rate);
  State.counters["MP/s"] = rate;
}
BENCHMARK(BM_ImageMagick)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole conversion: capture at 24 bits, the method, the 8-bit stream.
void BM_BitmapToDIBStream(benchmark::State& State) {
  const TReductionMethod method = static_cast<TReductionMethod>(State.range(0));
  TBitmap& photo = const_cast<TBitmap&>(Photo());
  const double peer = MagickMegapixelsPerSecond();
  const auto start = TClock::now();
  for (auto _ : State) benchmark::DoNotOptimize(BitmapToDIBStream(photo, bd8Bit, method));
  Report(State, start, peer);
}
BENCHMARK(BM_BitmapToDIBStream)
    ->ArgName("method")
    ->DenseRange(rmFrequency, rmQuality)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The method alone, on a fresh copy of the captured rows each time.
void BM_MethodOnly(benchmark::State& State) {
  const TReductionMethod method = static_cast<TReductionMethod>(State.range(0));
  const TBitmap& photo = Photo();
  const THugeBlock captured = CaptureDIB(photo.Handle(), photo.Palette(), bd24Bit);
  const uint8_t* source = captured.Data() + 54;
  const size_t size = static_cast<size_t>(captured.Size() - 54);
  std::vector<uint8_t> rows(size);
  RGBQUAD table[256];
  BITMAPINFOHEADER header{};
  header.biSize = 40, header.biWidth = Width, header.biHeight = Height, header.biPlanes = 1, header.biBitCount = 24;
  const double peer = MagickMegapixelsPerSecond();
  const auto start = TClock::now();
  for (auto _ : State) {
    std::memcpy(rows.data(), source, size);
    switch (method) {
      case rmFrequency: ReduceByFrequency(Width, Height, rows.data(), table, 256); break;
      case rmMedianCut: {
        int colors = 256;
        MedianCut(header, rows.data(), rows.data(), colors, table);
        break;
      }
      case rmLevels784: ReduceToLevels784(Width, Height, rows.data(), table); break;
      case rmLevels666: ReduceToLevels666(Width, Height, rows.data(), table); break;
      case rmChannelMosaic: ReduceToChannelMosaic(Width, Height, rows.data(), table); break;
      case rmGrey: ReduceToGreyLevels(Width, Height, rows.data(), table); break;
      case rmQuality: ReduceByQuality(Width, Height, rows.data(), table, 256, false); break;
    }
    benchmark::DoNotOptimize(rows.data());
  }
  Report(State, start, peer);
}
BENCHMARK(BM_MethodOnly)->ArgName("method")->DenseRange(rmFrequency, rmQuality)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Reading the bitmap out at 24 bits, which every 8-bit conversion starts with.
void BM_Capture24(benchmark::State& State) {
  const TBitmap& photo = Photo();
  const auto start = TClock::now();
  for (auto _ : State) benchmark::DoNotOptimize(CaptureDIB(photo.Handle(), photo.Palette(), bd24Bit));
  Report(State, start);
}
BENCHMARK(BM_Capture24)->Unit(benchmark::kMillisecond)->MinTime(1.0);

struct TCleanup {
  ~TCleanup() { std::filesystem::remove(PhotoPath()); }
} Cleanup;

}  // namespace

BENCHMARK_MAIN();
