// plumavex-gif frames FILE DIR [--png]: each frame's decoded pixels as
// DIR/frame-KKK.bmp (or .png), and DIR/frames.json, from which encode
// rebuilds the animation.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gif/DecodeBound.h"
#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"
#include "tools/plumavex-gif/AnimationInput.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/GifFiles.h"
#include "tools/plumavex-gif/IndexedPicture.h"
#include "tools/plumavex-gif/Manifest.h"
#include "tools/plumavex-gif/PngFile.h"
#include "tools/plumavex-gif/ProgressBar.h"

namespace {

struct TFramesOptions {
  std::string File;
  std::string Dir;
  bool Png = false;
};

std::string FrameFileName(int Index, bool Png) {
  char Name[32];
  std::snprintf(Name, sizeof Name, "frame-%03d.%s", Index, Png ? "png" : "bmp");
  return Name;
}

// A palette PNG of the frame's indices, its transparent entry clear.
std::vector<uint8_t> PngOfFrame(const TMemoryStream& Dib, const TAnimFrame& Properties) {
  TAnimFrame Frame = FrameFromIndexedDib(Dib.Bytes());
  Frame.Transparent = Properties.Transparent;
  if (Frame.Transparent >= 0 && Frame.Colors.size() <= static_cast<size_t>(Frame.Transparent))
    Frame.Colors.resize(static_cast<size_t>(Frame.Transparent) + 1);
  return WriteIndexedPng(Frame);
}

// What frames writes is bounded as a decoded bitmap is, before anything is
// written: a file of a few hundred bytes may hold thousands of large frames,
// gigabytes once written. The sizes come from the image descriptors.
bool WithinBoundInAll(TGIFImage& Image, const std::string& Name) {
  const uint64_t Bound = GIFPixelBound();
  uint64_t Pixels = 0, Largest = 0;
  for (int Index = 0; Index < Image.Count(); ++Index) {
    const TGIFItem& Item = *Image.Frames(Index)->Item();
    const uint64_t Frame = uint64_t{Item.Width} * Item.Height;
    Pixels += Frame;
    Largest = std::max(Largest, Frame);
  }
  if (Bound == 0 || Pixels <= Bound) return true;
  std::string Message = LoadStr(StringId::ImageTooLarge);
  if (Largest <= Bound)
    Message += " (its frames hold " + std::to_string(Pixels) + " pixels in all, more than the bound of " +
               std::to_string(Bound) + "; --max-pixels sets it)";
  ReportFailure(Name, Message);
  return false;
}

// A frame is decoded completely before its file is written, and the file is
// written atomically, so a failing frame leaves no file behind; the manifest
// comes last, once every frame is there. Files keep their frame's number,
// so a skipped frame leaves a gap.
int RunFrames(const TFramesOptions& Options) {
  const std::string Name = InputName(Options.File);
  TGIFImage Image;
  try {
    LoadGif(Image, Options.File);
  } catch (const std::exception& Error) {
    ReportFailure(Name, Error.what());
    return ExitFailure;
  }
  if (!WithinBoundInAll(Image, Name)) return ExitFailure;
  std::error_code Failure;
  std::filesystem::create_directories(Options.Dir, Failure);
  if (Failure) {
    ReportFailure(Options.Dir, Failure.message());
    return ExitFailure;
  }
  TAnimation Manifest;
  Manifest.Width = Image.ScreenWidth();
  Manifest.Height = Image.ScreenHeight();
  Manifest.Loop = LoopCountOf(Image);
  Manifest.Comment = Image.Data()->Comment.Items();
  std::vector<std::string> Files;
  TProgressBar Bar("frames", static_cast<size_t>(Image.Count()));
  for (int Index = 0; Index < Image.Count(); ++Index) {
    // A frame without pixels shows nothing and would make a bitmap no program reads.
    const TGIFItem& Item = *Image.Frames(Index)->Item();
    if (Item.Width == 0 || Item.Height == 0) {
      ReportFailure(Name, "frame " + std::to_string(Index) + " has no pixels (" +
                                         std::to_string(Item.Width) + " x " + std::to_string(Item.Height) +
                                         "): skipped");
      continue;
    }
    try {
      TGIFFrame& Frame = *Image.Frames(Index);
      TMemoryStream DIB;
      Frame.DecodeToDIBStream(DIB);
      Manifest.Frames.push_back(GifFrameProperties(Frame));
      Files.push_back(FrameFileName(Index, Options.Png));
      const std::string Path = (std::filesystem::path(Options.Dir) / Files.back()).string();
      if (Options.Png)
        WriteOutput(Path, PngOfFrame(DIB, Manifest.Frames.back()));
      else
        DIB.SaveToFile(Path);
    } catch (const std::exception& Error) {
      ReportFailure(Name, Error.what());
      return ExitFailure;
    }
    Bar.Update(static_cast<size_t>(Index) + 1);
  }
  const std::string Text = ManifestText(Manifest, Files);
  try {
    WriteOutput((std::filesystem::path(Options.Dir) / ManifestName).string(), std::vector<uint8_t>(Text.begin(), Text.end()));
  } catch (const std::exception& Error) {
    ReportFailure(Options.Dir, Error.what());
    return ExitFailure;
  }
  return ExitSuccess;
}

}  // namespace

TToolCommand AddFramesCommand(CLI::App& Tool) {
  auto Options = std::make_shared<TFramesOptions>();
  CLI::App* App = Tool.add_subcommand(
      "frames", "Write each frame's decoded pixels as DIR/frame-KKK.bmp, and DIR/frames.json for encode to rebuild the animation.");
  App->add_option("FILE", Options->File, "the GIF file, or - for standard input")->required();
  App->add_option("DIR", Options->Dir, "the folder the frames go to; made when missing")->required();
  App->add_flag("--png", Options->Png, "write palette PNG files instead of BMP files");
  return {App, "FILE DIR [--png]", [Options] { return RunFrames(*Options); }};
}
