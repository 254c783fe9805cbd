// plumavex-gif paste OUT.gif: writes the picture the clipboard holds as a
// GIF: "GIF Image", else "image/gif", else the standard bitmap.
#include <CLI/CLI.hpp>

#include <exception>
#include <string>

#include "gif/GIFImg.h"
#include "platform/user/WindowSystem.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/Display.h"
#include "tools/plumavex-gif/GifFiles.h"

namespace {

int RunPaste(const std::string& Output) {
  try {
    if (!ConnectToDisplay()) {
      ReportFailure(OutputName(Output), "no X display to read the clipboard from");
      return ExitFailure;
    }
    const uint32_t PlainGIF = RegisterClipboardFormatName("image/gif");
    TGIFImage Image;
    if (IsClipboardFormatAvailable(GIFClipboardFormat()) || IsClipboardFormatAvailable(PlainGIF)) {
      Image.LoadFromClipboardFormat(GIFClipboardFormat(), {}, nullptr);
    } else if (std::optional<std::vector<uint8_t>> Bitmap = IsClipboardFormatAvailable(StandardBitmapFormat)
                                                                 ? GetClipboardData(StandardBitmapFormat)
                                                                 : std::nullopt) {
      Image.LoadFromClipboardFormat(StandardBitmapFormat, *Bitmap, nullptr);
    } else {
      ReportFailure(OutputName(Output), "the clipboard holds no picture");
      return ExitFailure;
    }
    SaveGif(Image, Output);
  } catch (const std::exception& Error) {
    ReportFailure(OutputName(Output), Error.what());
    return ExitFailure;
  }
  return ExitSuccess;
}

}  // namespace

TToolCommand AddPasteCommand(CLI::App& Tool) {
  auto Output = std::make_shared<std::string>();
  CLI::App* App = Tool.add_subcommand("paste", "Write the picture the clipboard holds as a GIF.");
  App->add_option("OUT", *Output, "the GIF file to write, or - for standard output")->required();
  return {App, "OUT.gif", [Output] { return RunPaste(*Output); }};
}
