// Frame encoding end to end (EncodeBitmap: colour reduction when needed, the
// DIB, the LZW encoder) of a 1920 x 1080 photograph, beside giflib doing the
// same work in the same run: its quantiser and encoder for the photograph,
// its encoder alone for a bitmap that is already 8-bit. Counters: megapixels
// per second, the ratio to giflib (x_giflib) and the code stream's size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/Giflib.h"
#include "gif/GIFImg.h"
#include "imaging/ColorReduction.h"

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr double Megapixels = Width * Height / 1e6;
using TClock = std::chrono::steady_clock;

std::string TempPath(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("plumavex-bench-" + std::to_string(::getpid()) + Name)).string();
}

// A corpus photograph enlarged with a Lanczos filter and softened: the
// smooth tones and the hundreds of thousands of colours of a camera picture.
std::unique_ptr<TBitmap> LoadPhoto() {
  const std::string path = TempPath(".bmp");
  const std::string source = std::string(PLUMAVEX_CORPUS_DIR) + "/real/harvesters.gif";
  if (std::system(("convert '" + source + "' -filter Lanczos -resize 1920x1080! -blur 0x1.5 -type TrueColor BMP3:'" +
                   path + "'")
                      .c_str()) != 0)
    std::abort();
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromFile(path);
  std::filesystem::remove(path);
  return bitmap;
}

TBitmap& Photo() {
  static const std::unique_ptr<TBitmap> photo = LoadPhoto();
  return *photo;
}

// The photograph reduced once by the frequency method: an 8-bit bitmap.
TBitmap& Photo8() {
  static const std::unique_ptr<TBitmap> bitmap = [] {
    auto b = std::make_unique<TBitmap>();
    b->LoadFromStream(*BitmapToDIBStream(Photo(), bd8Bit, rmFrequency));
    return b;
  }();
  return *bitmap;
}

// The same pixels for giflib: planes of the photograph, and the 8-bit frame.
struct TPeerInput {
  std::vector<uint8_t> Red, Green, Blue;
  support::TPeerImage Indexed;
};

const TPeerInput& PeerInput() {
  static const TPeerInput input = [] {
    TPeerInput in;
    const std::vector<uint8_t> bmp = Photo().SaveToBytes();
    uint32_t offset;
    std::memcpy(&offset, bmp.data() + 10, 4);
    const size_t pixels = static_cast<size_t>(Width) * Height;
    in.Red.resize(pixels), in.Green.resize(pixels), in.Blue.resize(pixels);
    const size_t rowBytes = (Width * 3 + 3) / 4 * 4;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const uint8_t* p = bmp.data() + offset + rowBytes * (Height - 1 - y) + 3 * x;
        const size_t i = static_cast<size_t>(y) * Width + x;
        in.Blue[i] = p[0], in.Green[i] = p[1], in.Red[i] = p[2];
      }
    const std::vector<uint8_t> dib = Photo8().SaveToBytes();
    std::memcpy(&offset, dib.data() + 10, 4);
    in.Indexed = {Width, Height, std::vector<uint8_t>(pixels), {}};
    for (int i = 0; i < 256; ++i) in.Indexed.Colors.push_back({dib[54 + 4 * i + 2], dib[54 + 4 * i + 1], dib[54 + 4 * i]});
    const size_t rowBytes8 = (Width + 3) / 4 * 4;
    for (int y = 0; y < Height; ++y)
      std::memcpy(in.Indexed.Indices.data() + static_cast<size_t>(y) * Width,
                  dib.data() + offset + rowBytes8 * (Height - 1 - y), Width);
    return in;
  }();
  return input;
}

double Rate(benchmark::State& State, TClock::time_point Start) {
  const double seconds = std::chrono::duration<double>(TClock::now() - Start).count();
  return Megapixels * static_cast<double>(State.iterations()) / seconds;
}

double GiflibQuantizeRate = 0;
double GiflibEncodeRate = 0;

void BM_GiflibQuantizeAndEncode(benchmark::State& State) {
  const TPeerInput& in = PeerInput();
  size_t size = 0;
  const auto start = TClock::now();
  for (auto _ : State) size = support::EncodeWithGifLib(support::QuantizeWithGifLib(Width, Height, in.Red, in.Green, in.Blue)).size();
  GiflibQuantizeRate = Rate(State, start);
  State.counters["MP/s"] = GiflibQuantizeRate;
  State.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_GiflibQuantizeAndEncode)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_GiflibEncode8Bit(benchmark::State& State) {
  const TPeerInput& in = PeerInput();
  size_t size = 0;
  const auto start = TClock::now();
  for (auto _ : State) size = support::EncodeWithGifLib(in.Indexed).size();
  GiflibEncodeRate = Rate(State, start);
  State.counters["MP/s"] = GiflibEncodeRate;
  State.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_GiflibEncode8Bit)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// One frame of an image, encoded again at every iteration.
void EncodeRepeatedly(benchmark::State& State, TBitmap& Bitmap, double PeerRate) {
  TGIFImage image;
  TGIFFrame* frame = image.Frames(image.AddFrame(&Bitmap));
  const auto start = TClock::now();
  for (auto _ : State) frame->EncodeBitmap();
  const double rate = Rate(State, start);
  State.counters["MP/s"] = rate;
  State.counters["x_giflib"] = rate / PeerRate;
  State.counters["bytes"] = static_cast<double>(frame->Item()->ImageData->Size());
}

void BM_EncodeBitmap24(benchmark::State& State) {
  DefaultReductionMethod = static_cast<TReductionMethod>(State.range(0));
  PeerInput();
  EncodeRepeatedly(State, Photo(), GiflibQuantizeRate);
  DefaultReductionMethod = rmFrequency;
}
BENCHMARK(BM_EncodeBitmap24)->ArgName("method")->DenseRange(rmFrequency, rmChannelMosaic)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_EncodeBitmap8(benchmark::State& State) {
  PeerInput();
  EncodeRepeatedly(State, Photo8(), GiflibEncodeRate);
}
BENCHMARK(BM_EncodeBitmap8)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
