// plumavex-gif convert IN.gif OUT.gif: the picture loaded and saved again
// through its own save, as the clipboard and the stored forms save it.
#include <CLI/CLI.hpp>

#include <exception>
#include <string>

#include "gif/GIFImg.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/GifFiles.h"

namespace {

struct TConvertOptions {
  std::string Input;
  std::string Output;
};

int RunConvert(const TConvertOptions& Options) {
  TGIFImage Image;
  try {
    LoadGif(Image, Options.Input);
  } catch (const std::exception& Error) {
    ReportFailure(InputName(Options.Input), Error.what());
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

TToolCommand AddConvertCommand(CLI::App& Tool) {
  auto Options = std::make_shared<TConvertOptions>();
  CLI::App* App = Tool.add_subcommand("convert", "Load a GIF and save it again through the engine, atomically.");
  App->add_option("IN", Options->Input, "the GIF file, or - for standard input")->required();
  App->add_option("OUT", Options->Output, "the GIF file to write, or - for standard output")->required();
  return {App, "IN.gif OUT.gif", [Options] { return RunConvert(*Options); }};
}
