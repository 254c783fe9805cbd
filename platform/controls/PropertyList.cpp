/*
 * Wraps typed getters and setters in one uniform TPropertyInfo, so code that knows only a
 * property's name can read, set and store it. The setters made here check the kind of a layout
 * value, and where needed its range or identifier, before calling the component's own setter; a
 * refused value raises EPropertyError and leaves the property untouched. Stored compares the
 * current value with the default, or with empty for text and lists.
 */
#include "platform/controls/PropertyList.h"

#include <strings.h>

#include "platform/classes/Exceptions.h"
#include "platform/controls/ColorIdents.h"

void InvalidPropertyValue() { throw EPropertyError("Invalid property value"); }

namespace {

// Hands back the same object it was given, so callers can read the matching member in one
// expression. Kinds are not converted: an integer offered to a boolean property is refused.
const TLayoutValue& Expect(const TLayoutValue& Value, TLayoutValueKind Kind) {
  if (Value.Kind != Kind) InvalidPropertyValue();
  return Value;
}

// Ignores case and takes the first match. No return is needed at the end because
// InvalidPropertyValue does not return.
int IdentValue(const TIdentTable& Idents, const std::string& Name) {
  for (const auto& [ident, value] : Idents)
    if (strcasecmp(ident.c_str(), Name.c_str()) == 0) return value;
  InvalidPropertyValue();
}

// The first entry with the value gives the name; a value outside the table comes out as its
// decimal digits.
std::string IdentName(const TIdentTable& Idents, int Value) {
  for (const auto& [ident, value] : Idents)
    if (value == Value) return ident;
  return std::to_string(Value);
}

}  // namespace

// The pointer leads into FItems, so adding or removing entries can invalidate it.
const TPropertyInfo* TPropertyList::Find(const std::string& Name) const {
  for (const TPropertyInfo& info : FItems)
    if (strcasecmp(info.Name.c_str(), Name.c_str()) == 0) return &info;
  return nullptr;
}

// Names stay unique without regard to case. A replacement keeps the place of the old entry but
// overwrites all its members, Stored and the handlers included. The returned reference holds only
// until the list next changes.
TPropertyInfo& TPropertyList::Add(TPropertyInfo Info) {
  for (TPropertyInfo& existing : FItems)
    if (strcasecmp(existing.Name.c_str(), Info.Name.c_str()) == 0) return existing = std::move(Info);
  FItems.push_back(std::move(Info));
  return FItems.back();
}

// One erase is enough, since Add keeps names unique, and returning at once avoids the iterator
// that erase invalidated. An unknown name changes nothing.
void TPropertyList::Remove(const std::string& Name) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it) {
    if (strcasecmp(it->Name.c_str(), Name.c_str()) == 0) {
      FItems.erase(it);
      return;
    }
  }
}

// Both limits are inclusive and are checked only when setting through the list. With a default of
// 1, a value of 1 is not stored and 2 is.
TPropertyInfo& TPropertyList::AddInteger(const std::string& Name, std::function<int64_t()> Get,
                                         std::function<void(int64_t)> Set, int64_t Default,
                                         int64_t Min, int64_t Max) {
  TPropertyInfo info;
  info.Name = Name;
  info.Get = [Get] { return TLayoutValue::OfInteger(Get()); };
  info.Set = [Set, Min, Max](const TLayoutValue& v) {
    const int64_t n = Expect(v, lvInteger).Integer;
    if (n < Min || n > Max) InvalidPropertyValue();
    Set(n);
  };
  info.Stored = [Get, Default] { return Get() != Default; };
  return Add(std::move(info));
}

TPropertyInfo& TPropertyList::AddBoolean(const std::string& Name, std::function<bool()> Get,
                                         std::function<void(bool)> Set, bool Default) {
  TPropertyInfo info;
  info.Name = Name;
  info.Get = [Get] { return TLayoutValue::OfBoolean(Get()); };
  info.Set = [Set](const TLayoutValue& v) { Set(Expect(v, lvBoolean).Boolean); };
  info.Stored = [Get, Default] { return Get() != Default; };
  return Add(std::move(info));
}

TPropertyInfo& TPropertyList::AddString(const std::string& Name, std::function<std::string()> Get,
                                        std::function<void(const std::string&)> Set) {
  TPropertyInfo info;
  info.Name = Name;
  info.Get = [Get] { return TLayoutValue::OfString(Get()); };
  info.Set = [Set](const TLayoutValue& v) { Set(Expect(v, lvString).Text); };
  // Strings take no default: empty text is not stored.
  info.Stored = [Get] { return !Get().empty(); };
  return Add(std::move(info));
}

TPropertyInfo& TPropertyList::AddEnum(const std::string& Name, const TIdentTable& Idents,
                                      std::function<int()> Get, std::function<void(int)> Set,
                                      int Default) {
  TPropertyInfo info;
  info.Name = Name;
  // The lambdas keep their own copy of the table, so the caller's may be a temporary.
  info.Get = [Get, Idents] { return TLayoutValue::OfIdent(IdentName(Idents, Get())); };
  info.Set = [Set, Idents](const TLayoutValue& v) { Set(IdentValue(Idents, Expect(v, lvIdent).Text)); };
  info.Stored = [Get, Default] { return Get() != Default; };
  return Add(std::move(info));
}

// Table values are bit numbers, not masks, and must be below the width of unsigned. Members with
// values 0 and 2 give 1 | 4 = 5, and reading 5 lists both names in table order. Bits without an
// entry are left out of the list.
TPropertyInfo& TPropertyList::AddSet(const std::string& Name, const TIdentTable& Members,
                                     std::function<unsigned()> Get,
                                     std::function<void(unsigned)> Set, unsigned Default) {
  TPropertyInfo info;
  info.Name = Name;
  info.Get = [Get, Members] {
    std::vector<std::string> names;
    const unsigned mask = Get();
    for (const auto& [ident, bit] : Members)
      if (mask & (1u << bit)) names.push_back(ident);
    return TLayoutValue::OfSet(std::move(names));
  };
  info.Set = [Set, Members](const TLayoutValue& v) {
    unsigned mask = 0;
    // A repeated name sets the same bit again. An unknown one raises before Set is called, so a
    // set is never applied in part.
    for (const std::string& member : Expect(v, lvSet).Items) mask |= 1u << IdentValue(Members, member);
    Set(mask);
  };
  info.Stored = [Get, Default] { return Get() != Default; };
  return Add(std::move(info));
}

// Colours are written by identifier where ColorToIdent knows one and as a number otherwise; both
// forms are accepted when setting.
TPropertyInfo& TPropertyList::AddColor(const std::string& Name, std::function<int32_t()> Get,
                                       std::function<void(int32_t)> Set, int32_t Default) {
  TPropertyInfo info;
  info.Name = Name;
  info.Get = [Get] {
    const int32_t color = Get();
    const std::string ident = ColorToIdent(color);
    return ident.empty() ? TLayoutValue::OfInteger(color) : TLayoutValue::OfIdent(ident);
  };
  info.Set = [Set](const TLayoutValue& v) {
    if (v.Kind == lvIdent) {
      int32_t color = 0;
      if (!IdentToColor(v.Text, color)) InvalidPropertyValue();
      Set(color);
    } else {
      const int64_t n = Expect(v, lvInteger).Integer;
      // Layout integers have 64 bits, so the range is checked before the cast could cut the value.
      if (n < INT32_MIN || n > INT32_MAX) InvalidPropertyValue();
      Set(static_cast<int32_t>(n));
    }
  };
  info.Stored = [Get, Default] { return Get() != Default; };
  return Add(std::move(info));
}

TPropertyInfo& TPropertyList::AddStrings(const std::string& Name,
                                         std::function<std::vector<std::string>()> Get,
                                         std::function<void(const std::vector<std::string>&)> Set) {
  TPropertyInfo info;
  info.Name = Name;
  info.Get = [Get] { return TLayoutValue::OfList(Get()); };
  info.Set = [Set](const TLayoutValue& v) { Set(Expect(v, lvList).Items); };
  info.Stored = [Get] { return !Get().empty(); };
  return Add(std::move(info));
}

// Only SetHandler is filled in. Get, Set and Stored stay empty, and calling an empty std::function
// throws, so users of the list must test them first.
TPropertyInfo& TPropertyList::AddEvent(const std::string& Name,
                                       std::function<void(const TNotifyEvent&)> Set) {
  TPropertyInfo info;
  info.Name = Name;
  info.SetHandler = std::move(Set);
  return Add(std::move(info));
}

// Only Object is set, so the entry gives access to the sub-object but has no value to read, set or
// store.
TPropertyInfo& TPropertyList::AddObject(const std::string& Name, std::function<TPersistent*()> Get) {
  TPropertyInfo info;
  info.Name = Name;
  info.Object = std::move(Get);
  return Add(std::move(info));
}
