// plumavex-gif paste OUT.gif: writes the picture the clipboard holds as a
// GIF: "GIF Image", else "image/gif", else the standard bitmap.
#include <exception>
#include <string>

#include "gif/GIFImg.h"
#include "platform/user/WindowSystem.h"
#include "tools/plumavex-gif/Command.h"

int RunPaste(const TArguments& Args) {
  if (Args.empty()) throw EUsageError{"missing OUT.gif"};
  if (Args.size() > 1) throw EUsageError{"too many arguments"};
  const std::string& Output = Args[0];
  try {
    InitWindowSystem();
    const uint32_t PlainGIF = RegisterClipboardFormatName("image/gif");
    TGIFImage Image;
    if (IsClipboardFormatAvailable(GIFClipboardFormat()) || IsClipboardFormatAvailable(PlainGIF)) {
      Image.LoadFromClipboardFormat(GIFClipboardFormat(), {}, nullptr);
    } else if (std::optional<std::vector<uint8_t>> Bitmap = IsClipboardFormatAvailable(StandardBitmapFormat)
                                                                 ? GetClipboardData(StandardBitmapFormat)
                                                                 : std::nullopt) {
      Image.LoadFromClipboardFormat(StandardBitmapFormat, *Bitmap, nullptr);
    } else {
      ReportFailure(Output, "the clipboard holds no picture");
      return ExitFailure;
    }
    Image.SaveToFile(Output);
  } catch (const std::exception& Error) {
    ReportFailure(Output, Error.what());
    return ExitFailure;
  }
  return ExitSuccess;
}
