#pragma once
// Options more than one command takes, and the names they are given in.
#include <optional>
#include <string>
#include <vector>

#include "imaging/ColorReduction.h"
#include "tools/plumavex-gif/Animation.h"

namespace CLI {
class App;
}

// What encode and convert may change in the animation they write.
struct TAnimationOptions {
  std::optional<unsigned> Loop;
  bool NoLoop = false;
  std::string Transparent;        // a colour as #RRGGBB or RRGGBB
  bool Interlace = false;
  int Optimize = 0;               // 0, or gifsicle's levels 1 and 2 (3 is taken as 2)
};

void AddAnimationOptions(CLI::App& App, TAnimationOptions& Options);
// The loop count, transparent colour and interlacing applied to every frame.
void ApplyAnimationOptions(TAnimation& Animation, const TAnimationOptions& Options);

std::vector<std::string> ReductionMethodNames();
TReductionMethod ReductionMethodNamed(const std::string& Name);

// Bare "-O" and "--optimize" mean level 2, as in gifsicle; the parser wants
// the level attached.
std::vector<std::string> WithOptimizeLevels(int argc, char** argv);
