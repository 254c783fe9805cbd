// plumavex-gif encode OUT.gif IN...: GIF, BMP and PNG pictures and frames
// manifests become the frames of one animation, re-timed, looped, made
// transparent, interlaced or optimised as the options say.
#include <CLI/CLI.hpp>

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/plumavex-gif/AnimationInput.h"
#include "tools/plumavex-gif/AnimationOutput.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/IndexedPicture.h"
#include "tools/plumavex-gif/ProgressBar.h"
#include "tools/plumavex-gif/ToolOptions.h"

namespace {

struct TEncodeOptions {
  std::string Output;
  std::vector<std::string> Inputs;
  // Empty when --method was not given; Input.Method then stays unset.
  std::string Method;
  bool Dither = false;
  std::vector<unsigned> Delays;
  std::vector<unsigned> Disposals;
  TAnimationOptions Animation;
};

// Item K of a per-frame list; the last item stands for every frame after it.
unsigned ForFrame(const std::vector<unsigned>& Values, size_t K) { return Values[std::min(K, Values.size() - 1)]; }

// Counts frames across all the inputs together, so a list's values follow the finished animation,
// not one file. With --delay 10,20 and four frames the delays become 10, 20, 20, 20. The casts
// lose nothing, as the option checks hold delays to 65535 and disposals to 7.
void Retime(TAnimation& Animation, const TEncodeOptions& Options) {
  for (size_t K = 0; K < Animation.Frames.size(); ++K) {
    TAnimFrame& Frame = Animation.Frames[K];
    // ForFrame needs at least one value, since size() - 1 would wrap round on an empty list; an
    // empty list leaves what the input brought.
    if (!Options.Delays.empty()) Frame.Delay = static_cast<uint16_t>(ForFrame(Options.Delays, K));
    if (!Options.Disposals.empty()) Frame.Disposal = static_cast<uint8_t>(ForFrame(Options.Disposals, K));
  }
}

// Gathers the frames in command-line order into one TAnimation, then re-times and writes it. The
// first input that fails ends the command before anything is written.
int RunEncode(const TEncodeOptions& Options) {
  TInputOptions Input;
  if (!Options.Method.empty()) Input.Method = ReductionMethodNamed(Options.Method);
  Input.Dither = Options.Dither;
  // Checked before any input is read. Without --method, the default method is the one judged.
  if (Options.Dither && !DithersWith(Input.Method.value_or(DefaultReductionMethod)))
    throw EUsageError{"--dither does not apply to --method " + Options.Method +
                      ": its table cannot take the spread error (use quality, frequency, median-cut, levels-784 or levels-666)"};
  TAnimation Animation;
  {
    // The block destroys the bar before anything below reports or writes.
    TProgressBar Bar("reading", Options.Inputs.size());
    for (size_t K = 0; K < Options.Inputs.size(); ++K) {
      try {
        AddInput(Animation, Options.Inputs[K], Input);
      } catch (const std::exception& Error) {
        ReportFailure(InputName(Options.Inputs[K]), Error.what());
        return ExitFailure;
      }
      Bar.Update(K + 1);
    }
  }
  // Reached when every input was accepted but none added a frame.
  if (Animation.Frames.empty()) {
    ReportFailure(OutputName(Options.Output), "no bitmap has pixels: nothing to write");
    return ExitFailure;
  }
  Retime(Animation, Options);
  return WriteAnimationFile(Animation, Options.Animation, Options.Output);
}

}  // namespace

TToolCommand AddEncodeCommand(CLI::App& Tool) {
  // Shared with the callback, because parsing writes here after this function returns.
  auto Options = std::make_shared<TEncodeOptions>();
  CLI::App* App = Tool.add_subcommand("encode", "Encode pictures and animations into one animated GIF.");
  App->add_option("OUT", Options->Output, "the GIF file to write, or - for standard output")->required();
  // Positionals are filled in the order they are added: OUT takes the first word, this list the
  // rest.
  App->add_option("IN", Options->Inputs,
                  "the frames: BMP and PNG pictures, GIF animations (all their frames), frames.json manifests; - reads one from standard input")
      ->required();
  App->add_option("--method", Options->Method, "how colours are reduced to 256, for pictures of any depth")
      ->check(CLI::IsMember(ReductionMethodNames()));
  App->add_flag("--dither", Options->Dither, "spread the reduction's error (Floyd-Steinberg) with any method but mosaic and grey");
  App->add_option("--delay", Options->Delays, "display time in hundredths of a second; a list gives one per frame")
      ->delimiter(',')
      ->check(CLI::Range(0u, 65535u));
  App->add_option("--disposal", Options->Disposals,
                  "disposal method: 0 none, 1 leave, 2 restore background, 3 restore previous; a list gives one per frame")
      ->delimiter(',')
      ->check(CLI::Range(0u, 7u));
  AddAnimationOptions(*App, Options->Animation);
  return {App,
          "OUT.gif IN... [--method M [--dither]] [--delay CS[,CS...]] [--disposal N[,N...]] [--loop N | --no-loop] "
          "[--transparent COLOUR] [--interlace] [-O1 | -O2]",
          [Options] { return RunEncode(*Options); }};
}
