// The bitmap's share of the animator's work: every decoded GIF frame is a
// DIB file image in a memory stream that a bitmap loads, and every frame is
// drawn through a canvas. Full-HD pictures, in megapixels per second, each
// against memcpy of the same bytes measured in the same run ("vs_memcpy":
// 1 means as fast as memcpy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/classes/Bitmap.h"
#include "platform/classes/Stream.h"

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

double MemcpySeconds(size_t Bytes) {
  std::vector<uint8_t> from(Bytes, 0x5A), to(Bytes);
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::milliseconds(300);
  int copies = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::memcpy(to.data(), from.data(), Bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    ++copies;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / copies;
}

// A DIB file image as the GIF decoder writes it: 8 bits, 256 colours.
std::vector<uint8_t> FrameDib(int Bits) {
  const uint32_t colors = Bits <= 8 ? 1u << Bits : 0;
  const uint32_t rowBytes = ((Width * Bits + 31) / 32) * 4;
  const uint32_t offset = 14 + 40 + colors * 4;
  std::vector<uint8_t> file(offset + rowBytes * Height);
  auto put32 = [&](size_t At, uint32_t Value) { std::memcpy(file.data() + At, &Value, 4); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, Width);
  put32(22, Height);
  file[26] = 1;
  file[28] = static_cast<uint8_t>(Bits);
  for (uint32_t i = 0; i < colors; ++i) put32(54 + 4 * i, i * 0x010101u);
  for (size_t i = offset; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7);
  return file;
}

void Report(benchmark::State& State, size_t Bytes) {
  const double pixels = static_cast<double>(State.iterations()) * Width * Height;
  State.counters["MPix/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
  State.counters["vs_memcpy"] = benchmark::Counter(
      MemcpySeconds(Bytes) * static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}

void LoadFrame(benchmark::State& State) {
  const int bits = static_cast<int>(State.range(0));
  const std::vector<uint8_t> file = FrameDib(bits);
  TMemoryStream stream;
  stream.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
  for (auto _ : State) {
    stream.SetPosition(0);
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    benchmark::DoNotOptimize(bitmap.Handle());
  }
  Report(State, file.size());
}
BENCHMARK(LoadFrame)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void SaveFrame(benchmark::State& State) {
  const int bits = static_cast<int>(State.range(0));
  const std::vector<uint8_t> file = FrameDib(bits);
  TMemoryStream in;
  in.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
  in.SetPosition(0);
  TBitmap bitmap;
  bitmap.LoadFromStream(in);
  for (auto _ : State) {
    TMemoryStream out;
    bitmap.SaveToStream(out);
    benchmark::DoNotOptimize(out.Memory());
  }
  Report(State, file.size());
}
BENCHMARK(SaveFrame)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// A frame drawn unscaled onto a 32-bit canvas, as the animator composes.
void DrawFrame(benchmark::State& State) {
  const int bits = static_cast<int>(State.range(0));
  const std::vector<uint8_t> file = FrameDib(bits);
  TMemoryStream in;
  in.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
  in.SetPosition(0);
  TBitmap frame;
  frame.LoadFromStream(in);
  TBitmap screen;
  screen.SetSize(Width, Height);
  const TRect all = Rect(0, 0, Width, Height);
  for (auto _ : State) {
    screen.Canvas().StretchDraw(all, &frame);
    benchmark::DoNotOptimize(screen.Handle());
  }
  Report(State, static_cast<size_t>(Width) * Height * 4);
}
BENCHMARK(DrawFrame)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
