/*
 * Makes logical palettes, reads and edits their entries, selects them into contexts and matches
 * colours against them. Entries are stored through SetEntries, which also builds a second copy in
 * colour-table layout for the nearest-colour search. A context shares the palette instead of
 * copying it, so an edit reaches every context that has it selected.
 */
#include <algorithm>
#include <utility>

#include "platform/gdi/ColorTables.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Palettes.h"

void TPaletteObject::SetEntries(std::vector<PALETTEENTRY> Entries) {
  FEntries = std::move(Entries);
  // FQuads must match FEntries index for index, because GetNearestPaletteIndex returns a position
  // in FQuads as the palette index.
  FQuads.clear();
  for (const PALETTEENTRY& Entry : FEntries)
    FQuads.push_back(RGBQUAD{Entry.peBlue, Entry.peGreen, Entry.peRed, 0});
}

HPALETTE CreatePalette(const LOGPALETTE* Log) {
  if (Log == nullptr || Log->palNumEntries == 0) return nullptr;
  auto Palette = std::make_shared<TPaletteObject>();
  // Reads palNumEntries entries in all, so the caller's block must really hold that many.
  Palette->SetEntries(std::vector<PALETTEENTRY>(Log->palPalEntry, Log->palPalEntry + Log->palNumEntries));
  HPALETTE Handle = Palette.get();
  RegisterObject(std::move(Palette));
  return Handle;
}

HPALETTE SelectPalette(HDC DC, HPALETTE Palette, bool /*ForceBackground*/) {
  // Foreground and background differ only in who wins the hardware palette;
  // a true-colour display has none, so both select alike.
  TDeviceContext* Context = FindDC(DC);
  auto Found = FindObjectOf<TPaletteObject>(Palette);
  if (Context == nullptr || !Found) return nullptr;
  return std::exchange(Context->FState.Palette, std::move(Found)).get();
}

uint32_t RealizePalette(HDC DC) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return 0xFFFFFFFFu;
  return Context->HasPalette() ? static_cast<uint32_t>(Context->FState.Palette->FEntries.size()) : 0;
}

uint32_t GetPaletteEntries(HPALETTE Palette, uint32_t Start, uint32_t Count, PALETTEENTRY* Entries) {
  auto Found = FindObjectOf<TPaletteObject>(Palette);
  if (!Found) return 0;
  const auto Size = static_cast<uint32_t>(Found->FEntries.size());
  if (Entries == nullptr) return Size;
  // This test must come before the subtraction, which is unsigned and would wrap. With 16 entries,
  // Start 10 and Count 10 copy 6.
  if (Start >= Size) return 0;
  const uint32_t Copied = std::min(Count, Size - Start);
  std::copy_n(Found->FEntries.begin() + Start, Copied, Entries);
  return Copied;
}

uint32_t SetPaletteEntries(HPALETTE Palette, uint32_t Start, uint32_t Count, const PALETTEENTRY* Entries) {
  auto Found = FindObjectOf<TPaletteObject>(Palette);
  if (!Found || Found->FStock || Entries == nullptr) return 0;
  // Edits a copy and stores it whole, so that SetEntries rebuilds FQuads; writing into FEntries
  // directly would leave the search matching old colours.
  std::vector<PALETTEENTRY> Changed = Found->FEntries;
  const auto Size = static_cast<uint32_t>(Changed.size());
  if (Start >= Size) return 0;
  const uint32_t Copied = std::min(Count, Size - Start);
  std::copy_n(Entries, Copied, Changed.begin() + Start);
  Found->SetEntries(std::move(Changed));
  return Copied;
}

uint32_t GetNearestPaletteIndex(HPALETTE Palette, COLORREF Color) {
  auto Found = FindObjectOf<TPaletteObject>(Palette);
  if (!Found || Found->FQuads.empty()) return CLR_INVALID;
  // System colours are resolved before the high byte is masked off, since the mask would remove
  // the top bit that marks them. A PALETTERGB value is matched by its plain red, green and blue.
  return NearestIndexOf(Found->FQuads.data(), static_cast<int>(Found->FQuads.size()),
                        ResolveColor(static_cast<int32_t>(Color)) & 0x00FFFFFFu);
}

COLORREF GetNearestColor(HDC DC, COLORREF Color) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return CLR_INVALID;
  const COLORREF Plain = ResolveDCColor(*Context, Color);
  const TBitmapObject* Target = Context->Target();
  if (Target == nullptr || !Target->IsPalettised()) return Plain;
  return RepresentableColor(*Target, Plain);
}
