// Fuzzes the profile-file parser and editor: any bytes as file text, and
// names and values taken from the input. Writing a key must make it read
// back exactly as written, must be idempotent and must leave every other
// key's value alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/kernel/ProfileText.h"
#include "platform/kernel/AsciiCase.h"

namespace {

std::string_view Take(std::string_view& Input, size_t Count) {
  const std::string_view part = Input.substr(0, Count);
  Input.remove_prefix(part.size());
  return part;
}

std::string_view Trim(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}

bool SameName(std::string_view A, std::string_view B) {
  A = Trim(A);
  B = Trim(B);
  return SameIgnoringAsciiCase(A, B);
}

void Check(bool Condition) {
  if (!Condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view input(reinterpret_cast<const char*>(Data), Size);
  if (input.size() < 5) return 0;
  const auto lengths = Take(input, 5);
  const std::string_view section = Take(input, static_cast<uint8_t>(lengths[0]) % 12);
  const std::string_view key = Take(input, static_cast<uint8_t>(lengths[1]) % 12);
  const std::string_view value = Take(input, static_cast<uint8_t>(lengths[2]) % 40);
  const std::string_view otherSection = Take(input, static_cast<uint8_t>(lengths[3]) % 12);
  const std::string_view otherKey = Take(input, static_cast<uint8_t>(lengths[4]) % 12);
  const std::string_view text = input;

  const auto before = FindProfileValue(text, section, key);
  (void)before;
  if (!IsStorableProfileSection(section) || !IsStorableProfileKey(key) || !IsStorableProfileValue(value)) return 0;

  const std::string updated = SetProfileValue(text, section, key, value);
  Check(FindProfileValue(updated, section, key) == value);
  Check(SetProfileValue(updated, section, key, value) == updated);
  if (!SameName(otherSection, section) || !SameName(otherKey, key))
    Check(FindProfileValue(updated, otherSection, otherKey) == FindProfileValue(text, otherSection, otherKey));
  return 0;
}
