#pragma once
// TStringList: an ordered list of byte strings (any byte, NUL included).
#include <string>
#include <vector>

#include "platform/classes/Object.h"

class TStringList : public TPersistent {
 public:
  std::string ClassName() const override { return "TStringList"; }
  int Count() const { return static_cast<int>(FStrings.size()); }
  const std::string& Strings(int Index) const;   // EListError for a bad index
  void SetString(int Index, const std::string& Value);
  int Add(const std::string& S);
  void Insert(int Index, const std::string& S);
  void Delete(int Index);
  void Clear() { FStrings.clear(); }
  int IndexOf(const std::string& S) const;       // exact match, -1 when absent
  // Lines joined with "\r\n" after each; setting splits at CR, LF or CR LF.
  std::string Text() const;
  void SetText(const std::string& Value);
  void AddStrings(const TStringList& Other);
  void Assign(TPersistent* Source) override;     // from another TStringList
  const std::vector<std::string>& Items() const { return FStrings; }
  bool operator==(const TStringList& Other) const { return FStrings == Other.FStrings; }

 private:
  void CheckIndex(int Index, int Limit) const;
  std::vector<std::string> FStrings;
};
