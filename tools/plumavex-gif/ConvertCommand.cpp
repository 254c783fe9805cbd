// plumavex-gif convert IN.gif OUT.gif: the picture loaded and saved again
// through its own save, as the clipboard and the stored forms save it; with
// any of the animation options, rewritten by the tool's own writer instead.
#include <CLI/CLI.hpp>

#include <exception>
#include <string>

#include "gif/GIFImg.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/AnimationInput.h"
#include "tools/plumavex-gif/AnimationOutput.h"
#include "tools/plumavex-gif/GifFiles.h"
#include "tools/plumavex-gif/ToolOptions.h"

namespace {

// The options as parsed; Animation is also handed whole to the tool's own writer when Rewrite() is
// true.
struct TConvertOptions {
  std::string Input;
  std::string Output;
  TAnimationOptions Animation;
  // True as soon as one animation option asks for something, -O1 and -O2 counting through Optimize
  // above 0. When false, RunConvert keeps to the engine's own save.
  bool Rewrite() const {
    return Animation.Loop || Animation.NoLoop || !Animation.Transparent.empty() || Animation.Interlace ||
           Animation.Optimize > 0;
  }
};

// The input is read and turned into frames before writing begins, so an unreadable input is
// reported under its own name and the output is left alone.
int Rewrite(const TConvertOptions& Options) {
  TAnimation Animation;
  try {
    Animation = AnimationFromGif(ReadInput(Options.Input));
  } catch (const std::exception& Error) {
    ReportFailure(InputName(Options.Input), Error.what());
    return ExitFailure;
  }
  return WriteAnimationFile(Animation, Options.Animation, Options.Output);
}

// Load and save have a try block each so that the message names the side that failed.
int RunConvert(const TConvertOptions& Options) {
  if (Options.Rewrite()) return Rewrite(Options);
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
  // The callback's copy of the pointer keeps the options alive: the parser fills these fields
  // after this function has returned.
  auto Options = std::make_shared<TConvertOptions>();
  CLI::App* App = Tool.add_subcommand("convert", "Load a GIF and save it again through the engine, atomically.");
  App->add_option("IN", Options->Input, "the GIF file, or - for standard input")->required();
  App->add_option("OUT", Options->Output, "the GIF file to write, or - for standard output")->required();
  AddAnimationOptions(*App, Options->Animation);
  return {App, "IN.gif OUT.gif [-O1 | -O2] [--loop N | --no-loop] [--transparent COLOUR] [--interlace]", [Options] { return RunConvert(*Options); }};
}
