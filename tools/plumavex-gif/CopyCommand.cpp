// plumavex-gif copy FILE: puts the GIF on the clipboard and serves it until
// another client takes the selection.
#include <CLI/CLI.hpp>

#include <exception>
#include <string>

#include "gif/GIFImg.h"
#include "platform/user/WindowSystem.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/Display.h"

namespace {

int RunCopy(const std::string& File) {
  try {
    TGIFImage Image;
    Image.LoadFromFile(File);
    if (!ConnectToDisplay()) {
      ReportFailure(File, "no X display to serve the clipboard on");
      return ExitFailure;
    }
    if (!OpenClipboard(nullptr)) {
      ReportFailure(File, "the clipboard cannot be opened");
      return ExitFailure;
    }
    EmptyClipboard();
    uint32_t Format = 0;
    std::vector<uint8_t> Data;
    HPALETTE Palette = nullptr;
    try {
      Image.SaveToClipboardFormat(Format, Data, Palette);
      if (Format != 0) SetClipboardData(Format, std::move(Data));
    } catch (...) {
      CloseClipboard();
      throw;
    }
    CloseClipboard();
    ServeClipboardUntilLost();
  } catch (const std::exception& Error) {
    ReportFailure(File, Error.what());
    return ExitFailure;
  }
  return ExitSuccess;
}

}  // namespace

TToolCommand AddCopyCommand(CLI::App& Tool) {
  auto File = std::make_shared<std::string>();
  CLI::App* App = Tool.add_subcommand("copy", "Put a GIF on the clipboard and serve it until another program takes it.");
  App->add_option("FILE", *File, "the GIF file")->required();
  return {App, "FILE", [File] { return RunCopy(*File); }};
}
