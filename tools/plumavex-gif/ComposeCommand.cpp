// plumavex-gif compose FILE N OUT.bmp: the logical screen after frame N as the
// animator composes it, as a 24-bit BMP; with "all" in place of N, every
// frame's screen as DIR/compose-KKK.bmp.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/ComposeFrame.h"
#include "animator/FrameComposer.h"
#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"
#include "platform/gdi/Bitmaps.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/GifFiles.h"

namespace {

// A BMP file image of Screen at 24 bits per pixel, rows bottom first.
void SaveAs24BitBmp(TBitmap& Screen, const std::string& FileName) {
  const int Width = Screen.Width();
  const int Height = Screen.Height();
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15 + 3) &
  // ~3 gives 16.
  const uint32_t RowBytes = (static_cast<uint32_t>(Width) * 3 + 3) & ~3u;
  const uint32_t PixelBytes = RowBytes * static_cast<uint32_t>(Height);
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  Info.bmiHeader.biWidth = Width;
  // A positive height asks GetDIBits for the bottom row first, the order the file stores, so the
  // pixels need no flipping before they are written.
  Info.bmiHeader.biHeight = Height;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 24;
  Info.bmiHeader.biCompression = BI_RGB;
  Info.bmiHeader.biSizeImage = PixelBytes;
  std::vector<uint8_t> Pixels(PixelBytes);
  // GetDIBits returns the number of rows it copied; anything but the full height counts as a
  // failure, so no partly filled picture is saved.
  if (GetDIBits(Screen.Canvas().Handle(), Screen.Handle(), 0, static_cast<uint32_t>(Height), Pixels.data(), &Info,
                DIB_RGB_COLORS) != Height)
    throw EInvalidGraphic("Cannot read the composed screen's pixels");

  BITMAPFILEHEADER File{};
  File.bfType = 0x4D42;  // "BM"
  // The pixels follow the two headers directly: 14 + 40 bytes put them at offset 54.
  File.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  File.bfSize = File.bfOffBits + PixelBytes;
  TMemoryStream Stream;
  Stream.Write(&File, sizeof File);
  Stream.Write(&Info.bmiHeader, sizeof Info.bmiHeader);
  Stream.Write(Pixels.data(), PixelBytes);
  Stream.SaveToFile(FileName);
}

// Three digits are a minimum, not a limit: 7 gives compose-007.bmp and 1000 gives
// compose-1000.bmp.
std::string ComposedFileName(const std::string& Dir, int Index) {
  char Name[32];
  std::snprintf(Name, sizeof Name, "compose-%03d.bmp", Index);
  return (std::filesystem::path(Dir) / Name).string();
}

// std::stoi stops at the first character it cannot use, so Used is compared with the whole length:
// "12x" uses 2 of 3 characters and is refused. Empty text passes that comparison with 0 == 0 and
// is caught by Number, which is still -1.
int ParseFrameNumber(const std::string& Text) {
  size_t Used = 0;
  int Number = -1;
  try {
    Number = std::stoi(Text, &Used);
  } catch (const std::exception&) {
    Used = 0;
  }
  if (Used != Text.size() || Number < 0) throw EUsageError{"N must be a frame number or 'all', not '" + Text + "'"};
  return Number;
}

// Index counts from 0, so a picture of 3 frames takes 0 to 2. The upper bound is checked here
// because it is known only once the file is loaded.
int ComposeOne(TGIFImage& Image, const std::string& File, int Index, const std::string& Out) {
  if (Index >= Image.Count()) {
    ReportFailure(File, "no frame " + std::to_string(Index) + " (the picture has " + std::to_string(Image.Count()) +
                            (Image.Count() == 1 ? " frame)" : " frames)"));
    return ExitFailure;
  }
  TColor Transparent = NoColor;
  SaveAs24BitBmp(*ComposeFrame(Image, Index, Transparent), Out);
  return ExitSuccess;
}

// The frames one after another through the kept screen, which gives the same
// screens as composing each afresh at a fraction of the cost.
int ComposeAll(TGIFImage& Image, const std::string& Dir) {
  std::error_code Failure;
  // A folder that already exists is no error here, and missing parents are created too.
  std::filesystem::create_directories(Dir, Failure);
  if (Failure) {
    ReportFailure(Dir, Failure.message());
    return ExitFailure;
  }
  // One composer serves the whole loop, since it carries the screen from frame to frame. If a
  // frame fails, the exception leaves the loop and the files already written stay.
  TFrameComposer Composer;
  for (int Index = 0; Index < Image.Count(); ++Index) {
    TColor Transparent = NoColor;
    SaveAs24BitBmp(Composer.Compose(Image, Index, 0, Transparent), ComposedFileName(Dir, Index));
  }
  return ExitSuccess;
}

int RunCompose(const std::string& File, const std::string& Which, const std::string& Out) {
  const bool All = Which == "all";
  // Parsed before the file is read and outside the try blocks: EUsageError does not derive from
  // std::exception and has to reach main, which prints the usage.
  const int Index = All ? 0 : ParseFrameNumber(Which);
  TGIFImage Image;
  try {
    LoadGif(Image, File);
  } catch (const std::exception& Error) {
    ReportFailure(InputName(File), Error.what());
    return ExitFailure;
  }
  if (Image.Count() == 0 || Image.Empty() || Image.ScreenWidth() == 0 || Image.ScreenHeight() == 0) {
    ReportFailure(InputName(File), "nothing to compose: the picture has no frames or an empty logical screen");
    return ExitFailure;
  }
  try {
    return All ? ComposeAll(Image, Out) : ComposeOne(Image, InputName(File), Index, Out);
  } catch (const std::exception& Error) {
    ReportFailure(InputName(File), Error.what());
    return ExitFailure;
  }
}

}  // namespace

// The options are bound to these strings by reference and filled when the command line is parsed,
// after this function has returned. Run's captures share ownership of the strings, so the returned
// command must be kept until parsing and the run are over.
TToolCommand AddComposeCommand(CLI::App& Tool) {
  auto File = std::make_shared<std::string>();
  auto Which = std::make_shared<std::string>();
  auto Out = std::make_shared<std::string>();
  CLI::App* App = Tool.add_subcommand("compose", "Write the logical screen after frame N as the animator composes it.");
  App->add_option("FILE", *File, "the GIF file, or - for standard input")->required();
  App->add_option("N", *Which, "a frame number, or all for every frame")->required();
  App->add_option("OUT", *Out, "the 24-bit BMP to write; a folder for all")->required();
  return {App, "FILE N|all OUT.bmp|DIR", [File, Which, Out] { return RunCompose(*File, *Which, *Out); }};
}
