// plumavex-gif encode OUT.gif IN.bmp [IN.bmp ...]: each bitmap becomes a
// frame; the picture is saved as a GIF.
#include <CLI/CLI.hpp>

#include <exception>
#include <map>
#include <string>
#include <vector>

#include "gif/GIFImg.h"
#include "imaging/ColorReduction.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/GifFiles.h"

namespace {

struct TEncodeOptions {
  std::string Output;
  std::vector<std::string> Inputs;
  std::string Method = "frequency";
  std::vector<unsigned> Delays{0};
  std::vector<unsigned> Disposals{0};
};

const std::map<std::string, TReductionMethod> MethodNames = {
    {"frequency", rmFrequency},   {"median-cut", rmMedianCut}, {"levels-784", rmLevels784},
    {"levels-666", rmLevels666}, {"mosaic", rmChannelMosaic}, {"grey", rmGrey}};

// Item K of a per-frame list; the last item stands for every frame after it.
unsigned ForFrame(const std::vector<unsigned>& Values, size_t K) { return Values[std::min(K, Values.size() - 1)]; }

std::vector<std::string> Names(const std::map<std::string, TReductionMethod>& Map) {
  std::vector<std::string> List;
  for (const auto& Entry : Map) List.push_back(Entry.first);
  return List;
}

int RunEncode(const TEncodeOptions& Options) {
  const TReductionMethod Method = MethodNames.at(Options.Method);
  // Grey is a property of each frame; the other methods are the default.
  if (Method != rmGrey) DefaultReductionMethod = Method;
  TGIFImage Image;
  for (size_t K = 0; K < Options.Inputs.size(); ++K) {
    const std::string& Input = Options.Inputs[K];
    try {
      TBitmap Bitmap;
      Bitmap.LoadFromFile(Input);
      if (Bitmap.Width() == 0 || Bitmap.Height() == 0) {
        ReportFailure(Input, "the bitmap has no pixels (" + std::to_string(Bitmap.Width()) + " x " +
                                 std::to_string(Bitmap.Height()) + "): skipped");
        continue;
      }
      TGIFFrame* Frame = Image.Frames(Image.AddFrame(&Bitmap));
      Frame->AnimateInterval = static_cast<uint16_t>(ForFrame(Options.Delays, K) * 10);
      Frame->DisposalMethod = static_cast<TDisposalMethod>(ForFrame(Options.Disposals, K));
      Frame->GrayScale = Method == rmGrey;
    } catch (const std::exception& Error) {
      ReportFailure(Input, Error.what());
      return ExitFailure;
    }
  }
  if (Image.Count() == 0) {
    ReportFailure(Options.Output, "no bitmap has pixels: nothing to write");
    return ExitFailure;
  }
  try {
    SaveGif(Image, Options.Output);
  } catch (const std::exception& Error) {
    ReportFailure(OutputName(Options.Output), Error.what());
    return ExitFailure;
  }
  return ExitSuccess;
}

}  // namespace

TToolCommand AddEncodeCommand(CLI::App& Tool) {
  auto Options = std::make_shared<TEncodeOptions>();
  CLI::App* App = Tool.add_subcommand("encode", "Encode bitmaps into an animated GIF, one frame each.");
  App->add_option("OUT", Options->Output, "the GIF file to write, or - for standard output")->required();
  App->add_option("IN", Options->Inputs, "the frames: BMP files")->required();
  App->add_option("--method", Options->Method, "how colours are reduced to 256")
      ->check(CLI::IsMember(Names(MethodNames)));
  App->add_option("--delay", Options->Delays, "display time in hundredths of a second; a list gives one per frame")
      ->delimiter(',')
      ->check(CLI::Range(0u, 6553u));
  App->add_option("--disposal", Options->Disposals, "disposal method 0 to 7; a list gives one per frame")
      ->delimiter(',')
      ->check(CLI::Range(0u, 7u));
  return {App, "OUT.gif IN.bmp [IN.bmp ...] [--method M] [--delay CS[,CS...]] [--disposal N[,N...]]",
          [Options] { return RunEncode(*Options); }};
}
