// Colour reduction to 256 colours, judged by PSNR against the true-colour
// source and by time, beside ImageMagick's "-colors 256" and pngquant
// (libimagequant), all run as the programs people use, in one run:
//   plumavex-gif encode OUT.gif IN.bmp --method quality [--dither]
//   convert IN.bmp -colors 256 [+dither] OUT.bmp
//   pngquant 256 [--nofs] IN.png
// The method alone is also timed in this process. The pictures are the
// corpus photographs, enlarged twice with a Lanczos filter and softened so
// they have a camera picture's smooth tones and many thousands of colours,
// and one of them at 1920 x 1080.
#include <chrono>
#include <cmath>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProcessPeers.h"
#include "imaging/PixelFormats.h"
#include "imaging/QualityReduction.h"

namespace {

const std::string Corpus = PLUMAVEX_CORPUS_DIR;
const std::string Tool = PLUMAVEX_GIF_TOOL;

struct TRgbPicture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;  // rows top first
};

// Any picture ImageMagick reads, as its RGB bytes; the GIF's first frame.
TRgbPicture ReadRgb(const std::string& Path) {
  TRgbPicture Picture;
  const std::string Raw = Path + ".rgb";
  const std::string Size = Path + ".size";
  if (std::system(("convert " + Quoted(Path) + "[0] -depth 8 rgb:" + Quoted(Raw) + " && identify -format '%w %h' " +
                   Quoted(Path) + "[0] > " + Quoted(Size))
                      .c_str()) != 0)
    return Picture;
  const std::vector<uint8_t> Dimensions = FileBytes(Size);
  std::sscanf(std::string(Dimensions.begin(), Dimensions.end()).c_str(), "%d %d", &Picture.Width, &Picture.Height);
  Picture.Rgb = FileBytes(Raw);
  std::filesystem::remove(Raw);
  std::filesystem::remove(Size);
  return Picture;
}

double Psnr(const TRgbPicture& A, const TRgbPicture& B) {
  if (A.Rgb.size() != B.Rgb.size() || A.Rgb.empty()) return 0;
  double Sum = 0;
  for (size_t K = 0; K < A.Rgb.size(); ++K) {
    const double D = static_cast<double>(A.Rgb[K]) - static_cast<double>(B.Rgb[K]);
    Sum += D * D;
  }
  const double Mse = Sum / static_cast<double>(A.Rgb.size());
  return Mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / Mse);
}

// The quality method in this process, on the BMP rows of the picture.
double MethodSeconds(const TRgbPicture& Picture, bool Dither) {
  const size_t Row = DIBRowBytes(static_cast<uint32_t>(Picture.Width) * 24);
  std::vector<uint8_t> Rows(Row * static_cast<size_t>(Picture.Height));
  double Best = 1e30;
  for (int Run = 0; Run < 5; ++Run) {
    for (int Y = 0; Y < Picture.Height; ++Y)
      for (int X = 0; X < Picture.Width; ++X)
        for (int C = 0; C < 3; ++C)
          Rows[static_cast<size_t>(Picture.Height - 1 - Y) * Row + static_cast<size_t>(X) * 3 + static_cast<size_t>(C)] =
              Picture.Rgb[(static_cast<size_t>(Y) * static_cast<size_t>(Picture.Width) + static_cast<size_t>(X)) * 3 + 2 - static_cast<size_t>(C)];
    RGBQUAD Table[256];
    const auto Start = std::chrono::steady_clock::now();
    ReduceByQuality(Picture.Width, Picture.Height, Rows.data(), Table, 256, Dither);
    Best = std::min(Best, std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
  }
  return Best;
}

struct TEntrant {
  const char* Name;
  std::string Command;   // IN.bmp, IN.png and OUT.* stand for the files
  std::string Output;    // the file OUT.* stands for
};

std::string Replaced(std::string Text, const std::string& From, const std::string& To) {
  for (size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size())) Text.replace(At, From.size(), To);
  return Text;
}

}  // namespace

int main() {
  const std::filesystem::path Work = std::filesystem::temp_directory_path() / ("plumavex-quality-" + std::to_string(::getpid()));
  std::filesystem::create_directories(Work);
  struct TSource {
    std::string Name, Recipe;
  };
  const std::vector<TSource> Sources = {
      {"harvesters", "real/harvesters.gif -filter Lanczos -resize 200% -blur 0x1.2"},
      {"hibiscus", "real/hibiscus.regular.gif -filter Lanczos -resize 200% -blur 0x1.2"},
      {"hippopotamus", "real/hippopotamus.regular.gif -filter Lanczos -resize 200% -blur 0x1.2"},
      {"hat", "real/hat.gif -filter Lanczos -resize 200% -blur 0x1.2"},
      {"bricks", "real/bricks-nodither.gif -filter Lanczos -resize 200% -blur 0x1.2"},
      {"harvesters 1920x1080", "real/harvesters.gif -filter Lanczos -resize 1920x1080! -blur 0x1.5"},
  };
  const std::vector<TEntrant> Entrants = {
      {"ours quality", Quoted(Tool) + " encode OUT.gif IN.bmp --method quality", "ours.gif"},
      {"ours quality --dither", Quoted(Tool) + " encode OUT.gif IN.bmp --method quality --dither", "ours-dither.gif"},
      {"magick -colors 256", "convert IN.bmp -colors 256 BMP3:OUT.bmp", "magick.bmp"},
      {"magick -colors 256 +dither", "convert IN.bmp +dither -colors 256 BMP3:OUT.bmp", "magick-nodither.bmp"},
      {"pngquant 256", "pngquant --force --output OUT.png 256 IN.png", "pngquant.png"},
      {"pngquant 256 --nofs", "pngquant --force --nofs --output OUT.png 256 IN.png", "pngquant-nofs.png"},
  };
  std::printf("%-22s %-28s %8s %10s\n", "picture", "program", "PSNR dB", "ms");
  for (const TSource& Source : Sources) {
    const std::string Bmp = (Work / "in.bmp").string();
    const std::string Png = (Work / "in.png").string();
    const std::string Make = "convert " + Corpus + "/" + Source.Recipe + " -type TrueColor ";
    if (std::system((Make + "BMP3:" + Quoted(Bmp) + " && " + Make + "PNG24:" + Quoted(Png)).c_str()) != 0) return 1;
    const TRgbPicture Original = ReadRgb(Bmp);
    std::vector<std::string> Commands;
    for (const TEntrant& Entrant : Entrants) {
      std::string Command = Replaced(Replaced(Entrant.Command, "IN.bmp", Quoted(Bmp)), "IN.png", Quoted(Png));
      for (const char* Out : {"OUT.gif", "OUT.bmp", "OUT.png"}) Command = Replaced(Command, Out, Quoted((Work / Entrant.Output).string()));
      Commands.push_back(Command + " >/dev/null 2>&1");
    }
    const std::vector<double> Seconds = BestSeconds(Commands, 3);
    double Reference = 0;
    for (size_t K = 0; K < Entrants.size(); ++K) {
      const double Quality = Psnr(Original, ReadRgb((Work / Entrants[K].Output).string()));
      if (K == 0) Reference = Quality;
      std::printf("%-22s %-28s %8.2f %10.1f", (Source.Name + " " + std::to_string(Original.Width) + "x" +
                                               std::to_string(Original.Height)).c_str(),
                  Entrants[K].Name, Quality, Seconds[K] * 1e3);
      if (K > 0) std::printf("   ours-quality minus this: %+5.2f dB, this time / ours %5.2f", Reference - Quality, Seconds[K] / Seconds[0]);
      std::printf("\n");
    }
    std::printf("%-22s %-28s %8s %10.1f   (the method alone, in this process; with --dither %.1f)\n", "", "ours quality, method", "",
                MethodSeconds(Original, false) * 1e3, MethodSeconds(Original, true) * 1e3);
    std::fflush(stdout);
  }
  std::filesystem::remove_all(Work);
  return 0;
}
