#include "gif/GIFImg.h"
#include "platform/classes/ClipboardAccess.h"
#include "platform/classes/ClipboardFormats.h"
#include "platform/classes/PictureFormats.h"
#include "platform/kernel/StringTable.h"

namespace {
uint32_t GIFFormatNumber = 0;
}

uint32_t GIFClipboardFormat() {
  RegisterGIFImageUnit();
  return GIFFormatNumber;
}

// Classes first, then the file format, then the clipboard format: the name
// gets its number from the program's format table and the number is
// registered with the framework.
void RegisterGIFImageUnit() {
  static bool Registered = false;
  if (Registered) return;
  Registered = true;
  RegisterClass("TGIFFrame", [] { return new TGIFFrame(nullptr); });
  RegisterClass("TGIFImage", [] { return new TGIFImage; });
  RegisterFileFormat("gif", LoadStr(StringId::GifDescription), GraphicFactory<TGIFImage>());
  GIFFormatNumber = ClipboardFormatNumber("GIF Image");
  RegisterClipboardFormat(GIFFormatNumber, GraphicFactory<TGIFImage>());
}
