/*
 * Creates font objects and gives them faces and glyphs from one replaceable glyph source. Creating
 * a font only stores its description; the face is opened on first use through Face, which Metrics
 * and Glyph both call. Replacing the source raises a generation number, and a font that sees a
 * different number reopens its face and drops its cached glyphs.
 */
#include <cstring>

#include "platform/gdi/BoxGlyphSource.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Text.h"

namespace {

struct TGlyphSourceSlot {
  std::shared_ptr<TGlyphSource> Source = std::make_shared<TBoxGlyphSource>();
  uint64_t Generation = 1;
};

// Built on first call, so it is ready even for code that runs during static initialisation.
TGlyphSourceSlot& Slot() {
  static TGlyphSourceSlot Current;
  return Current;
}

}  // namespace

void SetGlyphSource(std::shared_ptr<TGlyphSource> Source) {
  // Null brings back the box glyphs, so there is a source to open faces from at all times.
  Slot().Source = Source ? std::move(Source) : std::make_shared<TBoxGlyphSource>();
  ++Slot().Generation;
}

std::shared_ptr<TGlyphSource> GetGlyphSource() { return Slot().Source; }

void TFontObject::Open() {
  FGlyphs.clear();
  FSourceGeneration = Slot().Generation;
  FFace = Slot().Source->OpenFace(FLog.lfFaceName, FLog.lfHeight, FLog.lfWeight >= 600, FLog.lfItalic != 0);
  // A source may have no such face; the box face then stands in, without italics, so that Face can
  // dereference FFace.
  if (!FFace) FFace = TBoxGlyphSource().OpenFace(FLog.lfFaceName, FLog.lfHeight, FLog.lfWeight >= 600, false);
  FMetrics = FFace->Metrics();
}

TGlyphFace& TFontObject::Face() {
  if (!FFace || FSourceGeneration != Slot().Generation) Open();
  return *FFace;
}

const TFaceMetrics& TFontObject::Metrics() {
  Face();
  return FMetrics;
}

const TGlyphBitmap& TFontObject::Glyph(char32_t Code) {
  // Face must run before the lookup, since reopening clears FGlyphs. The returned reference
  // survives later insertions but not a reopening.
  TGlyphFace& Current = Face();
  auto Found = FGlyphs.find(Code);
  if (Found != FGlyphs.end()) return Found->second;
  TGlyphBitmap Glyph = Current.RenderGlyph(Code);
  // A glyph whose coverage does not match its size would be read past its end.
  if (Glyph.Width < 0 || Glyph.Height < 0 ||
      Glyph.Coverage.size() != static_cast<size_t>(Glyph.Width) * static_cast<size_t>(Glyph.Height)) {
    // The glyph becomes empty but is still cached, so it is not rendered again on each call.
    Glyph.Width = 0;
    Glyph.Height = 0;
    Glyph.Coverage.clear();
  }
  return FGlyphs.emplace(Code, std::move(Glyph)).first->second;
}

HFONT CreateFontIndirect(const LOGFONT* Log) {
  if (Log == nullptr) return nullptr;
  auto Font = std::make_shared<TFontObject>();
  Font->FLog = *Log;
  // Ends the name even if the caller filled the whole array; CreateFont relies on this, as strncpy
  // adds no terminator to a long name.
  Font->FLog.lfFaceName[LF_FACESIZE - 1] = 0;
  HFONT Handle = Font.get();
  RegisterObject(std::move(Font));
  return Handle;
}

HFONT CreateFont(int Height, int Width, int Escapement, int Orientation, int Weight, uint32_t Italic,
                 uint32_t Underline, uint32_t StrikeOut, uint32_t CharSet, uint32_t OutPrecision,
                 uint32_t ClipPrecision, uint32_t Quality, uint32_t PitchAndFamily, const char* Face) {
  LOGFONT Log;
  Log.lfHeight = Height;
  Log.lfWidth = Width;
  Log.lfEscapement = Escapement;
  Log.lfOrientation = Orientation;
  Log.lfWeight = Weight;
  // Comparing with 0 before narrowing keeps a flag such as 256 from turning into 0.
  Log.lfItalic = static_cast<uint8_t>(Italic != 0);
  Log.lfUnderline = static_cast<uint8_t>(Underline != 0);
  Log.lfStrikeOut = static_cast<uint8_t>(StrikeOut != 0);
  Log.lfCharSet = static_cast<uint8_t>(CharSet);
  Log.lfOutPrecision = static_cast<uint8_t>(OutPrecision);
  Log.lfClipPrecision = static_cast<uint8_t>(ClipPrecision);
  Log.lfQuality = static_cast<uint8_t>(Quality);
  Log.lfPitchAndFamily = static_cast<uint8_t>(PitchAndFamily);
  if (Face != nullptr) std::strncpy(Log.lfFaceName, Face, LF_FACESIZE - 1);
  return CreateFontIndirect(&Log);
}

HFONT CreateFont(int Height, int Weight, bool Italic, const std::string& Face) {
  return CreateFont(Height, 0, 0, 0, Weight, Italic, 0, 0, 0, 0, 0, 0, 0, Face.c_str());
}
