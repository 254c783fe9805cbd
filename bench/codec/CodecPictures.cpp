/*
 * Supplies the benchmark's GIF files as bytes in memory, first making missing generated ones with
 * shell commands. A generated picture is found in the cache folder by file name alone, so a
 * changed recipe takes effect only under a new name or once the old file is deleted. A command
 * that fails or a file that cannot be opened ends in an exception, and no list is returned.
 */
#include "CodecPictures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

std::vector<uint8_t> ReadBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Run(const std::string& Command) {
  if (std::system(Command.c_str()) != 0) throw std::runtime_error("ImageMagick failed: " + Command);
}

std::string Cached(const std::string& Name) { return std::string(PLUMAVEX_BENCH_CACHE) + "/" + Name; }

// Made under a temporary name and renamed, so an interrupted run leaves nothing half-written.
std::string Made(const std::string& Name, const std::string& Recipe, const std::string& Cleanup = "true") {
  // Recipe must end where an output name can follow, since the temporary name is appended to it.
  // That name still ends in .gif because convert picks the format from the ending. Cleanup runs
  // after the rename, so if it fails this run throws but the next one finds the finished picture.
  const std::string path = Cached(Name);
  if (!std::filesystem::exists(path)) {
    Run("cd '" + std::string(PLUMAVEX_BENCH_CACHE) + "' && " + Recipe + " '" + Name + ".tmp.gif' && mv '" + Name +
        ".tmp.gif' '" + Name + "' && " + Cleanup);
  }
  return path;
}

// 30 frames of plasma fractal reduced to 256 colours: the smooth tones of a
// camera clip, dithered.
std::string PlasmaAnimation() {
  // seq -w pads the numbers to 01 through 30, so the shell's glob joins the frames in numeric
  // order.
  return Made("plasma-1920x1080x30.gif",
              "seq -w 1 30 | xargs -P 4 -I{} convert -seed {} -size 1920x1080 plasma:fractal -colors 256 "
              "plasma-frame-{}.gif && convert -delay 4 -loop 0 plasma-frame-*.gif",
              "rm -f plasma-frame-*.gif");
}

// One 4000x3000 plasma, softened, from which the 2- and 16-colour pictures are made.
std::string LargePlasma() {
  const std::string path = Cached("plasma-4000x3000.miff");
  if (!std::filesystem::exists(path))
    Run("convert -seed 7 -size 4000x3000 plasma:fractal -blur 0x3 '" + path + ".tmp.miff' && mv '" + path +
        ".tmp.miff' '" + path + "'");
  return path;
}

// The source picture is made while the arguments are built, so it is created even when Name is
// already cached.
std::string LargePicture(const std::string& Name, const std::string& Options) {
  return Made(Name, "convert '" + LargePlasma() + "' " + Options);
}

}  // namespace

std::vector<TCodecPicture> CodecPictures() {
  const std::string real = std::string(PLUMAVEX_CORPUS_DIR) + "/real/";
  // In convert, +dither turns dithering off.
  std::vector<std::pair<std::string, std::string>> rows = {
      {"a", real + "gifplayer-muybridge.gif"},
      {"h", real + "harvesters.gif"},
      {"b", PlasmaAnimation()},
      {"c dither", LargePicture("plasma-4000x3000-2-dither.gif", "-colorspace gray -dither FloydSteinberg -colors 2")},
      {"c flat", LargePicture("plasma-4000x3000-2-flat.gif", "-colorspace gray +dither -colors 2")},
      {"d dither", LargePicture("plasma-4000x3000-16-dither.gif", "-dither FloydSteinberg -colors 16")},
      {"d flat", LargePicture("plasma-4000x3000-16-flat.gif", "+dither -colors 16")},
  };
  std::vector<TCodecPicture> pictures;
  for (auto& [row, path] : rows)
    pictures.push_back({row, std::filesystem::path(path).filename().string(), ReadBytes(path)});
  return pictures;
}
