// plumavex-gif paste OUT.gif: writes the picture the clipboard holds as a
// GIF: "GIF Image", else "image/gif", else "image/png", else the standard
// bitmap; says why when there is none to write.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <exception>
#include <string>

#include "gif/GIFImg.h"
#include "platform/user/WindowSystem.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/Display.h"
#include "tools/plumavex-gif/GifFiles.h"

namespace {

// Called after ConnectToDisplay has failed, to tell the two causes apart: DISPLAY unset or empty,
// or a named display that would not open.
std::string NoDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display == nullptr || *display == '\0' ? "no X display to paste from (DISPLAY is not set)"
                                                 : std::string("the X display ") + display + " cannot be opened";
}

bool Offers(const std::vector<uint32_t>& Formats, uint32_t Format) {
  return std::find(Formats.begin(), Formats.end(), Format) != Formats.end();
}

// Joins the format names for the failure message, with the separator before every name but the
// first: "GIF Image, image/png".
std::string Names(const std::vector<uint32_t>& Formats) {
  std::string names;
  for (uint32_t Format : Formats) names += (names.empty() ? "" : ", ") + GetClipboardFormatName(Format);
  return names;
}

// Each way of failing is reported against the output's name and gives ExitFailure. SaveGif comes
// last, so it is not reached unless an image was loaded.
int RunPaste(const std::string& Output) {
  try {
    if (!ConnectToDisplay()) {
      ReportFailure(OutputName(Output), NoDisplay());
      return ExitFailure;
    }
    const std::vector<uint32_t> Offered = GetClipboardFormats();
    if (Offered.empty()) {
      // An empty list can mean an empty clipboard or a failed query; an empty ClipboardFailure
      // text marks the first case.
      const std::string Why = ClipboardFailure();
      ReportFailure(OutputName(Output), Why.empty() ? "the clipboard is empty" : Why);
      return ExitFailure;
    }
    TGIFImage Image;
    if (Offers(Offered, GIFClipboardFormat()) || Offers(Offered, RegisterClipboardFormatName("image/gif")) ||
        Offers(Offered, RegisterClipboardFormatName("image/png"))) {
      // One call serves all three formats; it passes no bytes, unlike the bitmap branch, which
      // fetches its data first.
      Image.LoadFromClipboardFormat(GIFClipboardFormat(), {}, nullptr);
    } else if (Offers(Offered, StandardBitmapFormat)) {
      const std::optional<std::vector<uint8_t>> Bitmap = GetClipboardData(StandardBitmapFormat);
      // Thrown so that the handler below reports it like a failed load or save.
      if (!Bitmap) throw std::runtime_error(ClipboardFailure());
      Image.LoadFromClipboardFormat(StandardBitmapFormat, *Bitmap, nullptr);
    } else {
      ReportFailure(OutputName(Output), "the clipboard holds no picture (it holds " + Names(Offered) + ")");
      return ExitFailure;
    }
    if (Image.Count() == 0) {
      ReportFailure(OutputName(Output), "the clipboard's picture has no image in it");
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
  // The parser fills this string after this function has returned, so it lives on the heap, and
  // the Run closure's copy of the pointer keeps it alive.
  auto Output = std::make_shared<std::string>();
  CLI::App* App = Tool.add_subcommand("paste", "Write the picture the clipboard holds as a GIF.");
  App->add_option("OUT", *Output, "the GIF file to write, or - for standard output")->required();
  return {App, "OUT.gif", [Output] { return RunPaste(*Output); }};
}
