#pragma once
// TList: an ordered list of untyped pointers; owns nothing.
#include <cstdint>
#include <vector>

#include "platform/classes/Object.h"

class TList : public TObject {
 public:
  std::string ClassName() const override { return "TList"; }
  int Count() const { return static_cast<int>(FItems.size()); }
  void* Items(int Index) const;          // "List index out of bounds (%d)" for a bad index
  void SetItem(int Index, void* Item);
  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  int IndexOf(const void* Item) const;   // -1 when absent
  int Remove(const void* Item);          // index it had, or -1
  void Clear() { FItems.clear(); }
  void SetCount(int NewCount);           // new slots are null
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }

 private:
  void CheckIndex(int Index, int Limit) const;
  std::vector<void*> FItems;
};
