// Decoding every frame of a GIF file: our reader and DecodeToDIBStream
// beside giflib's DGifSlurp of the same bytes, in the same run. Both start
// from the file in memory and end with every frame's indices in memory.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "gif/GIFImg.h"

namespace {

using TBytes = std::vector<uint8_t>;
using TClock = std::chrono::steady_clock;

// A path that cannot be opened gives an empty vector, not an exception.
TBytes ReadFileBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// 30 frames of ImageMagick's plasma fractal reduced to 256 colours: smooth
// photographic content, dithered, as a camera clip turned GIF would be.
std::string LargeAnimation() {
  const std::string Dir = PLUMAVEX_BENCH_CACHE;
  const std::string Path = Dir + "/plasma-1920x1080x30.gif";
  // The final name appears only after both convert steps succeed, so an interrupted run leaves
  // nothing that a later one would take for finished.
  if (!std::filesystem::exists(Path)) {
    // Up to eight frames are made at once and may finish in any order; the padded numbers let the
    // glob put them back in sequence. The number is also the seed, which makes the frames differ.
    const std::string Command =
        "cd '" + Dir + "' && seq -w 1 30 | xargs -P 8 -I{} convert -seed {} -size 1920x1080 plasma:fractal "
        "-colors 256 gif-bench-frame-{}.gif && convert -delay 4 -loop 0 gif-bench-frame-*.gif gif-bench.tmp.gif "
        "&& mv gif-bench.tmp.gif plasma-1920x1080x30.gif && rm -f gif-bench-frame-*.gif";
    if (std::system(Command.c_str()) != 0) throw std::runtime_error("ImageMagick could not make " + Path);
  }
  return Path;
}

// Borrows the file's bytes, which must stay alive and unchanged until the giflib handle is closed.
struct TMemorySource {
  const TBytes* Bytes;
  size_t Position;
};

int ReadFromMemory(GifFileType* Gif, GifByteType* Buffer, int Count) {
  auto* Source = static_cast<TMemorySource*>(Gif->UserData);
  // Position never exceeds the size, so this cannot wrap; at the end it is 0 and the callback
  // returns 0.
  const size_t Available = Source->Bytes->size() - Source->Position;
  const size_t N = std::min(static_cast<size_t>(Count), Available);
  std::memcpy(Buffer, Source->Bytes->data() + Source->Position, N);
  Source->Position += N;
  return static_cast<int>(N);
}

// Pixels of every frame, as giflib reads them.
int64_t SlurpWithGiflib(const TBytes& File) {
  TMemorySource Source{&File, 0};
  int Error = 0;
  GifFileType* Gif = DGifOpen(&Source, ReadFromMemory, &Error);
  if (Gif == nullptr || DGifSlurp(Gif) != GIF_OK) throw std::runtime_error("giflib cannot read the file");
  int64_t Pixels = 0;
  for (int I = 0; I < Gif->ImageCount; ++I)
    Pixels += static_cast<int64_t>(Gif->SavedImages[I].ImageDesc.Width) * Gif->SavedImages[I].ImageDesc.Height;
  // Needs a file with at least one frame. It must come before the close, which frees the rasters.
  benchmark::DoNotOptimize(Gif->SavedImages[0].RasterBits);
  DGifCloseFile(Gif, &Error);
  return Pixels;
}

// Read the stream, then decode every frame into one reused DIB stream.
int64_t DecodeWithEngine(TMemoryStream& Source, TMemoryStream& DIB) {
  TGIFImage Image;
  // The same stream serves every iteration, and filling or reading it moves the position, so each
  // pass rewinds first.
  Source.SetPosition(0);
  // The size is narrowed to 32 bits, so a file must stay below 2 GiB.
  Image.ReadStream(static_cast<int32_t>(Source.Size()), Source, false);
  int64_t Pixels = 0;
  for (int I = 0; I < Image.Count(); ++I) {
    TGIFFrame& Frame = *Image.Frames(I);
    // The next frame reuses this stream, so the result is marked as used before it is replaced.
    Frame.DecodeToDIBStream(DIB);
    benchmark::DoNotOptimize(DIB.Memory());
    Pixels += static_cast<int64_t>(Frame.Item()->Width) * Frame.Item()->Height;
  }
  return Pixels;
}

double Seconds(TClock::duration Duration) { return std::chrono::duration<double>(Duration).count(); }

// Files are loaded before the loop, which keeps disk reads out of the timings. Each iteration runs
// both decoders back to back over the whole set, so a change in machine speed tends to touch both.
// Freeing the decoded images counts for both sides, since it happens inside the two decoding
// functions.
void DecodeFiles(benchmark::State& State, const std::vector<std::string>& Paths) {
  std::vector<TBytes> Files;
  std::vector<std::unique_ptr<TMemoryStream>> Sources;
  for (const std::string& Path : Paths) {
    Files.push_back(ReadFileBytes(Path));
    Sources.push_back(std::make_unique<TMemoryStream>());
    Sources.back()->WriteBuffer(Files.back().data(), static_cast<int64_t>(Files.back().size()));
  }
  TMemoryStream DIB;
  double OursSeconds = 0, TheirsSeconds = 0;
  int64_t Pixels = 0;
  for (auto _ : State) {
    const auto Start = TClock::now();
    for (auto& Source : Sources) Pixels += DecodeWithEngine(*Source, DIB);
    const auto Middle = TClock::now();
    for (const TBytes& File : Files) SlurpWithGiflib(File);
    const auto End = TClock::now();
    OursSeconds += Seconds(Middle - Start);
    TheirsSeconds += Seconds(End - Middle);
    // Only our share is reported as the iteration's time; giflib's shows up in the counters alone.
    State.SetIterationTime(Seconds(Middle - Start));
  }
  // Pixels comes from our decoder and serves both rates. One pass over 30 frames of 1920x1080 is
  // 62.2 megapixels: at 0.1 s for ours and 0.3 s for giflib, the rates are 622 and 207 and the
  // ratio is 3, so above 1 we are faster.
  const double Megapixels = static_cast<double>(Pixels) / 1e6;
  State.counters["ours_MP/s"] = Megapixels / OursSeconds;
  State.counters["giflib_MP/s"] = Megapixels / TheirsSeconds;
  State.counters["ratio"] = TheirsSeconds / OursSeconds;
}

void BM_DecodeCorpus(benchmark::State& State) {
  const std::string Real = std::string(PLUMAVEX_CORPUS_DIR) + "/real/";
  // Names absent from the corpus folder are skipped, so figures from two runs compare only when
  // the same files were present.
  std::vector<std::string> Paths;
  for (const char* Name : {"harvesters.gif", "hibiscus.regular.gif", "hippopotamus.regular.gif",
                           "hippopotamus.interlaced.gif", "bricks-dither.gif", "bricks-gray.gif", "muybridge.gif",
                           "gifplayer-muybridge.gif", "animated-red-blue.gif", "pjw-thumbnail.gif"})
    if (std::filesystem::exists(Real + Name)) Paths.push_back(Real + Name);
  DecodeFiles(State, Paths);
}

// The animation is made, if need be, while the argument is built, before any timing starts.
void BM_DecodeLargeAnimation(benchmark::State& State) { DecodeFiles(State, {LargeAnimation()}); }

}  // namespace

// Without UseManualTime the library would ignore SetIterationTime and count giflib's passes too.
BENCHMARK(BM_DecodeCorpus)->UseManualTime()->Unit(benchmark::kMillisecond);
// The three seconds are counted in manual time, so giflib's passes make the real run longer.
BENCHMARK(BM_DecodeLargeAnimation)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
