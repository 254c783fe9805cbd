#pragma once
// The parsed form of a stored layout: a tree of objects, each with its
// properties in the order they were written. Reading a layout parses text into
// this tree, then applies the tree to components; writing goes the other way.
#include <cstdint>
#include <string>
#include <vector>

enum TLayoutValueKind { lvInteger, lvString, lvBoolean, lvIdent, lvSet, lvList, lvBinary };

struct TLayoutValue {
  TLayoutValueKind Kind = lvInteger;
  int64_t Integer = 0;
  bool Boolean = false;
  std::string Text;                // a string's bytes or an identifier
  std::vector<std::string> Items;  // members of a set, or the strings of a list
  std::vector<uint8_t> Bytes;      // binary data

  static TLayoutValue OfInteger(int64_t Value);
  static TLayoutValue OfString(std::string Value);
  static TLayoutValue OfBoolean(bool Value);
  static TLayoutValue OfIdent(std::string Value);
  static TLayoutValue OfSet(std::vector<std::string> Members);
  static TLayoutValue OfList(std::vector<std::string> Strings);
  static TLayoutValue OfBinary(std::vector<uint8_t> Bytes);
  bool operator==(const TLayoutValue&) const = default;
};

struct TLayoutProperty {
  std::string Name;  // may be dotted: "Font.Color", "Image.Data"
  TLayoutValue Value;
  bool operator==(const TLayoutProperty&) const = default;
};

struct TLayoutNode {
  std::string Name;  // empty for objects a container made itself (notebook pages)
  std::string ClassName;
  std::vector<TLayoutProperty> Properties;
  std::vector<TLayoutNode> Children;
  bool operator==(const TLayoutNode&) const = default;
};
