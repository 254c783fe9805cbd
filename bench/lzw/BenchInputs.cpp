/*
 * Gathers the GIF files to be measured and splits each into its frames, keeping the file bytes,
 * the frames and the total pixel count together. Corpus files are taken from disk if present,
 * while the large animation is made by a shell command on first use and then reused.
 */
#include "BenchInputs.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

TBenchInput InputOf(const std::string& Name, const std::string& Path) {
  TBenchInput input{Name, lzwtest::ReadFileBytes(Path), {}, 0};
  input.Frames = lzwtest::WalkGifFrames(input.File);
  // Widened before multiplying, so the product is formed in 64 bits. Thirty frames of 1920 x 1080
  // add up to 62,208,000 pixels.
  for (const auto& frame : input.Frames) input.Pixels += static_cast<uint64_t>(frame.Width) * frame.Height;
  return input;
}

}  // namespace

std::vector<TBenchInput> CorpusInputs() {
  const std::string real = std::string(PLUMAVEX_CORPUS_DIR) + "/real/";
  // Files that do not exist are skipped without an error, so the result may be shorter than the
  // list, or empty.
  std::vector<TBenchInput> inputs;
  for (const char* name : {"harvesters.gif", "hibiscus.regular.gif", "hippopotamus.regular.gif",
                           "hippopotamus.interlaced.gif", "bricks-dither.gif", "muybridge.gif",
                           "gifplayer-muybridge.gif", "animated-red-blue.gif"})
    if (std::filesystem::exists(real + name)) inputs.push_back(InputOf(name, real + name));
  return inputs;
}

TBenchInput LargeAnimationInput() {
  const std::string dir = PLUMAVEX_BENCH_CACHE;
  const std::string path = dir + "/plasma-1920x1080x30.gif";
  if (!std::filesystem::exists(path)) {
    // The animation is built under a temporary name and renamed last, so an interrupted run leaves
    // no partial file that the check above would accept. seq -w pads the numbers (01 to 30), which
    // keeps the frames in order when the wildcard expands.
    const std::string command =
        "cd '" + dir + "' && seq -w 1 30 | xargs -P 8 -I{} convert -seed {} -size 1920x1080 plasma:fractal "
        "-colors 256 plasma-frame-{}.gif && convert -delay 4 -loop 0 plasma-frame-*.gif plasma-1920x1080x30.tmp.gif "
        "&& mv plasma-1920x1080x30.tmp.gif plasma-1920x1080x30.gif && rm -f plasma-frame-*.gif";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("ImageMagick could not make " + path);
  }
  return InputOf("plasma-1920x1080x30.gif", path);
}
