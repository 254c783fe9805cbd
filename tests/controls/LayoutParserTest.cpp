/*
 * Parses layout text into a tree of nodes, prints trees back to text, and checks values, nesting,
 * refused input and the line named in a message. ValueOf wraps a single value in a minimal object,
 * so the value table holds nothing but the values' texts. The last test goes the other way round,
 * from a tree built by hand to text and back. Only the syntax matters here: class names such as TA
 * need not be registered.
 */
#include <gtest/gtest.h>

#include "platform/classes/Exceptions.h"
#include "platform/controls/LayoutParser.h"
#include "platform/controls/LayoutPrinter.h"

namespace {

// The size check reports a value that spills over into a second property, and at(0) throws if no
// property was read at all.
TLayoutValue ValueOf(const std::string& Text) {
  const TLayoutNode node = ParseLayout("object A: TA\n  P = " + Text + "\nend\n");
  EXPECT_EQ(node.Properties.size(), 1u);
  return node.Properties.at(0).Value;
}

struct TValueCase {
  const char* Text;
  TLayoutValue Expected;
};

TEST(LayoutParser, ReadsEveryKindOfValue) {
  // The lowest 64-bit integer needs its sign taken into account in the range check, because its
  // digits without the minus are one too large; that form is among the refused texts. A doubled
  // quote inside a string stands for one quote. The word clSilver stays an identifier, since
  // colours are not resolved at this level.
  const TValueCase cases[] = {
      {"362", TLayoutValue::OfInteger(362)},
      {"-13", TLayoutValue::OfInteger(-13)},
      {"$00FF00", TLayoutValue::OfInteger(0xFF00)},
      {"-9223372036854775808", TLayoutValue::OfInteger(INT64_MIN)},
      {"'Configuration'", TLayoutValue::OfString("Configuration")},
      {"''", TLayoutValue::OfString("")},
      {"'it''s'", TLayoutValue::OfString("it's")},
      // control bytes between fragments, decimal and hexadecimal
      {"'a'#13#10'b'#$09", TLayoutValue::OfString("a\r\nb\t")},
      {"'first' +\n    'second'", TLayoutValue::OfString("firstsecond")},
      {"True", TLayoutValue::OfBoolean(true)},
      {"false", TLayoutValue::OfBoolean(false)},
      {"clSilver", TLayoutValue::OfIdent("clSilver")},
      {"[]", TLayoutValue::OfSet({})},
      {"[biSystemMenu, biMinimize]", TLayoutValue::OfSet({"biSystemMenu", "biMinimize"})},
      {"(\n    'Gif'\n    'About')", TLayoutValue::OfList({"Gif", "About"})},
      {"{\n    0A1b\n    FF}", TLayoutValue::OfBinary({0x0A, 0x1B, 0xFF})},
      {"{}", TLayoutValue::OfBinary({})},
  };
  for (const TValueCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ValueOf(c.Text), c.Expected);
  }
}

TEST(LayoutParser, ReadsNestedObjectsInOrder) {
  const TLayoutNode root = ParseLayout(
      "object CfgFrm: TCfgFrm\n"
      "  Caption = 'Configuration'\n"
      "  object TabbedNotebook1: TTabbedNotebook\n"
      "    object TTabPage\n"       // a page the notebook made itself: no name
      "      Caption = 'Gif'\n"
      "      object Shape1: TShape\n"
      "      end\n"
      "    end\n"
      "  end\n"
      "  object OpenDialog1: TOpenDialog\n"
      "  end\n"
      "end\n");
  EXPECT_EQ(root.Name, "CfgFrm");
  EXPECT_EQ(root.ClassName, "TCfgFrm");
  ASSERT_EQ(root.Children.size(), 2u);
  // Child 0 is the notebook and its own child 0 the page. The size check above covers the root
  // alone, so at() guards the deeper levels.
  const TLayoutNode& page = root.Children[0].Children.at(0);
  // A single word after "object" is the class, and the name stays empty.
  EXPECT_EQ(page.Name, "");
  EXPECT_EQ(page.ClassName, "TTabPage");
  EXPECT_EQ(page.Children.at(0).Name, "Shape1");
  EXPECT_EQ(root.Children[1].ClassName, "TOpenDialog");
}

TEST(LayoutParser, RefusesMalformedText) {
  // The number 9223372036854775808 is one more than a signed 64-bit integer can hold. After a plus
  // sign another string piece must follow, so the word "end" there is a fault.
  const char* cases[] = {
      "",
      "object A: TA\n",                          // no end
      "object A: TA\n  P = 'open\nend\n",        // string runs to the line's end
      "object A: TA\n  P = {0A1}\nend\n",        // odd number of digits
      "object A: TA\n  P = {0G}\nend\n",         // not hexadecimal
      "object A: TA\n  P = #256\nend\n",         // byte out of range
      "object A: TA\n  P = 9223372036854775808\nend\n",
      "object A: TA\n  P = 12abc\nend\n",
      "object A: TA\n  P 12\nend\n",             // no '='
      "object A: TA\n  P = [a b]\nend\n",
      "object A: TA\n  P = ('a' b)\nend\n",
      "object A: TA\n  P = 'a' +\nend\n",
      "object A: TA\nend\nend\n",                // text after the final end
      "thing A: TA\nend\n",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseLayout(text), EReadError);
  }
}

TEST(LayoutParser, RefusesNestingBeyondTheLimit) {
  std::string text;
  // The loop includes the limit itself, giving one level too many: with a limit of 3 it would open
  // O0 to O3, four objects. The matching ends leave the depth as the only fault.
  for (int i = 0; i <= MaxLayoutDepth; ++i) text += "object O" + std::to_string(i) + ": T\n";
  for (int i = 0; i <= MaxLayoutDepth; ++i) text += "end\n";
  EXPECT_THROW(ParseLayout(text), EReadError);
}

TEST(LayoutParser, NamesTheLineOfTheFault) {
  try {
    ParseLayout("object A: TA\n  Left = 1\n  Top = ?\nend\n");
    FAIL();
  } catch (const EReadError& e) {
    // Lines count from 1 and the question mark stands on the third. Searching backwards from
    // position 0 can match only at the start of the message.
    EXPECT_EQ(e.Message().rfind("Line 3:", 0), 0u) << e.Message();
  }
}

TEST(LayoutPrinter, PrintedTreeReadsBackTheSame) {
  TLayoutNode root;
  root.Name = "Form1";
  root.ClassName = "TForm1";
  std::string everyByte;
  // Covers the zero byte, the quote, the control codes and the values above 127; appending byte by
  // byte keeps the zero from ending the string.
  for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
  std::vector<uint8_t> bytes(100);
  // The values wrap at 256: index 37 gives 259, stored as 3.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  // An empty string, an empty list and an empty entry within a list must all come back as they
  // were and not vanish.
  root.Properties = {
      {"Caption", TLayoutValue::OfString("it's \"quoted\"\r\nline two")},
      {"Bytes", TLayoutValue::OfString(everyByte)},
      {"Empty", TLayoutValue::OfString("")},
      {"Left", TLayoutValue::OfInteger(-32768)},
      {"Visible", TLayoutValue::OfBoolean(false)},
      {"Font.Style", TLayoutValue::OfSet({"fsBold"})},
      {"Pages", TLayoutValue::OfList({"Gif", "", "A'b"})},
      {"NoPages", TLayoutValue::OfList({})},
      {"Image.Data", TLayoutValue::OfBinary(bytes)},
  };
  // Without a name the child is printed by its class alone, which the parser must read back as an
  // empty name.
  TLayoutNode child;
  child.ClassName = "TTabPage";
  child.Properties = {{"Color", TLayoutValue::OfIdent("clBtnFace")}};
  root.Children = {child};
  const std::string text = PrintLayout(root);
  EXPECT_EQ(ParseLayout(text), root) << text;
  // Printing the parsed tree again must give the same text, byte for byte.
  EXPECT_EQ(PrintLayout(ParseLayout(text)), text);
}

}  // namespace
