/*
 * Covers a string list as a plain container of byte strings: its joined text form, its index
 * checks and its assignment. Text ends each string with CR LF, and SetText splits on any of the
 * three line endings, so a list comes back equal if its strings hold no line breaks.
 */
#include "platform/classes/StringList.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/Exceptions.h"

using namespace std::string_literals;

namespace {

TEST(StringList, StringsHoldAnyByteNulIncluded) {
  TStringList list;
  // The s suffix keeps the bytes after the NUL: 6 + 3 = 9. A plain literal would stop at 6 and
  // equal the second string.
  const std::string withNul = "GIF89a\0\x01\xff"s;
  list.Add(withNul);
  list.Add("GIF89a");
  EXPECT_EQ(list.Strings(0).size(), 9u);
  EXPECT_EQ(list.Strings(0), withNul);
  EXPECT_EQ(list.IndexOf(withNul), 0);
  EXPECT_EQ(list.IndexOf("GIF89a"), 1);
  EXPECT_EQ(list.IndexOf("GIF89a\0"s), -1);
  EXPECT_EQ(list.Text(), "GIF89a\0\x01\xff\r\nGIF89a\r\n"s);

  TStringList copy;
  copy.SetText(list.Text());
  EXPECT_EQ(copy, list);
}

TEST(StringList, SetTextSplitsAtCrLfOrCrLf) {
  struct TCase {
    std::string Text;
    std::vector<std::string> Lines;
  };
  // CR LF counts as one break, so "a\n\r\nb" has two breaks and one empty line between them. A
  // break at the very end opens no further line.
  const TCase cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"\n", {""}},
      {"x\0y\nz"s, {"x\0y"s, "z"}},
  };
  for (const TCase& c : cases) {
    TStringList list;
    list.SetText(c.Text);
    EXPECT_EQ(list.Items(), c.Lines) << "text '" << c.Text << "'";
  }
}

TEST(StringList, IndexErrorsNameTheIndex) {
  TStringList list;
  list.Add("a");
  const auto messageOf = [](auto action) -> std::string {
    try {
      action();
    } catch (const EListError& e) {
      return e.Message();
    }
    return "(nothing raised)";
  };
  EXPECT_EQ(messageOf([&] { list.Strings(1); }), "List index out of bounds (1)");
  EXPECT_EQ(messageOf([&] { list.SetString(-1, "x"); }), "List index out of bounds (-1)");
  EXPECT_EQ(messageOf([&] { list.Delete(1); }), "List index out of bounds (1)");
  EXPECT_EQ(messageOf([&] { list.Insert(2, "x"); }), "List index out of bounds (2)");
  // Inserting at the count itself appends; only indexes beyond it are refused.
  list.Insert(1, "b");
  EXPECT_EQ(list.Strings(1), "b");
}

TEST(StringList, AssignCopiesAnotherStringListAndRefusesOtherClasses) {
  TStringList source;
  source.Add("x");
  source.Add("y\0"s);
  TStringList dest;
  dest.Add("old");
  dest.Assign(&source);
  EXPECT_EQ(dest, source);
  // Assigning a list to itself must keep its strings, which clearing before copying would lose.
  dest.Assign(&dest);
  EXPECT_EQ(dest, source);

  class TOther : public TPersistent {
   public:
    std::string ClassName() const override { return "TOther"; }
  } other;
  try {
    dest.Assign(&other);
    ADD_FAILURE() << "assigning a TOther raised nothing";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TOther to a TStringList");
  }
  EXPECT_EQ(dest, source);
}

}  // namespace
