// Decode and encode throughput of the LZW codec beside giflib, in decoded
// megapixels per second, on the same GIF bytes and the same 8-bit frames.
// After the runs a table gives each ratio to giflib and both encoders'
// output sizes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchInputs.h"
#include "tests/support/Giflib.h"
#include "lzw/LzwDecoder.h"
#include "lzw/LzwEncoder.h"
#include "platform/classes/Stream.h"

namespace {

// Rounds up to a depth a DIB can have: 1 stays 1, 2 to 4 become 4, and 5 and above become 8.
uint16_t DibBitCountOf(uint8_t BitsPerPixel) { return BitsPerPixel == 1 ? 1 : BitsPerPixel <= 4 ? 4 : 8; }

BITMAPINFOHEADER HeaderOf(int32_t Width, int32_t Height, uint16_t BitCount) {
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = Width;
  header.biHeight = Height;
  header.biPlanes = 1;
  header.biBitCount = BitCount;
  // Rows are padded to whole 32-bit words. A row 10 pixels wide at 4 bits takes 40 bits: (40 + 31)
  // / 32 = 2 words, so 8 bytes.
  header.biSizeImage = static_cast<uint32_t>(((Width * BitCount + 31) / 32) * 4 * Height);
  return header;
}

// A depth of 0 counts as 8 bits.
uint8_t DepthOf(const lzwtest::TGifFrame& Frame) { return Frame.BitsPerPixel >= 1 ? Frame.BitsPerPixel : 8; }

// One frame as the decoder sees it (its stored code stream) and as the
// encoders see it (8-bit indices, as a bottom-up DIB and as top-down rows).
struct TFrameData {
  std::unique_ptr<TMemoryStream> Codes;
  BITMAPINFOHEADER Header;   // at the frame's own DIB depth
  bool Interlaced;
  uint8_t Depth;
  // The 8-bit header describes Dib8 and feeds our encoder; Header is used for timing our decoder.
  BITMAPINFOHEADER Header8;
  // Bottom-up, with padded rows.
  std::vector<uint8_t> Dib8;
  // Top-down and without padding, Width bytes a row, as giflib's encoder takes them.
  std::vector<uint8_t> Rows;
};

// The benchmarks hold a pointer to this for the whole run. The two byte totals stay 0 until the
// encode benchmarks fill them in.
struct TPrepared {
  TBenchInput Input;
  std::vector<TFrameData> Frames;
  uint64_t OurEncodedBytes = 0;
  uint64_t GiflibEncodedBytes = 0;
};

// Decodes each frame once, outside the timed loops, to get the pixels both encoders start from.
// Both therefore compress the same indices, and those indices come from our own decoder.
TPrepared Prepare(TBenchInput Input) {
  TPrepared p{std::move(Input), {}, 0, 0};
  for (const auto& frame : p.Input.Frames) {
    TFrameData f;
    f.Codes = std::make_unique<TMemoryStream>();
    f.Codes->WriteBuffer(frame.Codes.data(), static_cast<int64_t>(frame.Codes.size()));
    f.Depth = DepthOf(frame);
    f.Interlaced = frame.Interlaced;
    f.Header = HeaderOf(frame.Width, frame.Height, DibBitCountOf(f.Depth));
    f.Header8 = HeaderOf(frame.Width, frame.Height, 8);
    f.Dib8.assign(f.Header8.biSizeImage, 0);
    f.Codes->SetPosition(0);
    LZWDecode(*f.Codes, f.Header8, f.Interlaced, f.Depth, f.Dib8.data(), {});
    // The stride including padding; max avoids a division by zero for a frame of height 0.
    const int32_t rowSize = static_cast<int32_t>(f.Header8.biSizeImage / std::max(frame.Height, 1));
    for (int32_t y = 0; y < frame.Height; ++y) {
      // Flips the picture: for a height of 100, y = 0 reads stored row 99, the top of the image.
      const uint8_t* row = f.Dib8.data() + static_cast<size_t>(frame.Height - 1 - y) * rowSize;
      // Copies Width bytes only, which drops the padding.
      f.Rows.insert(f.Rows.end(), row, row + frame.Width);
    }
    p.Frames.push_back(std::move(f));
  }
  return p;
}

void SetPixelRate(benchmark::State& State, uint64_t Pixels) {
  // Pixels is the count for one iteration; the flag makes the library multiply it by the
  // iterations and divide by the time.
  State.counters["MP/s"] = benchmark::Counter(static_cast<double>(Pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void DecodeOurs(benchmark::State& State, TPrepared* P) {
  for (auto _ : State) {
    for (TFrameData& f : P->Frames) {
      // a fresh zero-filled buffer per frame, as each frame decode allocates one
      std::vector<uint8_t> pixels(f.Header.biSizeImage, 0);
      // The stream is shared by all iterations, so each decode has to start again from its
      // beginning.
      f.Codes->SetPosition(0);
      LZWDecode(*f.Codes, f.Header, f.Interlaced, f.Depth, pixels.data(), {});
      benchmark::DoNotOptimize(pixels.data());
    }
  }
  SetPixelRate(State, P->Input.Pixels);
}

void DecodeGiflib(benchmark::State& State, TPrepared* P) {
  for (auto _ : State) {
    // giflib gets the whole file, so its time includes parsing the GIF structure, while ours
    // starts from the code streams already extracted.
    auto frames = support::DecodeWithGifLib(P->Input.File);
    if (!frames.Ok) State.SkipWithError("giflib refused the file");
    benchmark::DoNotOptimize(frames);
  }
  SetPixelRate(State, P->Input.Pixels);
}

void EncodeOurs(benchmark::State& State, TPrepared* P) {
  uint64_t bytes = 0;
  for (auto _ : State) {
    // Reset in each iteration, so the total left after the loop is that of a single pass over the
    // frames, however many passes were timed.
    bytes = 0;
    for (const TFrameData& f : P->Frames) {
      TMemoryStream dest;
      LZWEncode(dest, f.Header8, false, f.Dib8.data(), {});
      bytes += static_cast<uint64_t>(dest.Size());
    }
  }
  P->OurEncodedBytes = bytes;
  State.counters["bytes"] = static_cast<double>(bytes);
  SetPixelRate(State, P->Input.Pixels);
}

// The GIF framing around giflib's code stream: header, screen, 256-entry
// table, image descriptor, trailer.
constexpr uint64_t GiflibFraming = 6 + 7 + 3 * 256 + 10 + 1;

void EncodeGiflib(benchmark::State& State, TPrepared* P) {
  uint64_t bytes = 0;
  for (auto _ : State) {
    bytes = 0;
    for (const TFrameData& f : P->Frames)
      bytes += support::EncodeWithGifLib(f.Rows, f.Header8.biWidth, f.Header8.biHeight).size() - GiflibFraming;
  }
  // The framing is subtracted for each frame, because every frame was encoded as a GIF of its own.
  // What remains is comparable with our encoder's bare output.
  P->GiflibEncodedBytes = bytes;
  State.counters["bytes"] = static_cast<double>(bytes);
  SetPixelRate(State, P->Input.Pixels);
}

// Keeps each run's pixel rate so the ratios can be printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keyed by the full benchmark name, such as "decode/ours/hibiscus.regular.gif"; main builds the
  // same keys to find the rates.
  std::map<std::string, double> Rate;
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& run : Runs) {
      auto it = run.counters.find("MP/s");
      // Runs that failed or have no rate leave no entry, and the table shows 0 for them.
      if (it != run.counters.end() && !run.error_occurred) Rate[run.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(Runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Held by pointer so that each TPrepared keeps its address while the vector grows; the
  // registered benchmarks store the raw pointers, so this vector must outlive the run.
  std::vector<std::unique_ptr<TPrepared>> prepared;
  for (TBenchInput& input : CorpusInputs()) prepared.push_back(std::make_unique<TPrepared>(Prepare(std::move(input))));
  prepared.push_back(std::make_unique<TPrepared>(Prepare(LargeAnimationInput())));
  for (auto& p : prepared) {
    const std::string& name = p->Input.Name;
    benchmark::RegisterBenchmark(("decode/ours/" + name).c_str(), DecodeOurs, p.get())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("decode/giflib/" + name).c_str(), DecodeGiflib, p.get())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("encode/ours/" + name).c_str(), EncodeOurs, p.get())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("encode/giflib/" + name).c_str(), EncodeGiflib, p.get())->Unit(benchmark::kMillisecond);
  }
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Printed only after the run, since the rates and encoded sizes are filled in by the benchmarks.
  std::printf("\n%-30s %9s %9s %7s | %9s %9s %7s | %11s %11s\n", "input", "dec MP/s", "giflib", "ratio",
              "enc MP/s", "giflib", "ratio", "our bytes", "giflib");
  for (auto& p : prepared) {
    const std::string& n = p->Input.Name;
    auto rate = [&](const std::string& key) {
      auto it = reporter.Rate.find(key + n);
      // Looked up with find, so a benchmark that did not run gives 0 without adding an entry. A
      // giflib rate of 0 then prints a ratio of 0 instead of dividing by it.
      return it == reporter.Rate.end() ? 0.0 : it->second;
    };
    const double d = rate("decode/ours/"), dg = rate("decode/giflib/"), e = rate("encode/ours/"), eg = rate("encode/giflib/");
    std::printf("%-30s %9.1f %9.1f %7.2f | %9.1f %9.1f %7.2f | %11llu %11llu\n", n.c_str(), d, dg, dg > 0 ? d / dg : 0.0,
                e, eg, eg > 0 ? e / eg : 0.0, static_cast<unsigned long long>(p->OurEncodedBytes),
                static_cast<unsigned long long>(p->GiflibEncodedBytes));
  }
  benchmark::Shutdown();
  return 0;
}
