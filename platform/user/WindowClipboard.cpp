// The clipboard session of the window manager over the driver's transport.
#include "platform/user/WindowManager.h"

// Returns false only when no session is open. A changed session hands the driver the complete
// contents, not just what changed, with names in place of numbers; after a lone Empty that list is
// empty.
bool TWindowManager::CloseClipboard() {
  if (!FClipboard.IsOpen()) return false;
  if (!FClipboard.Close()) return true;
  TWindowSystemDriver::TClipboardData Contents;
  for (const auto& [Format, Data] : FClipboard.Contents())
    Contents.emplace_back(FClipboard.NameOf(Format), Data);
  FDriver->TakeClipboard(Contents);
  return true;
}

std::optional<std::vector<uint8_t>> TWindowManager::ClipboardData(uint32_t Format) {
  // Ownership may have ended since the last call, and stale contents would otherwise be returned.
  if (FClipboard.Owned() && FDriver->ClipboardLost()) FClipboard.Lost();
  if (FClipboard.Owned()) {
    auto It = FClipboard.Contents().find(Format);
    // While we own the clipboard, a missing format is final and the driver is not asked.
    if (It == FClipboard.Contents().end()) return std::nullopt;
    return It->second;
  }
  const std::string Name = FClipboard.NameOf(Format);
  if (Name.empty()) return std::nullopt;
  return FDriver->FetchClipboard(Name);
}

std::vector<uint32_t> TWindowManager::ClipboardFormats() {
  if (FClipboard.Owned() && FDriver->ClipboardLost()) FClipboard.Lost();
  std::vector<uint32_t> Formats;
  if (FClipboard.Owned()) {
    for (const auto& [Format, Data] : FClipboard.Contents()) Formats.push_back(Format);
    return Formats;
  }
  // Registering gives each foreign name a number that ClipboardData can turn back into the name.
  for (const std::string& Name : FDriver->ForeignClipboardFormats())
    if (uint32_t Format = FClipboard.Register(Name)) Formats.push_back(Format);
  return Formats;
}

void TWindowManager::ServeClipboardUntilLost() {
  while (FClipboard.Owned() && !FDriver->ClipboardLost()) FDriver->WaitForEvents(-1);
  // Still owned here means the driver reported the loss, so the contents are dropped.
  if (FClipboard.Owned()) FClipboard.Lost();
}
