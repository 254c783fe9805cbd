/*
 * Maps clipboard format numbers to graphic factories in a vector, searched linearly so that
 * registration order is kept. Registration and look-ups first make sure the standard formats are
 * registered.
 */
#include "platform/classes/ClipboardFormats.h"

#include <utility>

#include "platform/classes/PictureFormats.h"

namespace {

std::vector<std::pair<uint32_t, TGraphicFactory>>& Formats() {
  static std::vector<std::pair<uint32_t, TGraphicFactory>> formats;
  return formats;
}

}  // namespace

void RegisterClipboardFormat(uint32_t Format, TGraphicFactory Factory) {
  RegisterStandardFormats();
  for (auto& entry : Formats()) {
    if (entry.first == Format) {
      // Replacing in place keeps the format's position in the paste order.
      entry.second = std::move(Factory);
      return;
    }
  }
  Formats().emplace_back(Format, std::move(Factory));
}

// The result points into the vector, so use it before another registration, which may move the
// entries.
const TGraphicFactory* FindClipboardFormat(uint32_t Format) {
  RegisterStandardFormats();
  for (const auto& entry : Formats())
    if (entry.first == Format) return &entry.second;
  return nullptr;
}

bool SupportsClipboardFormat(uint32_t Format) { return FindClipboardFormat(Format) != nullptr; }

std::vector<uint32_t> ClipboardFormats() {
  RegisterStandardFormats();
  std::vector<uint32_t> numbers;
  for (const auto& entry : Formats()) numbers.push_back(entry.first);
  return numbers;
}
