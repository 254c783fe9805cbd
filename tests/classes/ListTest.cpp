/*
 * Checks which indexes each operation of a pointer list accepts, what a bad one raises, and how
 * items move as the list changes. Most tests start from ListOfTwo and compare items by address;
 * the integers behind them are never read.
 */
#include "platform/classes/List.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/classes/Exceptions.h"

namespace {

int A = 1, B = 2, C = 3;

TList ListOfTwo() {
  TList list;
  list.Add(&A);
  list.Add(&B);
  return list;
}

struct TIndexCase {
  const char* Operation;
  std::function<void(TList&)> Run;
  const char* Message;  // nullptr: must succeed
};

TEST(List, IndexErrorsNameTheIndex) {
  // With two items the valid indexes are 0 and 1. Insert also takes 2, which appends. Last asks
  // for Count - 1, so an empty list reports -1.
  const TIndexCase cases[] = {
      {"Items(-1)", [](TList& l) { l.Items(-1); }, "List index out of bounds (-1)"},
      {"Items(Count)", [](TList& l) { l.Items(2); }, "List index out of bounds (2)"},
      {"Items(last)", [](TList& l) { l.Items(1); }, nullptr},
      {"SetItem(Count)", [](TList& l) { l.SetItem(2, &C); }, "List index out of bounds (2)"},
      {"Delete(Count)", [](TList& l) { l.Delete(2); }, "List index out of bounds (2)"},
      {"Delete(-1)", [](TList& l) { l.Delete(-1); }, "List index out of bounds (-1)"},
      {"Insert(Count)", [](TList& l) { l.Insert(2, &C); }, nullptr},
      {"Insert(Count+1)", [](TList& l) { l.Insert(3, &C); }, "List index out of bounds (3)"},
      {"SetCount(-1)", [](TList& l) { l.SetCount(-1); }, "List index out of bounds (-1)"},
      {"First of empty", [](TList& l) { l.Clear(); l.First(); }, "List index out of bounds (0)"},
      {"Last of empty", [](TList& l) { l.Clear(); l.Last(); }, "List index out of bounds (-1)"},
  };
  for (const TIndexCase& c : cases) {
    // A fresh list for each case, since Insert and Clear change it.
    TList list = ListOfTwo();
    try {
      c.Run(list);
      // Reached only when nothing was raised, which is right just for cases without a message.
      EXPECT_EQ(c.Message, nullptr) << c.Operation << " raised nothing";
    } catch (const EListError& e) {
      // Leaves the test before the next line would compare a string with a null pointer.
      ASSERT_NE(c.Message, nullptr) << c.Operation << " raised " << e.Message();
      EXPECT_EQ(e.Message(), c.Message) << c.Operation;
    }
  }
}

TEST(List, InsertDeleteAndRemoveKeepTheOrder) {
  TList list = ListOfTwo();
  list.Insert(1, &C);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(0), &A);
  EXPECT_EQ(list.Items(1), &C);
  EXPECT_EQ(list.Items(2), &B);
  // Remove returns the index the item had, here 1 in A, C, B, or -1 when it is not in the list.
  EXPECT_EQ(list.Remove(&C), 1);
  EXPECT_EQ(list.Remove(&C), -1);
  list.Delete(0);
  EXPECT_EQ(list.First(), &B);
  EXPECT_EQ(list.IndexOf(&A), -1);
}

TEST(List, GrowingTheCountAddsNilItems) {
  TList list = ListOfTwo();
  list.SetCount(4);
  EXPECT_EQ(list.Items(1), &B);
  EXPECT_EQ(list.Items(2), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  // Shrinking drops items from the end, so of A, B, nil, nil only A stays.
  list.SetCount(1);
  EXPECT_EQ(list.Last(), &A);
}

}  // namespace
