// plumavex-gif info FILE [--json]: a GIF file's structure as the model reads it.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>
#include <string>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/GifFiles.h"

namespace {

// CLI11 fills these fields while it parses the command line, and RunInfo reads them only when the
// command's callback runs.
struct TInfoOptions {
  std::string File;
  bool Json = false;
};

// A frame may have no image stream at all or one of zero length; both count as no data, and the
// null test must come first.
bool HasData(const TGIFFrame& Frame) {
  const auto& ImageData = Frame.Item()->ImageData;
  return ImageData && ImageData->Size() > 0;
}

// A null list gives an empty array rather than null, so "Comment" is an array for every frame,
// even where FindComment(false) finds nothing. The lines must become UTF-8 here because dump()
// throws on bytes that are not valid UTF-8.
nlohmann::ordered_json JsonStrings(const TStringList* Strings) {
  nlohmann::ordered_json List = nlohmann::ordered_json::array();
  if (Strings != nullptr)
    for (const std::string& Line : Strings->Items()) List.push_back(Latin1ToUtf8(Line));
  return List;
}

// The ordered JSON type keeps keys in the order they are assigned, so moving an assignment changes
// the printed output. Colours go out as the raw TColor number, unlike the text form, which passes
// them through ColorText.
void PrintJson(TGIFImage& Image) {
  const TGIFData& Data = *Image.Data();
  nlohmann::ordered_json Info;
  Info["Version"] = GIFVersionText(Image.Version());
  Info["ScreenWidth"] = Image.ScreenWidth();
  Info["ScreenHeight"] = Image.ScreenHeight();
  Info["BackgroundColor"] = Image.BackgroundColor();
  Info["AspectRatio"] = Data.AspectRatio;
  Info["GlobalColors"] = Data.ColorMap.Count;
  Info["Comment"] = JsonStrings(&Data.Comment);
  Info["Frames"] = nlohmann::ordered_json::array();
  for (int I = 0; I < Image.Count(); ++I) {
    TGIFFrame& Frame = *Image.Frames(I);
    const TGIFItem& Item = *Frame.Item();
    const std::optional<int> Index = FileTransparentIndex(Frame);
    nlohmann::ordered_json Entry;
    Entry["Left"] = Frame.Origin.X;
    Entry["Top"] = Frame.Origin.Y;
    Entry["Width"] = Item.Width;
    Entry["Height"] = Item.Height;
    Entry["Interlaced"] = Frame.Interlaced;
    Entry["LocalColors"] = Frame.LocalColors;
    Entry["BitsPerPixel"] = Item.BitsPerPixel;
    Entry["ColorCount"] = Item.ColorMap.Count;
    Entry["TransparentColor"] = Frame.TransparentColor;
    // Null marks a frame without a transparent index, which keeps it apart from index 0. Both
    // branches are wrapped so that the conditional has a single type.
    Entry["TransparentIndex"] = Index ? nlohmann::ordered_json(*Index) : nlohmann::ordered_json(nullptr);
    Entry["AnimateInterval"] = Frame.AnimateInterval;
    Entry["DisposalMethod"] = static_cast<unsigned>(Frame.DisposalMethod);
    Entry["Comment"] = JsonStrings(Frame.FindComment(false));
    Entry["HasData"] = HasData(Frame);
    Info["Frames"].push_back(std::move(Entry));
  }
  // Called without an indent, dump() puts the whole object on one line.
  std::printf("%s\n", Info.dump().c_str());
}

// TColor holds red in its lowest byte, so the bytes are taken from the low end up: 0x3366CC prints
// as #CC6633. NoColor is tested first, or it would print as an ordinary colour.
std::string ColorText(TColor Color) {
  if (Color == NoColor) return "none";
  char Text[16];
  std::snprintf(Text, sizeof Text, "#%02X%02X%02X", Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
  return Text;
}

// A value outside the four enumerators leaves the switch and reads "undefined"; PrintText shows
// the number beside it.
const char* DisposalText(TDisposalMethod Method) {
  switch (Method) {
    case dmNone: return "none";
    case dmLeave: return "leave";
    case dmRestoreBackground: return "restore background";
    case dmRestorePrevious: return "restore previous";
  }
  return "undefined";
}

// The text brings its own trailing comma and space, so a frame without an index leaves no stray
// separator in PrintText's line.
std::string IndexText(const std::optional<int>& Index) {
  return Index ? "transparent index " + std::to_string(*Index) + ", " : std::string();
}

void PrintText(const std::string& File, TGIFImage& Image) {
  const TGIFData& Data = *Image.Data();
  std::printf("%s: GIF%s, logical screen %u x %u, %d frame%s\n", File.c_str(), GIFVersionText(Image.Version()),
              Image.ScreenWidth(), Image.ScreenHeight(), Image.Count(), Image.Count() == 1 ? "" : "s");
  std::printf("  background colour %s, global colours %u, aspect ratio %u\n", ColorText(Image.BackgroundColor()).c_str(),
              Data.ColorMap.Count, Data.AspectRatio);
  for (int I = 0; I < Data.Comment.Count(); ++I)
    std::printf("  comment: %s\n", Latin1ToUtf8(Data.Comment.Strings(I)).c_str());
  for (int I = 0; I < Image.Count(); ++I) {
    TGIFFrame& Frame = *Image.Frames(I);
    const TGIFItem& Item = *Frame.Item();
    std::printf("  frame %d: origin %u,%u size %u x %u, %s, %s %u colours, %u bits per pixel\n", I, Frame.Origin.X,
                Frame.Origin.Y, Item.Width, Item.Height, Frame.Interlaced ? "interlaced" : "not interlaced",
                Frame.LocalColors ? "local" : "global", Item.ColorMap.Count, Item.BitsPerPixel);
    // The strings made by IndexText and ColorText are temporaries that live until the end of this
    // full expression, so their c_str() pointers stay valid throughout the printf call.
    std::printf("    %stransparent colour %s, display %u ms, disposal %u (%s)%s\n",
                IndexText(FileTransparentIndex(Frame)).c_str(), ColorText(Frame.TransparentColor).c_str(),
                Frame.AnimateInterval, static_cast<unsigned>(Frame.DisposalMethod), DisposalText(Frame.DisposalMethod),
                HasData(Frame) ? "" : ", no image data");
    if (const TStringList* Comment = Frame.FindComment(false))
      for (const std::string& Line : Comment->Items()) std::printf("    comment: %s\n", Latin1ToUtf8(Line).c_str());
  }
}

// Only loading is guarded: a file that cannot be loaded is reported and gives ExitFailure before
// anything is printed. An exception thrown while printing passes on to the caller.
int RunInfo(const TInfoOptions& Options) {
  TGIFImage Image;
  try {
    LoadGif(Image, Options.File);
  } catch (const std::exception& Error) {
    ReportFailure(InputName(Options.File), Error.what());
    return ExitFailure;
  }
  if (Options.Json)
    PrintJson(Image);
  else
    PrintText(InputName(Options.File), Image);
  return ExitSuccess;
}

}  // namespace

// CLI11 keeps references to the option fields and writes to them after this function has returned.
// The callback's copy of the shared pointer keeps them alive until then.
TToolCommand AddInfoCommand(CLI::App& Tool) {
  auto Options = std::make_shared<TInfoOptions>();
  CLI::App* App = Tool.add_subcommand("info", "Print a GIF file's structure: screen, colours, frames, comments.");
  App->add_option("FILE", Options->File, "the GIF file, or - for standard input")->required();
  App->add_flag("--json", Options->Json, "print one JSON object instead of text");
  return {App, "FILE [--json]", [Options] { return RunInfo(*Options); }};
}
