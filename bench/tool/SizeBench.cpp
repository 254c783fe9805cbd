// Optimised animations: output size and time of plumavex-gif -O2 beside
// gifsicle -O2 and ImageMagick's "-layers optimize", each run as a program on
// the same input, in turns, in one run. Inputs: the corpus animations, and a
// 1920 x 1080 animation of 100 full frames (a photograph with a sprite moving
// across it, every frame stored whole, as a screen recorder or a naive
// encoder writes them), made here by plumavex-gif encode from a manifest and
// gifsicle --unoptimize over one table. A program that fails on an input
// (ImageMagick runs out of its pixel cache on the large one) counts with the
// input's own size and is marked. Ours is also timed writing to a pipe,
// which it does not sync, to show what the durable save of a file costs.
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProcessPeers.h"

namespace {

const std::string Corpus = PLUMAVEX_CORPUS_DIR;
const std::string Tool = PLUMAVEX_GIF_TOOL;

bool Shell(const std::string& Command) { return std::system(Command.c_str()) == 0; }

// 100 frames of 1920 x 1080: frame 0 the photograph, then a sprite that
// moves across it and is restored away each frame, all unoptimised.
std::string MakeLargeAnimation(const std::filesystem::path& Work) {
  const std::string Background = (Work / "background.png").string();
  const std::string Sprite = (Work / "sprite.png").string();
  if (!Shell("convert " + Corpus + "/real/harvesters.gif -filter Lanczos -resize 1920x1080! -blur 0x1 +dither -colors 200 PNG8:" +
             Quoted(Background)) ||
      !Shell("convert " + Corpus + "/real/hat.gif -resize 200% +dither -colors 50 PNG8:" + Quoted(Sprite)))
    return "";
  std::ofstream Manifest(Work / "frames.json");
  Manifest << "{\"Width\":1920,\"Height\":1080,\"Loop\":0,\"Frames\":[{\"File\":\"background.png\",\"Delay\":4,\"Disposal\":1}";
  for (int K = 1; K < 100; ++K)
    Manifest << ",{\"File\":\"sprite.png\",\"Left\":" << 17 * K << ",\"Top\":" << 400 + (K % 20) * 20
             << ",\"Delay\":4,\"Disposal\":3}";
  Manifest << "]}\n";
  Manifest.close();
  const std::string Sparse = (Work / "sparse.gif").string();
  const std::string Full = (Work / "large-1920x1080x100.gif").string();
  if (!Shell(Quoted(Tool) + " encode " + Quoted(Sparse) + " " + Quoted((Work / "frames.json").string())) ||
      !Shell("gifsicle --colors 255 " + Quoted(Sparse) + " 2>/dev/null | gifsicle --unoptimize -o " + Quoted(Full)))
    return "";
  return Full;
}

}  // namespace

int main() {
  const std::filesystem::path Work = std::filesystem::temp_directory_path() / ("plumavex-size-" + std::to_string(::getpid()));
  std::filesystem::create_directories(Work);
  std::vector<std::string> Inputs;
  for (const char* Name : {"real/gifplayer-muybridge.gif", "real/muybridge.gif", "real/animated-red-blue.gif"})
    Inputs.push_back(Corpus + "/" + Name);
  for (const auto& Entry : std::filesystem::directory_iterator(Corpus + "/suite"))
    if (Entry.path().extension() == ".gif" && Entry.path().filename().string().rfind("animated", 0) == 0 &&
        Entry.path().filename().string().find("out_of_bounds") == std::string::npos)
      Inputs.push_back(Entry.path().string());
  const std::string Large = MakeLargeAnimation(Work);
  if (Large.empty()) return 1;
  Inputs.push_back(Large);

  const std::string Ours = (Work / "ours.gif").string(), Gifsicle = (Work / "gifsicle.gif").string(),
                    Magick = (Work / "magick.gif").string(), Piped = (Work / "piped.gif").string();
  std::printf("%-52s %10s | %10s %8s %8s | %10s %8s | %10s %8s | %6s %6s %6s %6s\n", "animation", "input", "ours -O2", "ms",
              "pipe ms", "gifsicle", "ms", "magick", "ms", "size/g", "time/g", "pipe/g", "size/m");
  uintmax_t Total[3] = {0, 0, 0};
  double Time[4] = {0, 0, 0, 0};
  for (const std::string& Input : Inputs) {
    const bool IsLarge = Input == Large;
    const std::vector<std::string> Commands = {
        Quoted(Tool) + " convert " + Quoted(Input) + " " + Quoted(Ours) + " -O2",
        "gifsicle -O2 " + Quoted(Input) + " -o " + Quoted(Gifsicle) + " 2>/dev/null",
        "convert " + Quoted(Input) + " -layers optimize " + Quoted(Magick) + " 2>/dev/null",
        // The same work written to a pipe, which needs no sync: what the
        // atomic, durable save of a file costs shows as the difference.
        Quoted(Tool) + " convert " + Quoted(Input) + " - -O2 >" + Quoted(Piped)};
    for (const std::string& Out : {Ours, Gifsicle, Magick}) std::filesystem::remove(Out);
    const std::vector<double> Seconds = BestSeconds(Commands, IsLarge ? 1 : 3);
    uintmax_t Sizes[3];
    const std::string Outputs[3] = {Ours, Gifsicle, Magick};
    for (int K = 0; K < 3; ++K)
      Sizes[K] = Seconds[static_cast<size_t>(K)] < 0 || !std::filesystem::exists(Outputs[K]) ? std::filesystem::file_size(Input)
                                                                                              : std::filesystem::file_size(Outputs[K]);
    for (int K = 0; K < 3; ++K) Total[K] += Sizes[K];
    for (int K = 0; K < 4; ++K) Time[K] += std::max(0.0, Seconds[static_cast<size_t>(K)]);
    std::printf("%-52s %10ju | %10ju %8.1f %8.1f | %10ju %8.1f | %10ju %8.1f | %6.3f %6.2f %6.2f %6.3f\n",
                std::filesystem::path(Input).filename().string().c_str(), std::filesystem::file_size(Input), Sizes[0],
                Seconds[0] * 1e3, Seconds[3] * 1e3, Sizes[1], Seconds[1] * 1e3, Sizes[2], Seconds[2] * 1e3,
                static_cast<double>(Sizes[0]) / static_cast<double>(Sizes[1]), Seconds[0] / Seconds[1], Seconds[3] / Seconds[1],
                static_cast<double>(Sizes[0]) / static_cast<double>(Sizes[2]));
    if (Seconds[2] < 0) std::printf("%-52s ImageMagick failed on this input\n", "");
    std::fflush(stdout);
  }
  std::printf("%-52s %10s | %10ju %8.1f %8.1f | %10ju %8.1f | %10ju %8.1f | %6.3f %6.2f %6.2f %6.3f\n", "total", "", Total[0],
              Time[0] * 1e3, Time[3] * 1e3, Total[1], Time[1] * 1e3, Total[2], Time[2] * 1e3,
              static_cast<double>(Total[0]) / static_cast<double>(Total[1]), Time[0] / Time[1], Time[3] / Time[1],
              static_cast<double>(Total[0]) / static_cast<double>(Total[2]));
  std::printf("size/g, time/g: ours over gifsicle -O2 (below 1: ours smaller, faster); pipe/g: ours written to a pipe (no\n"
              "sync) over gifsicle; size/m: ours over ImageMagick\n");
  std::filesystem::remove_all(Work);
  return 0;
}
