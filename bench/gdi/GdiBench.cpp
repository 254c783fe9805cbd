// The animator's hot path: block copies into a 1920x1080 true-colour
// surface, in megapixels per second, each against memcpy of the same
// destination bytes measured in the same run ("vs_memcpy": 1 means as fast
// as memcpy, 0.5 half as fast).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiTypes.h"

namespace {

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;

// Seconds one memcpy of Bytes takes, on average over a few hundred
// milliseconds, as the benchmark library averages the transfers.
double MemcpySeconds(size_t Bytes) {
  std::vector<uint8_t> From(Bytes, 0x5A), To(Bytes);
  const auto Start = std::chrono::steady_clock::now();
  const auto Deadline = Start + std::chrono::milliseconds(300);
  int Copies = 0;
  while (std::chrono::steady_clock::now() < Deadline) {
    std::memcpy(To.data(), From.data(), Bytes);
    benchmark::DoNotOptimize(To.data());
    benchmark::ClobberMemory();
    ++Copies;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count() / Copies;
}

class TContextWith {
 public:
  explicit TContextWith(HBITMAP Bitmap) : FDC(CreateCompatibleDC(nullptr)), FBitmap(Bitmap) {
    FOld = SelectObject(FDC, FBitmap);
  }
  ~TContextWith() {
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
  }
  HDC DC() const { return FDC; }

 private:
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FOld;
};

HBITMAP EightBitPicture(int Width, int Height) {
  std::vector<uint8_t> Storage(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* Info = reinterpret_cast<BITMAPINFO*>(Storage.data());
  Info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), Width, Height, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  for (int I = 0; I < 256; ++I)
    Info->bmiColors[I] = RGBQUAD{static_cast<uint8_t>(I), static_cast<uint8_t>(255 - I), static_cast<uint8_t>(I * 7), 0};
  void* Bits = nullptr;
  HBITMAP Bitmap = CreateDIBSection(nullptr, Info, DIB_RGB_COLORS, &Bits);
  auto* Bytes = static_cast<uint8_t*>(Bits);
  const size_t RowBytes = (static_cast<size_t>(Width) + 3) / 4 * 4;
  for (size_t I = 0; I < RowBytes * static_cast<size_t>(Height); ++I) Bytes[I] = static_cast<uint8_t>(I * 31);
  return Bitmap;
}

// Runs Transfer for every iteration and reports megapixels per second and
// the ratio to memcpy of the destination bytes.
template <class TTransfer>
void Measure(benchmark::State& State, double Pixels, double ReferenceSeconds, TTransfer Transfer) {
  const auto Start = std::chrono::steady_clock::now();
  for (auto _ : State) Transfer();
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  const double PerTransfer = Seconds / static_cast<double>(State.iterations());
  State.counters["Mpx_per_s"] = Pixels / 1e6 / PerTransfer;
  State.counters["memcpy_Mpx_per_s"] = Pixels / 1e6 / ReferenceSeconds;
  State.counters["vs_memcpy"] = ReferenceSeconds / PerTransfer;
}

void BM_BitBltCopy32(benchmark::State& State) {
  TContextWith Surface(CreateBitmap(ScreenWidth, ScreenHeight, 1, 32, nullptr));
  TContextWith Buffer(CreateBitmap(ScreenWidth, ScreenHeight, 1, 32, nullptr));
  PatBlt(Buffer.DC(), 0, 0, ScreenWidth, ScreenHeight, WHITENESS);
  const double Reference = MemcpySeconds(size_t{ScreenWidth} * ScreenHeight * 4);
  Measure(State, double{ScreenWidth} * ScreenHeight, Reference, [&] {
    BitBlt(Surface.DC(), 0, 0, ScreenWidth, ScreenHeight, Buffer.DC(), 0, 0, SRCCOPY);
  });
}
BENCHMARK(BM_BitBltCopy32)->Unit(benchmark::kMillisecond);

void BM_StretchBltDouble32(benchmark::State& State) {
  TContextWith Surface(CreateBitmap(ScreenWidth, ScreenHeight, 1, 32, nullptr));
  TContextWith Frame(CreateBitmap(ScreenWidth / 2, ScreenHeight / 2, 1, 32, nullptr));
  PatBlt(Frame.DC(), 0, 0, ScreenWidth / 2, ScreenHeight / 2, WHITENESS);
  SetStretchBltMode(Surface.DC(), COLORONCOLOR);
  const double Reference = MemcpySeconds(size_t{ScreenWidth} * ScreenHeight * 4);
  Measure(State, double{ScreenWidth} * ScreenHeight, Reference, [&] {
    StretchBlt(Surface.DC(), 0, 0, ScreenWidth, ScreenHeight, Frame.DC(), 0, 0, ScreenWidth / 2, ScreenHeight / 2,
               SRCCOPY);
  });
}
BENCHMARK(BM_StretchBltDouble32)->Unit(benchmark::kMillisecond);

// An odd ratio: no row repeats exactly every other line.
void BM_StretchBltOdd32(benchmark::State& State) {
  TContextWith Surface(CreateBitmap(ScreenWidth, ScreenHeight, 1, 32, nullptr));
  TContextWith Frame(CreateBitmap(1367, 853, 1, 32, nullptr));
  SetStretchBltMode(Surface.DC(), COLORONCOLOR);
  const double Reference = MemcpySeconds(size_t{ScreenWidth} * ScreenHeight * 4);
  Measure(State, double{ScreenWidth} * ScreenHeight, Reference, [&] {
    StretchBlt(Surface.DC(), 0, 0, ScreenWidth, ScreenHeight, Frame.DC(), 0, 0, 1367, 853, SRCCOPY);
  });
}
BENCHMARK(BM_StretchBltOdd32)->Unit(benchmark::kMillisecond);

// A decoded GIF frame (8-bit DIB) copied into the true-colour composition.
void BM_BitBltEightToThirtyTwo(benchmark::State& State) {
  TContextWith Surface(CreateBitmap(ScreenWidth, ScreenHeight, 1, 32, nullptr));
  TContextWith Frame(EightBitPicture(ScreenWidth, ScreenHeight));
  const double Reference = MemcpySeconds(size_t{ScreenWidth} * ScreenHeight * 4);
  Measure(State, double{ScreenWidth} * ScreenHeight, Reference, [&] {
    BitBlt(Surface.DC(), 0, 0, ScreenWidth, ScreenHeight, Frame.DC(), 0, 0, SRCCOPY);
  });
}
BENCHMARK(BM_BitBltEightToThirtyTwo)->Unit(benchmark::kMillisecond);

// The masked draw's combining step: a mask ANDed over the work bitmap.
void BM_BitBltMaskAnd32(benchmark::State& State) {
  TContextWith Surface(CreateBitmap(ScreenWidth, ScreenHeight, 1, 32, nullptr));
  TContextWith Mask(CreateBitmap(ScreenWidth, ScreenHeight, 1, 1, nullptr));
  const double Reference = MemcpySeconds(size_t{ScreenWidth} * ScreenHeight * 4);
  Measure(State, double{ScreenWidth} * ScreenHeight, Reference, [&] {
    BitBlt(Surface.DC(), 0, 0, ScreenWidth, ScreenHeight, Mask.DC(), 0, 0, SRCAND);
  });
}
BENCHMARK(BM_BitBltMaskAnd32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
