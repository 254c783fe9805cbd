/*
 * Builds layout values, one factory for each kind, filling Kind and the field that goes with it.
 * The other fields keep their defaults, which matters because operator== compares them all.
 * Strings and identifiers share Text, sets and lists share Items, so only Kind tells those apart.
 */
#include "platform/controls/LayoutNode.h"

TLayoutValue TLayoutValue::OfInteger(int64_t Value) {
  TLayoutValue v;
  v.Kind = lvInteger;
  v.Integer = Value;
  return v;
}

TLayoutValue TLayoutValue::OfString(std::string Value) {
  TLayoutValue v;
  v.Kind = lvString;
  v.Text = std::move(Value);
  return v;
}

TLayoutValue TLayoutValue::OfBoolean(bool Value) {
  TLayoutValue v;
  v.Kind = lvBoolean;
  v.Boolean = Value;
  return v;
}

TLayoutValue TLayoutValue::OfIdent(std::string Value) {
  TLayoutValue v;
  v.Kind = lvIdent;
  v.Text = std::move(Value);
  return v;
}

TLayoutValue TLayoutValue::OfSet(std::vector<std::string> Members) {
  TLayoutValue v;
  v.Kind = lvSet;
  v.Items = std::move(Members);
  return v;
}

TLayoutValue TLayoutValue::OfList(std::vector<std::string> Strings) {
  TLayoutValue v;
  v.Kind = lvList;
  v.Items = std::move(Strings);
  return v;
}

TLayoutValue TLayoutValue::OfBinary(std::vector<uint8_t> Bytes) {
  TLayoutValue v;
  v.Kind = lvBinary;
  v.Bytes = std::move(Bytes);
  return v;
}
