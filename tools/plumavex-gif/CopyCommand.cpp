// plumavex-gif copy FILE: puts the GIF on the clipboard and serves it until
// another client takes the selection.
#include <exception>
#include <string>

#include "gif/GIFImg.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/headless/HeadlessBackend.h"
#include "tools/plumavex-gif/Command.h"

int RunCopy(const TArguments& Args) {
  if (Args.empty()) throw EUsageError{"missing FILE"};
  if (Args.size() > 1) throw EUsageError{"too many arguments"};
  const std::string& File = Args[0];
  try {
    TGIFImage Image;
    Image.LoadFromFile(File);
    InitWindowSystem();
    // The in-memory clipboard has nobody to serve.
    if (dynamic_cast<platform::headless::THeadlessBackend*>(&CurrentWindowSystemDriver()) != nullptr) {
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
