// plumavex-gif frames FILE DIR: each frame's decoded DIB as DIR/frame-KKK.bmp.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/GifFiles.h"

namespace {

std::string FrameFileName(const std::string& Dir, int Index) {
  char Name[32];
  std::snprintf(Name, sizeof Name, "frame-%03d.bmp", Index);
  return (std::filesystem::path(Dir) / Name).string();
}

// A frame is decoded completely before its file is written, and the file is
// written atomically, so a failing frame leaves no file behind. Files keep
// their frame's number, so a skipped frame leaves a gap.
int RunFrames(const std::string& File, const std::string& Dir) {
  TGIFImage Image;
  try {
    LoadGif(Image, File);
  } catch (const std::exception& Error) {
    ReportFailure(InputName(File), Error.what());
    return ExitFailure;
  }
  std::error_code Failure;
  std::filesystem::create_directories(Dir, Failure);
  if (Failure) {
    ReportFailure(Dir, Failure.message());
    return ExitFailure;
  }
  for (int Index = 0; Index < Image.Count(); ++Index) {
    // A frame without pixels shows nothing and would make a bitmap no program reads.
    const TGIFItem& Item = *Image.Frames(Index)->Item();
    if (Item.Width == 0 || Item.Height == 0) {
      ReportFailure(InputName(File), "frame " + std::to_string(Index) + " has no pixels (" +
                                         std::to_string(Item.Width) + " x " + std::to_string(Item.Height) +
                                         "): skipped");
      continue;
    }
    try {
      TMemoryStream DIB;
      Image.Frames(Index)->DecodeToDIBStream(DIB);
      DIB.SaveToFile(FrameFileName(Dir, Index));
    } catch (const std::exception& Error) {
      ReportFailure(InputName(File), Error.what());
      return ExitFailure;
    }
  }
  return ExitSuccess;
}
}  // namespace

TToolCommand AddFramesCommand(CLI::App& Tool) {
  auto File = std::make_shared<std::string>();
  auto Dir = std::make_shared<std::string>();
  CLI::App* App = Tool.add_subcommand("frames", "Write each frame's decoded pixels as DIR/frame-KKK.bmp.");
  App->add_option("FILE", *File, "the GIF file, or - for standard input")->required();
  App->add_option("DIR", *Dir, "the folder the frames go to; made when missing")->required();
  return {App, "FILE DIR", [File, Dir] { return RunFrames(*File, *Dir); }};
}
