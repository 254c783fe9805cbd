/*
 * Defines the options that several commands share and applies them to an animation.
 * WithOptimizeLevels has to rewrite the arguments before they are parsed; parsing then fills the
 * options object that AddAnimationOptions bound, and ApplyAnimationOptions changes the frames from
 * it. Optimize is only stored here, not acted on. The reduction methods have one table, which
 * serves both listing and lookup.
 */
#include "tools/plumavex-gif/ToolOptions.h"

#include <CLI/CLI.hpp>

#include <map>

namespace {

const std::map<std::string, TReductionMethod>& Methods() {
  static const std::map<std::string, TReductionMethod> Names = {
      {"frequency", rmFrequency},   {"median-cut", rmMedianCut}, {"levels-784", rmLevels784}, {"levels-666", rmLevels666},
      {"mosaic", rmChannelMosaic}, {"grey", rmGrey},            {"quality", rmQuality}};
  return Names;
}

bool IsHexColour(const std::string& Text) {
  const std::string Digits = !Text.empty() && Text[0] == '#' ? Text.substr(1) : Text;
  return Digits.size() == 6 && Digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// Expects text that IsHexColour has accepted. The casts keep the low byte of each shift: #FF8040
// gives FF, then FF80 cut to 80, then 40.
TRgb ColourOf(const std::string& Text) {
  const unsigned long Value = std::stoul(Text[0] == '#' ? Text.substr(1) : Text, nullptr, 16);
  return {static_cast<uint8_t>(Value >> 16), static_cast<uint8_t>(Value >> 8), static_cast<uint8_t>(Value)};
}

// Pixels of Colour become the frame's one transparent index; a frame whose
// table lacks the colour keeps its pixels.
void MakeTransparent(TAnimFrame& Frame, const TRgb& Colour) {
  // Takes the first entry with this colour that is not already the transparent one; if there is
  // none, the frame stays as it was.
  int Index = -1;
  for (size_t K = 0; K < Frame.Colors.size(); ++K)
    if (Frame.Colors[K] == Colour && static_cast<int>(K) != Frame.Transparent) {
      Index = static_cast<int>(K);
      break;
    }
  if (Index < 0) return;
  // With no earlier transparent index Old is -1, which no pixel equals. With colours red, white,
  // white, Transparent 0 and white asked for, Index is 1, and pixels 0 and 2 both become 1.
  const int Old = Frame.Transparent;
  for (uint8_t& Pixel : Frame.Indices)
    if (Pixel == Old || (static_cast<size_t>(Pixel) < Frame.Colors.size() && Frame.Colors[Pixel] == Colour))
      Pixel = static_cast<uint8_t>(Index);
  Frame.Transparent = Index;
}

}  // namespace

// The parser keeps references into Options, so the object must outlive parsing.
void AddAnimationOptions(CLI::App& App, TAnimationOptions& Options) {
  CLI::Option* Loop = App.add_option("--loop", Options.Loop, "loop count for the looping block; 0 loops for ever")
                          ->check(CLI::Range(0u, 65535u));
  App.add_flag("--no-loop", Options.NoLoop, "no looping block: the animation plays once")->excludes(Loop);
  // A validator accepts by returning an empty string; any other text is the error shown.
  App.add_option("--transparent", Options.Transparent, "pixels of this colour (#RRGGBB) become transparent")
      ->check(CLI::Validator([](std::string& Text) { return IsHexColour(Text) ? std::string() : "not a colour #RRGGBB: " + Text; },
                             "COLOUR"));
  App.add_flag("--interlace", Options.Interlace, "store every frame interlaced");
  App.add_option("-O,--optimize", Options.Optimize,
                 "1: store only the changed rectangle of each frame over one table; 2: also store unchanged pixels as "
                 "transparent where that is shorter")
      ->check(CLI::Range(0, 3));
}

void ApplyAnimationOptions(TAnimation& Animation, const TAnimationOptions& Options) {
  // The parser's range check keeps the count within 16 bits. Without either loop option the
  // animation keeps its own setting.
  if (Options.Loop) Animation.Loop = static_cast<uint16_t>(*Options.Loop);
  if (Options.NoLoop) Animation.Loop.reset();
  if (!Options.Transparent.empty()) {
    const TRgb Colour = ColourOf(Options.Transparent);
    for (TAnimFrame& Frame : Animation.Frames) MakeTransparent(Frame, Colour);
  }
  if (Options.Interlace)
    for (TAnimFrame& Frame : Animation.Frames) Frame.Interlaced = true;
}

std::vector<std::string> ReductionMethodNames() {
  std::vector<std::string> Names;
  for (const auto& Entry : Methods()) Names.push_back(Entry.first);
  return Names;
}

// Throws std::out_of_range for a name that is not in the table.
TReductionMethod ReductionMethodNamed(const std::string& Name) { return Methods().at(Name); }

std::vector<std::string> WithOptimizeLevels(int argc, char** argv) {
  std::vector<std::string> Args(argv, argv + argc);
  for (std::string& Arg : Args) {
    // Left bare, the option would take the next argument, such as a file name, as its level.
    if (Arg == "-O") Arg = "-O2";
    if (Arg == "--optimize") Arg = "--optimize=2";
  }
  return Args;
}
