/*
 * Keeps two linked tables, name to number and number to name, for clipboard formats, and forwards
 * clipboard requests to whatever access object was last handed over. The tables start with the
 * predefined formats and grow as new names are registered. Requests through a null access report
 * nothing offered, nothing fetched or a refused offer, so callers need no check of their own.
 */
#include "platform/classes/ClipboardAccess.h"

#include <map>

namespace {

// The predefined formats, by the X names other clients understand.
constexpr std::pair<uint32_t, const char*> PredefinedFormats[] = {
    {1, "UTF8_STRING"}, {2, "image/bmp"}, {8, "CF_DIB"}, {9, "CF_PALETTE"}};
// New names get 0xC000, 0xC001 and so on up to 0xFFFF inclusive; after that registration returns
// 0.
constexpr uint32_t FirstNamedFormat = 0xC000;
constexpr uint32_t LastNamedFormat = 0xFFFF;

struct TFormatNames {
  std::map<std::string, uint32_t> Numbers;
  std::map<uint32_t, std::string> Names;
  uint32_t NextNumber = FirstNamedFormat;

  TFormatNames() {
    for (const auto& [Number, Name] : PredefinedFormats) {
      Numbers[Name] = Number;
      Names[Number] = Name;
    }
  }
};

// Built on first call, so registration also works during another file's static initialisation.
TFormatNames& FormatNames() {
  static TFormatNames Names;
  return Names;
}

// Returned by reference so the setter can replace it; the object is not owned or deleted here.
TClipboardAccess*& Access() {
  static TClipboardAccess* Handed = nullptr;
  return Handed;
}

}  // namespace

uint32_t ClipboardFormatNumber(const std::string& Name) {
  TFormatNames& Table = FormatNames();
  if (Name.empty()) return 0;
  auto It = Table.Numbers.find(Name);
  if (It != Table.Numbers.end()) return It->second;
  if (Table.NextNumber > LastNamedFormat) return 0;
  const uint32_t Number = Table.NextNumber++;
  Table.Numbers[Name] = Number;
  Table.Names[Number] = Name;
  return Number;
}

std::string ClipboardFormatName(uint32_t Format) {
  const TFormatNames& Table = FormatNames();
  auto It = Table.Names.find(Format);
  return It == Table.Names.end() ? std::string() : It->second;
}

// Unlike ClipboardFormatNumber, an unknown name is not registered and uses up no number.
std::optional<uint32_t> FindClipboardFormatNumber(const std::string& Name) {
  const TFormatNames& Table = FormatNames();
  auto It = Table.Numbers.find(Name);
  if (It == Table.Numbers.end()) return std::nullopt;
  return It->second;
}

void SetClipboardAccess(TClipboardAccess* Handed) { Access() = Handed; }

bool ClipboardOffers(uint32_t Format) { return Access() != nullptr && Access()->Offers(Format); }

std::optional<std::vector<uint8_t>> FetchClipboard(uint32_t Format) {
  if (Access() == nullptr) return std::nullopt;
  return Access()->Fetch(Format);
}

bool OfferToClipboard(uint32_t Format, std::vector<uint8_t> Data) {
  return Access() != nullptr && Access()->Offer(Format, std::move(Data));
}
std::string ClipboardFetchFailure() { return Access() != nullptr ? Access()->FetchFailure() : std::string(); }
