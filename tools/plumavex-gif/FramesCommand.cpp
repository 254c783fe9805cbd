// plumavex-gif frames FILE DIR: each frame's decoded DIB as DIR/frame-KKK.bmp.
#include <cstdio>
#include <filesystem>
#include <string>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tools/plumavex-gif/Command.h"

namespace {

std::string FrameFileName(const std::string& Dir, int Index) {
  char Name[32];
  std::snprintf(Name, sizeof Name, "frame-%03d.bmp", Index);
  return (std::filesystem::path(Dir) / Name).string();
}

}  // namespace

// A frame is decoded completely before its file is written, and the file is
// written atomically, so a failing frame leaves no file behind. Files keep
// their frame's number, so a skipped frame leaves a gap.
int RunFrames(const TArguments& Args) {
  for (const std::string& Arg : Args)
    if (Arg.size() > 1 && Arg[0] == '-') throw EUsageError{"unknown option '" + Arg + "'"};
  if (Args.size() != 2) throw EUsageError{Args.size() < 2 ? "missing FILE or DIR" : "too many arguments"};
  const std::string& File = Args[0];
  const std::string& Dir = Args[1];
  TGIFImage Image;
  try {
    Image.LoadFromFile(File);
  } catch (const std::exception& Error) {
    ReportFailure(File, Error.what());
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
      ReportFailure(File, "frame " + std::to_string(Index) + " has no pixels (" + std::to_string(Item.Width) +
                              " x " + std::to_string(Item.Height) + "): skipped");
      continue;
    }
    try {
      TMemoryStream DIB;
      Image.Frames(Index)->DecodeToDIBStream(DIB);
      DIB.SaveToFile(FrameFileName(Dir, Index));
    } catch (const std::exception& Error) {
      ReportFailure(File, Error.what());
      return ExitFailure;
    }
  }
  return ExitSuccess;
}
