/*
 * Applies the options to the caller's animation, encodes it whole in memory, through the optimiser
 * when Optimize is above 0, and only then hands the bytes to WriteOutput. A std::exception from
 * any step ends as a reported failure and ExitFailure.
 */
#include "tools/plumavex-gif/AnimationOutput.h"

#include <exception>

#include "tools/plumavex-gif/AnimationWriter.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/Optimizer.h"
#include "tools/plumavex-gif/ProgressBar.h"

int WriteAnimationFile(TAnimation& Animation, const TAnimationOptions& Options, const std::string& File) {
  try {
    ApplyAnimationOptions(Animation, Options);
    std::vector<uint8_t> Bytes;
    if (Options.Optimize > 0) {
      TProgressBar Bar("optimizing", Animation.Frames.size());
      TOptimized Optimized =
          OptimizeAnimation(Animation, std::min(Options.Optimize, 2), [&Bar](size_t Done) { Bar.Update(Done); });
      // Set on the optimiser's result, because WriteAnimation reads the flag from these frames and
      // not from Animation's.
      if (Options.Interlace)
        for (TAnimFrame& Frame : Optimized.Animation.Frames) Frame.Interlaced = true;
      Bytes = WriteAnimation(Optimized.Animation, Optimized.Global);
    } else {
      Bytes = WriteAnimation(Animation);
    }
    WriteOutput(File, Bytes);
  } catch (const std::exception& Error) {
    ReportFailure(OutputName(File), Error.what());
    return ExitFailure;
  }
  return ExitSuccess;
}
