#pragma once
// The published properties of a component: what a stored layout may set by
// name and what the layout writer stores. Each class adds its own entries
// after its base's (TPublished::DescribeProperties).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/controls/LayoutNode.h"

struct TPropertyInfo {
  std::string Name;
  std::function<TLayoutValue()> Get;              // null for event properties
  std::function<void(const TLayoutValue&)> Set;   // raises EReadError for a value it cannot take
  std::function<bool()> Stored;                   // the writer stores the property when true
  std::function<void(const TNotifyEvent&)> SetHandler;  // event properties: binds a form's handler
  std::function<TPersistent*()> Object;           // a sub-object whose binary data the filer reaches
};

// Identifier names of an enumeration or of the members of a set.
using TIdentTable = std::vector<std::pair<std::string, int>>;

class TPropertyList {
 public:
  const std::vector<TPropertyInfo>& Items() const { return FItems; }
  const TPropertyInfo* Find(const std::string& Name) const;  // case-insensitive
  // Replaces an entry of the same name, so a descendant can change a base default.
  TPropertyInfo& Add(TPropertyInfo Info);
  // Takes away an entry a descendant does not publish.
  void Remove(const std::string& Name);

  TPropertyInfo& AddInteger(const std::string& Name, std::function<int64_t()> Get,
                            std::function<void(int64_t)> Set, int64_t Default, int64_t Min,
                            int64_t Max);
  TPropertyInfo& AddBoolean(const std::string& Name, std::function<bool()> Get,
                            std::function<void(bool)> Set, bool Default);
  TPropertyInfo& AddString(const std::string& Name, std::function<std::string()> Get,
                           std::function<void(const std::string&)> Set);
  TPropertyInfo& AddEnum(const std::string& Name, const TIdentTable& Idents, std::function<int()> Get,
                         std::function<void(int)> Set, int Default);
  // A set stored as a bit mask: member I of the table is bit 1 << I's value.
  TPropertyInfo& AddSet(const std::string& Name, const TIdentTable& Members,
                        std::function<unsigned()> Get, std::function<void(unsigned)> Set,
                        unsigned Default);
  // A colour: an identifier (clSilver, clBtnFace) or a number.
  TPropertyInfo& AddColor(const std::string& Name, std::function<int32_t()> Get,
                          std::function<void(int32_t)> Set, int32_t Default);
  TPropertyInfo& AddStrings(const std::string& Name, std::function<std::vector<std::string>()> Get,
                            std::function<void(const std::vector<std::string>&)> Set);
  TPropertyInfo& AddEvent(const std::string& Name, std::function<void(const TNotifyEvent&)> Set);
  TPropertyInfo& AddObject(const std::string& Name, std::function<TPersistent*()> Get);

 private:
  std::vector<TPropertyInfo> FItems;
};

#include "platform/classes/Exceptions.h"

// A stored value a property cannot take; the layout reader adds which
// component and property it was.
class EPropertyError : public EReadError { using EReadError::EReadError; };

// Raises EPropertyError "Invalid property value".
[[noreturn]] void InvalidPropertyValue();
