// The glyph source over FreeType, with faces found through fontconfig. The
// layouts name the old desktop's faces ("MS Sans Serif", "System",
// "Arial"); all of them map to a sans face, bold where asked, and faces with
// "Courier" or "Fixed" in the name to a monospaced one. The sans face is
// Liberation Sans where installed: its Arial metrics are close to the old
// faces, so captions fit the controls the layouts size for them ("Change" in
// a 45-pixel button), where the wider DejaVu Sans overflows.
#include "platform/freetype/FreeTypeGlyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/BoxGlyphSource.h"
#include "platform/kernel/AsciiCase.h"

// fontconfig keeps its configuration for the life of the process and frees
// it only in FcFini, which nothing may call while patterns are alive; the
// leak checker of sanitizer builds is told so here, beside the one user.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace platform::freetype {

namespace {

// The default character height of text that names no size: the dialogs'
// 8-point face on a 96 dpi screen.
constexpr int32_t DefaultCharacterHeight = 11;

struct TLibraryCloser {
  void operator()(FT_Library Library) const noexcept { FT_Done_FreeType(Library); }
};
using TLibrary = std::unique_ptr<FT_LibraryRec_, TLibraryCloser>;

struct TFaceCloser {
  void operator()(FT_Face Face) const noexcept { FT_Done_Face(Face); }
};
using TFaceHandle = std::unique_ptr<FT_FaceRec_, TFaceCloser>;

struct TPatternCloser {
  void operator()(FcPattern* Pattern) const noexcept { FcPatternDestroy(Pattern); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternCloser>;

struct TFontFile {
  std::string Path;
  int Index = 0;
  bool Bold = false;  // the file itself is bold
};

bool Contains(const std::string& Haystack, const char* Needle) {
  return AsciiLowerCase(Haystack).find(Needle) != std::string::npos;
}

std::optional<TFontFile> FindFontFile(const std::string& FaceName, bool Bold, bool Italic) {
  const bool Monospaced = Contains(FaceName, "courier") || Contains(FaceName, "fixed");
  static constexpr const char* MonospacedFamilies[] = {"DejaVu Sans Mono"};
  static constexpr const char* SansFamilies[] = {"Liberation Sans", "DejaVu Sans"};
  TPattern Pattern(FcPatternCreate());
  if (!Pattern) return std::nullopt;
  // In order of preference; fontconfig takes the first it has.
  if (Monospaced) {
    for (const char* Family : MonospacedFamilies)
      FcPatternAddString(Pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(Family));
  } else {
    for (const char* Family : SansFamilies)
      FcPatternAddString(Pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(Family));
  }
  FcPatternAddString(Pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(Pattern.get(), FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(Pattern.get(), FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(Pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, Pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(Pattern.get());
  FcResult Result = FcResultNoMatch;
  TPattern Match(FcFontMatch(nullptr, Pattern.get(), &Result));
  if (!Match) return std::nullopt;
  FcChar8* File = nullptr;
  if (FcPatternGetString(Match.get(), FC_FILE, 0, &File) != FcResultMatch || File == nullptr) return std::nullopt;
  TFontFile Found;
  Found.Path = reinterpret_cast<const char*>(File);
  FcPatternGetInteger(Match.get(), FC_INDEX, 0, &Found.Index);
  int Weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(Match.get(), FC_WEIGHT, 0, &Weight);
  Found.Bold = Weight >= FC_WEIGHT_DEMIBOLD;
  return Found;
}

class TFreeTypeFace final : public TGlyphFace {
 public:
  TFreeTypeFace(std::shared_ptr<FT_LibraryRec_> Library, TFaceHandle Face, int32_t Height, bool Embolden)
      : FLibrary(std::move(Library)), FFace(std::move(Face)), FEmbolden(Embolden) {
    Size(Height);
  }

  TFaceMetrics Metrics() const override { return FMetrics; }

  TGlyphBitmap RenderGlyph(char32_t Code) override {
    TGlyphBitmap Glyph;
    FT_Face Face = FFace.get();
    if (FT_Load_Char(Face, Code, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return Glyph;
    if (FEmbolden) FT_GlyphSlot_Embolden(Face->glyph);
    if (FT_Render_Glyph(Face->glyph, FT_RENDER_MODE_NORMAL) != 0) return Glyph;
    const FT_Bitmap& Bitmap = Face->glyph->bitmap;
    Glyph.Width = static_cast<int32_t>(Bitmap.width);
    Glyph.Height = static_cast<int32_t>(Bitmap.rows);
    Glyph.Left = Face->glyph->bitmap_left;
    Glyph.Top = Face->glyph->bitmap_top;
    Glyph.Advance = static_cast<int32_t>((Face->glyph->advance.x + 32) >> 6);
    Glyph.Coverage.resize(static_cast<size_t>(Glyph.Width) * Glyph.Height);
    for (int32_t Y = 0; Y < Glyph.Height; ++Y) {
      const unsigned char* Row = Bitmap.buffer + static_cast<ptrdiff_t>(Y) * Bitmap.pitch;
      std::copy(Row, Row + Glyph.Width, Glyph.Coverage.begin() + static_cast<ptrdiff_t>(Y) * Glyph.Width);
    }
    return Glyph;
  }

 private:
  // Cell heights follow the face's own ascent and descent (the Windows
  // metrics of its OS/2 table when it has them), as the old desktop did.
  void Size(int32_t Height) {
    FT_Face Face = FFace.get();
    const auto* OS2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
    const double Units = Face->units_per_EM;
    const double AscentUnits = OS2 != nullptr && OS2->usWinAscent != 0 ? OS2->usWinAscent : Face->ascender;
    const double DescentUnits = OS2 != nullptr && OS2->usWinDescent != 0 ? OS2->usWinDescent : -Face->descender;
    double Em = 0;
    if (Height < 0) {
      Em = -Height;
    } else if (Height > 0) {
      Em = Height * Units / (AscentUnits + DescentUnits);
    } else {
      Em = DefaultCharacterHeight;
    }
    const auto Pixels = static_cast<FT_UInt>(std::max(1L, std::lround(Em)));
    FT_Set_Pixel_Sizes(Face, 0, Pixels);
    const double Scale = Pixels / Units;
    FMetrics.Ascent = static_cast<int32_t>(std::lround(AscentUnits * Scale));
    FMetrics.Descent = static_cast<int32_t>(std::lround(DescentUnits * Scale));
    if (Height > 0) FMetrics.Descent = Height - FMetrics.Ascent;
    FMetrics.InternalLeading = std::max<int32_t>(FMetrics.Ascent + FMetrics.Descent - static_cast<int32_t>(Pixels), 0);
    FMetrics.ExternalLeading = 0;
    const double Average = OS2 != nullptr && OS2->xAvgCharWidth > 0 ? OS2->xAvgCharWidth : Face->max_advance_width / 2.0;
    FMetrics.AverageWidth = std::max<int32_t>(static_cast<int32_t>(std::lround(Average * Scale)), 1);
    FMetrics.MaxWidth = std::max<int32_t>(static_cast<int32_t>(std::lround(Face->max_advance_width * Scale)), 1);
  }

  std::shared_ptr<FT_LibraryRec_> FLibrary;  // outlives every face made from it
  TFaceHandle FFace;
  bool FEmbolden;
  TFaceMetrics FMetrics;
};

class TFreeTypeGlyphSource final : public TGlyphSource {
 public:
  explicit TFreeTypeGlyphSource(std::shared_ptr<FT_LibraryRec_> Library) : FLibrary(std::move(Library)) {}

  std::unique_ptr<TGlyphFace> OpenFace(const std::string& FaceName, int32_t Height, bool Bold, bool Italic) override {
    const std::string Key = FaceName + (Bold ? "|b" : "|") + (Italic ? "i" : "");
    auto It = FFiles.find(Key);
    if (It == FFiles.end()) It = FFiles.emplace(Key, FindFontFile(FaceName, Bold, Italic)).first;
    std::optional<TFontFile> File = It->second;
    if (!File) File = Fallback();
    FT_Face Face = nullptr;
    if (File && FT_New_Face(FLibrary.get(), File->Path.c_str(), File->Index, &Face) == 0) {
      TFaceHandle Handle(Face);
      return std::make_unique<TFreeTypeFace>(FLibrary, std::move(Handle), Height, Bold && !File->Bold);
    }
    // The font file vanished since it was found: boxes keep the text laid out.
    return TBoxGlyphSource().OpenFace(FaceName, Height, Bold, Italic);
  }

  std::optional<TFontFile> Fallback() { return FindFontFile("sans-serif", false, false); }

 private:
  std::shared_ptr<FT_LibraryRec_> FLibrary;
  std::map<std::string, std::optional<TFontFile>> FFiles;
};

}  // namespace

std::shared_ptr<TGlyphSource> CreateFreeTypeGlyphSource() {
  if (!FcInit()) return nullptr;
  // Fontconfig keeps its parsed configuration until told to let it go.
  static const bool ReleaseAtExit = std::atexit([] { FcFini(); }) == 0;
  (void)ReleaseAtExit;
  FT_Library Raw = nullptr;
  if (FT_Init_FreeType(&Raw) != 0) return nullptr;
  std::shared_ptr<FT_LibraryRec_> Library(Raw, TLibraryCloser());
  auto Source = std::make_shared<TFreeTypeGlyphSource>(Library);
  if (!Source->Fallback()) return nullptr;
  return Source;
}

}  // namespace platform::freetype
