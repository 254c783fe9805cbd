#include "gif/GIFImg.h"
#include "platform/classes/ClipboardFormats.h"
#include "platform/classes/PictureFormats.h"
#include "platform/kernel/StringTable.h"
#include "platform/user/WindowSystem.h"

namespace {
uint32_t GIFFormatNumber = 0;
}

uint32_t GIFClipboardFormat() {
  RegisterGIFImageUnit();
  return GIFFormatNumber;
}

// Classes first, then the file format, then the clipboard format: the name
// is registered with the window system and its number with the framework.
void RegisterGIFImageUnit() {
  static bool Registered = false;
  if (Registered) return;
  Registered = true;
  RegisterClass("TGIFFrame", [] { return new TGIFFrame(nullptr); });
  RegisterClass("TGIFImage", [] { return new TGIFImage; });
  RegisterFileFormat("gif", LoadStr(StringId::GifDescription), GraphicFactory<TGIFImage>());
  GIFFormatNumber = RegisterClipboardFormatName("GIF Image");
  RegisterClipboardFormat(GIFFormatNumber, GraphicFactory<TGIFImage>());
}
