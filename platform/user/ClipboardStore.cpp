#include "platform/user/ClipboardStore.h"

#include "platform/user/WindowSystem.h"

namespace {

struct TFormatNames {
  std::map<std::string, uint32_t> Numbers;
  std::map<uint32_t, std::string> Names;
  uint32_t NextNumber = 0xC000;

  TFormatNames() {
    // The X names of the predefined formats, so other clients understand them.
    const std::pair<uint32_t, const char*> Predefined[] = {
        {CF_TEXT, "UTF8_STRING"}, {CF_BITMAP, "image/bmp"}, {CF_DIB, "CF_DIB"}, {CF_PALETTE, "CF_PALETTE"}};
    for (const auto& [Number, Name] : Predefined) {
      Numbers[Name] = Number;
      Names[Number] = Name;
    }
  }
};

TFormatNames& FormatNames() {
  static TFormatNames Names;
  return Names;
}

}  // namespace

uint32_t TClipboardStore::Register(const std::string& Name) {
  TFormatNames& Table = FormatNames();
  if (Name.empty()) return 0;
  auto It = Table.Numbers.find(Name);
  if (It != Table.Numbers.end()) return It->second;
  if (Table.NextNumber > 0xFFFF) return 0;
  const uint32_t Number = Table.NextNumber++;
  Table.Numbers[Name] = Number;
  Table.Names[Number] = Name;
  return Number;
}

std::string TClipboardStore::NameOf(uint32_t Format) {
  const TFormatNames& Table = FormatNames();
  auto It = Table.Names.find(Format);
  return It == Table.Names.end() ? std::string() : It->second;
}

std::optional<uint32_t> TClipboardStore::NumberOf(const std::string& Name) {
  const TFormatNames& Table = FormatNames();
  auto It = Table.Numbers.find(Name);
  if (It == Table.Numbers.end()) return std::nullopt;
  return It->second;
}

bool TClipboardStore::Open() {
  if (FOpen) return false;
  FOpen = true;
  FChanged = false;
  return true;
}

bool TClipboardStore::Close() {
  if (!FOpen) return false;
  FOpen = false;
  const bool Changed = FChanged;
  FChanged = false;
  return Changed;
}

bool TClipboardStore::Empty() {
  if (!FOpen) return false;
  FContents.clear();
  FOwned = true;
  FChanged = true;
  return true;
}

bool TClipboardStore::Set(uint32_t Format, std::vector<uint8_t> Data) {
  if (!FOpen || NameOf(Format).empty()) return false;
  if (!FOwned) {
    FContents.clear();
    FOwned = true;
  }
  FContents[Format] = std::move(Data);
  FChanged = true;
  return true;
}

void TClipboardStore::Reset() {
  FOpen = false;
  FChanged = false;
  FOwned = false;
  FContents.clear();
}
