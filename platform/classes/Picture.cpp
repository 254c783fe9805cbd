/*
 * Holds one graphic of whichever class and passes its changes on to FOnChange. New graphics come
 * in through Take, which hooks up the notification and reports the change. Loading from a file,
 * the clipboard or a stream fills a fresh graphic first and calls Take last, so a load that throws
 * leaves the old picture in place.
 */
#include "platform/classes/Picture.h"

#include "platform/classes/Bitmap.h"
#include "platform/classes/ClipboardFormats.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Icon.h"
#include "platform/classes/Metafile.h"
#include "platform/classes/PictureFormats.h"
#include "platform/kernel/StringTable.h"

namespace {

// A new, empty graphic of the named class: through the class registry, else
// through the file formats (a unit may register only those).
std::unique_ptr<TGraphic> NewGraphicOfClass(const std::string& Name) {
  RegisterStandardFormats();
  std::unique_ptr<TPersistent> made(CreateRegisteredClass(Name));
  // Released once the cast has succeeded; a registered class that is no graphic stays with made,
  // which frees it on return, and the file formats are tried.
  if (auto* graphic = dynamic_cast<TGraphic*>(made.get())) {
    made.release();
    return std::unique_ptr<TGraphic>(graphic);
  }
  for (const TFileFormat& format : FileFormats()) {
    // Makes an empty graphic of one format after another just to ask its class name.
    std::unique_ptr<TGraphic> candidate = format.Factory();
    if (candidate->ClassName() == Name) return candidate;
  }
  throw EInvalidGraphicOperation(FormatText("Cannot create a picture of class %s", Name.c_str()));
}

std::string ExtensionOf(const std::string& FileName) {
  const size_t slash = FileName.find_last_of('/');
  const size_t dot = FileName.find_last_of('.');
  // A dot before the last slash belongs to a directory: "a.b/pic" gives "", "a.b/pic.ico" gives
  // "ico".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return FileName.substr(dot + 1);
}

}  // namespace

TPicture::TPicture() = default;

TPicture::~TPicture() {
  // Tearing down notifies nobody.
  FOnChange = nullptr;
  FGraphic.reset();
}

void TPicture::Assign(TPersistent* Source) {
  if (Source == nullptr) {
    SetGraphic(nullptr);
    return;
  }
  if (auto* picture = dynamic_cast<TPicture*>(Source)) {
    if (picture != this) SetGraphic(picture->Graphic());
    return;
  }
  if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(graphic);
    return;
  }
  TPersistent::Assign(Source);
}

void TPicture::SetGraphic(TGraphic* Value) {
  // Without this, setting the held graphic again would copy it and destroy the one the caller
  // points to.
  if (Value == FGraphic.get() && Value != nullptr) return;
  if (Value == nullptr) {
    Take(nullptr);
    return;
  }
  // The picture keeps a copy, so Value stays with the caller.
  std::unique_ptr<TGraphic> copy = NewGraphicOfClass(Value->ClassName());
  copy->Assign(Value);
  Take(std::move(copy));
}

template <class T>
T& TPicture::ForceType() {
  // A graphic of another class is discarded: Icon() on a picture holding a bitmap leaves an empty
  // icon. The reference lasts until the graphic is next replaced.
  if (auto* held = dynamic_cast<T*>(FGraphic.get())) return *held;
  auto made = std::make_unique<T>();
  T& result = *made;
  Take(std::move(made));
  return result;
}

TBitmap& TPicture::Bitmap() { return ForceType<TBitmap>(); }

TIcon& TPicture::Icon() { return ForceType<TIcon>(); }

TMetafile& TPicture::Metafile() { return ForceType<TMetafile>(); }

int TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }

int TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::LoadFromFile(const std::string& FileName) {
  const std::string ext = ExtensionOf(FileName);
  const TFileFormat* format = FindFileFormat(ext);
  if (format == nullptr) throw EInvalidGraphic(FormatText("Unknown picture file extension (.%s)", ext.c_str()));
  std::unique_ptr<TGraphic> graphic = format->Factory();
  graphic->LoadFromFile(FileName);
  Take(std::move(graphic));
}

void TPicture::SaveToFile(const std::string& FileName) {
  // An empty picture writes no file and raises nothing.
  if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::LoadFromClipboardFormat(uint32_t Format, const std::vector<uint8_t>& Data, HPALETTE APalette) {
  const TGraphicFactory* factory = FindClipboardFormat(Format);
  if (factory == nullptr) throw EInvalidGraphic("Unsupported clipboard format");
  std::unique_ptr<TGraphic> graphic = (*factory)();
  graphic->LoadFromClipboardFormat(Format, Data, APalette);
  Take(std::move(graphic));
}

void TPicture::SaveToClipboardFormat(uint32_t& Format, std::vector<uint8_t>& Data, HPALETTE& APalette) {
  if (FGraphic) FGraphic->SaveToClipboardFormat(Format, Data, APalette);
}

bool TPicture::SupportsClipboardFormat(uint32_t Format) { return ::SupportsClipboardFormat(Format); }

void TPicture::DefineProperties(TFiler& Filer) {
  // The last argument is false for a missing or empty graphic; WriteData needs a graphic to be
  // held and relies on that.
  Filer.DefineBinaryProperty(
      "Data", [this](TStream& Stream) { ReadData(Stream); }, [this](TStream& Stream) { WriteData(Stream); },
      FGraphic != nullptr && !FGraphic->Empty());
}

void TPicture::AssignTo(TPersistent* Dest) {
  if (auto* graphic = dynamic_cast<TGraphic*>(Dest)) {
    // An empty picture passes null on, which empties a metafile, for one.
    graphic->Assign(FGraphic.get());
    return;
  }
  TPersistent::AssignTo(Dest);
}

void TPicture::Changed() {
  if (FOnChange) FOnChange(this);
}

void TPicture::Take(std::unique_ptr<TGraphic> Value) {
  // The old graphic is destroyed here, before Changed, so handlers see the new one.
  FGraphic = std::move(Value);
  if (FGraphic) FGraphic->SetOnChange([this](TObject*) { Changed(); });
  Changed();
}

void TPicture::ReadData(TStream& Stream) {
  const uint8_t length = Stream.ReadByte();
  std::string name(length, '\0');
  Stream.ReadBuffer(name.data(), length);
  std::unique_ptr<TGraphic> graphic = NewGraphicOfClass(name);
  graphic->ReadData(Stream);
  Take(std::move(graphic));
}

void TPicture::WriteData(TStream& Stream) {
  const std::string name = FGraphic->ClassName();
  // One length byte, then the name, as ReadData expects: "TIcon" is stored as 5 and its five
  // letters.
  Stream.WriteByte(static_cast<uint8_t>(name.size()));
  Stream.WriteBuffer(name.data(), static_cast<int64_t>(name.size()));
  FGraphic->WriteData(Stream);
}
