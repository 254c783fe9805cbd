/*
 * Keeps untyped pointers in a vector, with CheckIndex guarding access by position. Removing,
 * clearing or shrinking drops pointers without freeing what they point to.
 */
#include "platform/classes/List.h"

#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"

void TList::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit) throw EListError(FormatText(PlatformText::SListIndexError, Index));
}

void* TList::Items(int Index) const {
  CheckIndex(Index, Count());
  return FItems[static_cast<size_t>(Index)];
}

void TList::SetItem(int Index, void* Item) {
  CheckIndex(Index, Count());
  FItems[static_cast<size_t>(Index)] = Item;
}

int TList::Add(void* Item) {
  FItems.push_back(Item);
  return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
  // One past the end is allowed here: with 3 items, Insert takes 0 to 3, and 3 appends.
  CheckIndex(Index, Count() + 1);
  FItems.insert(FItems.begin() + Index, Item);
}

void TList::Delete(int Index) {
  CheckIndex(Index, Count());
  FItems.erase(FItems.begin() + Index);
}

int TList::IndexOf(const void* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Item) return static_cast<int>(i);
  return -1;
}

int TList::Remove(const void* Item) {
  // Takes out the first match; later duplicates stay.
  const int index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

void TList::SetCount(int NewCount) {
  // Checked before the cast, which would turn -1 into a huge size.
  if (NewCount < 0) throw EListError(FormatText(PlatformText::SListIndexError, NewCount));
  FItems.resize(static_cast<size_t>(NewCount), nullptr);
}
