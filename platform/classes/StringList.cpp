/*
 * Keeps an ordered list of strings in a vector and converts it to and from a single text. Access
 * by index goes through CheckIndex first, so a bad index raises EListError before anything
 * changes. Searching and copying work on the whole vector.
 */
#include "platform/classes/StringList.h"

#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"

void TStringList::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit) throw EListError(FormatText(PlatformText::SListIndexError, Index));
}

const std::string& TStringList::Strings(int Index) const {
  CheckIndex(Index, Count());
  return FStrings[static_cast<size_t>(Index)];
}

void TStringList::SetString(int Index, const std::string& Value) {
  CheckIndex(Index, Count());
  FStrings[static_cast<size_t>(Index)] = Value;
}

int TStringList::Add(const std::string& S) {
  FStrings.push_back(S);
  return Count() - 1;
}

void TStringList::Insert(int Index, const std::string& S) {
  // One more than Count, so that an Index equal to Count is valid and appends.
  CheckIndex(Index, Count() + 1);
  FStrings.insert(FStrings.begin() + Index, S);
}

void TStringList::Delete(int Index) {
  CheckIndex(Index, Count());
  FStrings.erase(FStrings.begin() + Index);
}

int TStringList::IndexOf(const std::string& S) const {
  for (size_t i = 0; i < FStrings.size(); ++i)
    if (FStrings[i] == S) return static_cast<int>(i);
  return -1;
}

std::string TStringList::Text() const {
  std::string result;
  for (const std::string& s : FStrings) {
    result += s;
    result += "\r\n";
  }
  return result;
}

void TStringList::SetText(const std::string& Value) {
  FStrings.clear();
  size_t start = 0;
  while (start < Value.size()) {
    // "a\r\n\nb" gives "a", "" and "b". A line end at the very end adds no empty string, so the
    // result of Text splits back into the same list, provided no string holds a CR or LF itself.
    size_t end = Value.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      FStrings.push_back(Value.substr(start));
      break;
    }
    FStrings.push_back(Value.substr(start, end - start));
    start = end + 1;
    if (Value[end] == '\r' && start < Value.size() && Value[start] == '\n') ++start;
  }
}

void TStringList::AddStrings(const TStringList& Other) {
  FStrings.insert(FStrings.end(), Other.FStrings.begin(), Other.FStrings.end());
}

void TStringList::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TStringList*>(Source)) {
    if (other != this) FStrings = other->FStrings;
    return;
  }
  TPersistent::Assign(Source);
}
