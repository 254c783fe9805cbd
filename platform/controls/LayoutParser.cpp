/*
 * A recursive-descent parser that moves FPos through the text and counts line breaks in FLine for
 * its messages. ParseObject reads a header, then properties and nested objects up to the matching
 * end; ParseValue chooses the kind of value from its first character. Where the parser has to look
 * further ahead, it saves FPos and FLine and puts both back together. An error throws at once, so
 * the caller gets a whole tree or none.
 */
#include "platform/controls/LayoutParser.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"
#include "platform/kernel/AsciiCase.h"

namespace {

// The cast is needed because std::isalpha is undefined for negative values, which a plain char
// above 0x7F may have.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool SameWord(const std::string& A, const char* B) { return SameIgnoringAsciiCase(A, B); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class TLayoutParser {
 public:
  explicit TLayoutParser(const std::string& Text) : FText(Text) {}

  TLayoutNode ParseDocument() {
    SkipSpace();
    TLayoutNode root = ParseObject(1);
    SkipSpace();
    if (!AtEnd()) Fail("text after the final end");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& What) const {
    throw EReadError(FormatText("Line %d: %s", FLine, What.c_str()));
  }

  bool AtEnd() const { return FPos >= FText.size(); }
  // Gives '\0' at the end of the text, so tests for a particular character fail there without a
  // separate AtEnd check.
  char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }

  // Must not be called at the end of the text, as it reads without checking. Steps forward go
  // through here, which keeps FLine right.
  char Next() {
    const char c = FText[FPos++];
    if (c == '\n') ++FLine;
    return c;
  }

  void SkipSpace() {
    while (!AtEnd()) {
      const char c = Peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        Next();
      } else if (c == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '/') {
        while (!AtEnd() && Peek() != '\n') Next();
      } else {
        return;
      }
    }
  }

  void Expect(char c) {
    SkipSpace();
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    Next();
  }

  std::string ReadWord() {
    SkipSpace();
    if (!IsIdentStart(Peek())) Fail("expected a name");
    const size_t start = FPos;
    while (!AtEnd() && IsIdentChar(Peek())) Next();
    return FText.substr(start, FPos - start);
  }

  // Property names may be dotted: Font.Color, Image.Data.
  std::string ReadPropertyName(std::string First) {
    // No space is skipped before or after the dot, so "Font.Color" is one name but "Font .Color"
    // fails at the expected '='.
    while (Peek() == '.') {
      Next();
      if (!IsIdentStart(Peek())) Fail("expected a name after '.'");
      First += '.';
      First += ReadWord();
    }
    return First;
  }

  TLayoutNode ParseObject(int Depth) {
    // The root counts as depth 1, so 32 nested levels pass and the 33rd is refused before it
    // recurses.
    if (Depth > MaxLayoutDepth) Fail("objects nested too deeply");
    if (!SameWord(ReadWord(), "object")) Fail("expected 'object'");
    TLayoutNode node;
    const std::string first = ReadWord();
    SkipSpace();
    // "object Label1: TLabel" gives a name and a class; "object TLabel" gives only the class and
    // leaves Name empty.
    if (Peek() == ':') {
      Next();
      node.Name = first;
      node.ClassName = ReadWord();
    } else {
      node.ClassName = first;
    }
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("missing 'end'");
      // Remembers the start of the word: a nested ParseObject expects to read "object" itself, so
      // the position and line return here before the recursion.
      const size_t mark = FPos;
      const int line = FLine;
      const std::string word = ReadWord();
      if (SameWord(word, "end")) return node;
      if (SameWord(word, "object")) {
        FPos = mark;
        FLine = line;
        node.Children.push_back(ParseObject(Depth + 1));
        continue;
      }
      TLayoutProperty property;
      property.Name = ReadPropertyName(word);
      Expect('=');
      property.Value = ParseValue();
      node.Properties.push_back(std::move(property));
    }
  }

  TLayoutValue ParseValue() {
    SkipSpace();
    const char c = Peek();
    if (c == '\'' || c == '#') return TLayoutValue::OfString(ParseString());
    if (c == '-' || c == '+' || c == '$' || std::isdigit(static_cast<unsigned char>(c)))
      return TLayoutValue::OfInteger(ParseInteger());
    if (c == '[') return TLayoutValue::OfSet(ParseSet());
    if (c == '(') return TLayoutValue::OfList(ParseList());
    if (c == '{') return TLayoutValue::OfBinary(ParseBinary());
    if (IsIdentStart(c)) {
      const std::string word = ReadWord();
      if (SameWord(word, "True")) return TLayoutValue::OfBoolean(true);
      if (SameWord(word, "False")) return TLayoutValue::OfBoolean(false);
      return TLayoutValue::OfIdent(word);
    }
    Fail("expected a value");
  }

  int64_t ParseInteger() {
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') negative = Next() == '-';
    const bool hex = Peek() == '$';
    if (hex) Next();
    const uint64_t base = hex ? 16 : 10;
    // The largest magnitude allowed: 2^63 for a negative number, 2^63 - 1 otherwise.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t value = 0;
    int digits = 0;
    for (;;) {
      const int d = HexDigit(Peek());
      if (d < 0 || (!hex && d > 9)) break;
      Next();
      // Tested before multiplying, so value never wraps. With the positive limit
      // 9223372036854775807 and value 922337203685477580, a next digit 7 passes, since (limit - 7)
      // / 10 equals value; 8 gives a quotient one lower and fails.
      if (value > (limit - static_cast<uint64_t>(d)) / base) Fail("number out of range");
      value = value * base + static_cast<uint64_t>(d);
      ++digits;
    }
    if (digits == 0) Fail("expected digits");
    // Refuses "12ab" as a whole instead of taking 12 and leaving "ab" to be read as the next
    // property's name.
    if (IsIdentChar(Peek())) Fail("bad number");
    // A magnitude of 2^63 doesn't fit a positive int64_t, so it can't be converted and then
    // negated like the others.
    if (negative) return value == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min()
                                                      : -static_cast<int64_t>(value);
    return static_cast<int64_t>(value);
  }

  // 'text' with '' for a quote, #nn (or #$hh) for any byte, fragments run
  // together; a + joins fragments across lines.
  std::string ParseString() {
    std::string result;
    for (;;) {
      const char c = Peek();
      if (c == '\'') {
        Next();
        for (;;) {
          if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail("unterminated string");
          const char ch = Next();
          if (ch == '\'') {
            // A quote directly after a quote stands for one quote character, so 'it''s' yields
            // it's; anything else after it ends the fragment.
            if (Peek() != '\'') break;
            Next();
          }
          result += ch;
        }
      } else if (c == '#') {
        Next();
        const bool hex = Peek() == '$';
        if (hex) Next();
        int value = 0;
        int digits = 0;
        for (;;) {
          const int d = HexDigit(Peek());
          if (d < 0 || (!hex && d > 9)) break;
          Next();
          value = value * (hex ? 16 : 10) + d;
          // Checked after each digit, which also keeps a long run of digits from overflowing the
          // int. #65 and #$41 both give the byte for A, #256 fails.
          if (value > 255) Fail("character code out of range");
          ++digits;
        }
        if (digits == 0) Fail("expected a character code");
        result += static_cast<char>(value);
      } else {
        // A '+' may stand after spaces or on a later line, so the search for it is tentative. If
        // there is none, the skipped space is given back and the string ends. In a list, 'a' 'b'
        // is therefore two strings and 'a' + 'b' is one.
        const size_t mark = FPos;
        const int line = FLine;
        SkipSpace();
        if (Peek() == '+') {
          Next();
          SkipSpace();
          if (Peek() != '\'' && Peek() != '#') Fail("expected a string after '+'");
          continue;
        }
        FPos = mark;
        FLine = line;
        return result;
      }
    }
  }

  std::vector<std::string> ParseSet() {
    Expect('[');
    std::vector<std::string> members;
    SkipSpace();
    if (Peek() == ']') {
      Next();
      return members;
    }
    for (;;) {
      // A comma must be followed by another name, so "[a,]" is refused while "[]" is an empty set.
      members.push_back(ReadWord());
      SkipSpace();
      if (Peek() == ']') {
        Next();
        return members;
      }
      Expect(',');
    }
  }

  std::vector<std::string> ParseList() {
    Expect('(');
    std::vector<std::string> strings;
    for (;;) {
      SkipSpace();
      if (Peek() == ')') {
        Next();
        return strings;
      }
      if (Peek() != '\'' && Peek() != '#') Fail("expected a string or ')'");
      strings.push_back(ParseString());
    }
  }

  std::vector<uint8_t> ParseBinary() {
    Expect('{');
    std::vector<uint8_t> bytes;
    // Holds the first digit of a byte until the second arrives, -1 when there is none. "4F" stores
    // 4, then pushes 0x4F. Spaces and line breaks may fall between the two digits.
    int pending = -1;
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("missing '}'");
      const char c = Next();
      if (c == '}') break;
      const int d = HexDigit(c);
      if (d < 0) Fail("expected hexadecimal digits");
      if (pending < 0) {
        pending = d;
      } else {
        bytes.push_back(static_cast<uint8_t>(pending << 4 | d));
        pending = -1;
      }
    }
    if (pending >= 0) Fail("odd number of hexadecimal digits");
    return bytes;
  }

  // Only a reference: the text must outlive the parser, which ParseLayout ensures by finishing
  // within one call.
  const std::string& FText;
  size_t FPos = 0;
  int FLine = 1;
};

}  // namespace

TLayoutNode ParseLayout(const std::string& Text) { return TLayoutParser(Text).ParseDocument(); }
