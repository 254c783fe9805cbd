/*
 * Keeps one process-wide list that maps a file extension to the factory of the graphic class that
 * reads it. Registration and look-up both reduce the extension to the same form and first make
 * sure the built-in formats are present, so the list fills itself on first use. A look-up scans
 * the entries in registration order.
 */
#include "platform/classes/PictureFormats.h"

#include <algorithm>
#include <cctype>

#include "platform/classes/Bitmap.h"
#include "platform/classes/ClipboardFormats.h"
#include "platform/classes/Icon.h"
#include "platform/classes/Metafile.h"
#include "platform/kernel/AsciiCase.h"

namespace {

// Built on the first call, so a registration made during another unit's static initialisation
// finds a constructed vector.
std::vector<TFileFormat>& Formats() {
  static std::vector<TFileFormat> formats;
  return formats;
}

std::string NormalExtension(const std::string& Extension) {
  return AsciiLowerCase(!Extension.empty() && Extension.front() == '.' ? Extension.substr(1) : Extension);
}

void AddFormat(const std::string& Extension, const std::string& Description, TGraphicFactory Factory) {
  const std::string ext = NormalExtension(Extension);
  // Replacing in place keeps the entry's position, and with it the order of the dialog filter.
  for (TFileFormat& format : Formats()) {
    if (format.Extension == ext) {
      format = TFileFormat{ext, Description, std::move(Factory)};
      return;
    }
  }
  Formats().push_back(TFileFormat{ext, Description, std::move(Factory)});
}

}  // namespace

void RegisterStandardFormats() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  AddFormat("bmp", "Bitmaps", GraphicFactory<TBitmap>());
  AddFormat("ico", "Icons", GraphicFactory<TIcon>());
  RegisterClipboardFormat(StandardBitmapFormat, GraphicFactory<TBitmap>());
  RegisterClass("TBitmap", [] { return new TBitmap(); });
  RegisterClass("TIcon", [] { return new TIcon(); });
  RegisterClass("TMetafile", [] { return new TMetafile(); });
}

void RegisterFileFormat(const std::string& Extension, const std::string& Description, TGraphicFactory Factory) {
  // The standard ones first, so they never override a later registration.
  RegisterStandardFormats();
  AddFormat(Extension, Description, std::move(Factory));
}

const TFileFormat* FindFileFormat(const std::string& Extension) {
  RegisterStandardFormats();
  const std::string ext = NormalExtension(Extension);
  // The result points into the list: registering a further extension can move the entries, so it
  // is not for keeping.
  for (const TFileFormat& format : Formats())
    if (format.Extension == ext) return &format;
  return nullptr;
}

std::vector<TFileFormat> FileFormats() {
  RegisterStandardFormats();
  return Formats();
}

std::string GraphicFilter() {
  std::string filter;
  // The first two entries give "Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico".
  for (const TFileFormat& format : FileFormats()) {
    if (!filter.empty()) filter += '|';
    filter += format.Description + " (*." + format.Extension + ")|*." + format.Extension;
  }
  return filter;
}
