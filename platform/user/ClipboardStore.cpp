/*
 * Tracks one clipboard session and the contents the program owns, leaving format names to
 * process-wide functions. Empty and Set work only between Open and Close, and either one takes
 * ownership and marks the session as changed for Close to report.
 */
#include "platform/user/ClipboardStore.h"

#include "platform/classes/ClipboardAccess.h"
#include "platform/user/WindowSystem.h"

uint32_t TClipboardStore::Register(const std::string& Name) { return ClipboardFormatNumber(Name); }

std::string TClipboardStore::NameOf(uint32_t Format) { return ClipboardFormatName(Format); }

std::optional<uint32_t> TClipboardStore::NumberOf(const std::string& Name) { return FindClipboardFormatNumber(Name); }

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
  // Refusing nameless formats matters because contents are handed to the driver by name.
  if (!FOpen || NameOf(Format).empty()) return false;
  // Set without Empty still starts from nothing; later calls add formats or replace the same one.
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
