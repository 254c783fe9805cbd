#include "platform/kernel/ProfileText.h"
#include "platform/kernel/AsciiCase.h"

#include <cstddef>

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::string_view Trim(std::string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

bool SameName(std::string_view A, std::string_view B) { return SameIgnoringAsciiCase(A, B); }

enum TLineKind { lkOther, lkSection, lkKey };

// One line of the text: [Begin, ContentEnd) is its content, [ContentEnd,
// End) its line ending ("\n", "\r\n"; on the last line also "\r" or nothing).
struct TLine {
  size_t Begin = 0;
  size_t ContentEnd = 0;
  size_t End = 0;
  TLineKind Kind = lkOther;
  std::string_view Name;   // section name or key, trimmed
  std::string_view Value;  // trimmed, quotes kept
};

TLine ClassifyLine(std::string_view Text, size_t Begin) {
  TLine line;
  line.Begin = Begin;
  const size_t newline = Text.find('\n', Begin);
  line.End = newline == std::string_view::npos ? Text.size() : newline + 1;
  line.ContentEnd = newline == std::string_view::npos ? Text.size() : newline;
  if (line.ContentEnd > Begin && Text[line.ContentEnd - 1] == '\r') --line.ContentEnd;

  const std::string_view content = Trim(Text.substr(Begin, line.ContentEnd - Begin));
  if (content.empty() || content.front() == ';') return line;
  if (content.front() == '[') {
    const std::string_view inside = content.substr(1);
    line.Kind = lkSection;
    line.Name = Trim(inside.substr(0, inside.find(']')));
    return line;
  }
  const size_t equals = content.find('=');
  if (equals == std::string_view::npos) return line;
  line.Kind = lkKey;
  line.Name = Trim(content.substr(0, equals));
  line.Value = Trim(content.substr(equals + 1));
  return line;
}

std::string_view StripQuotes(std::string_view Value) {
  if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"') return Value.substr(1, Value.size() - 2);
  return Value;
}

// Where a key sits in the text, as far as one pass can tell.
struct TKeyPlace {
  bool SectionFound = false;
  bool KeyFound = false;
  TLine Key;          // the matching key line, when found
  TLine InsertAfter;  // the section's last key line, or its header
};

// Editors on other systems start UTF-8 files with a byte-order mark.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

size_t ByteOrderMarkLength(std::string_view Text) {
  return Text.substr(0, ByteOrderMark.size()) == ByteOrderMark ? ByteOrderMark.size() : 0;
}

TKeyPlace LocateKey(std::string_view Text, std::string_view Section, std::string_view Key) {
  TKeyPlace place;
  bool inSection = false;
  for (size_t at = ByteOrderMarkLength(Text); at < Text.size();) {
    const TLine line = ClassifyLine(Text, at);
    at = line.End;
    if (line.Kind == lkSection) {
      // Only the first section of the name counts, for reading and writing alike.
      if (place.SectionFound) break;
      inSection = SameName(line.Name, Section);
      if (inSection) {
        place.SectionFound = true;
        place.InsertAfter = line;
      }
    } else if (inSection && line.Kind == lkKey) {
      place.InsertAfter = line;
      if (SameName(line.Name, Key)) {
        place.KeyFound = true;
        place.Key = line;
        break;
      }
    }
  }
  return place;
}

std::string_view LineEndingOf(std::string_view Text) {
  const size_t newline = Text.find('\n');
  if (newline != std::string_view::npos && newline > 0 && Text[newline - 1] == '\r') return "\r\n";
  return "\n";
}

// What ends the last line of Text before more lines follow: nothing after a
// newline, the LF a final CR still lacks, else a whole line ending.
std::string_view ClosingLineBreak(std::string_view Text, std::string_view Eol) {
  if (Text.size() == ByteOrderMarkLength(Text) || Text.back() == '\n') return {};
  return Text.back() == '\r' ? "\n" : Eol;
}

// Whether reading Value back would change it: blanks at either end are
// trimmed and one pair of enclosing quotes is taken off.
bool NeedsQuotes(std::string_view Value) {
  if (Value.empty()) return false;
  return IsBlank(Value.front()) || IsBlank(Value.back()) ||
         (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"');
}

bool HasLineBreakOrNul(std::string_view S) { return S.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

}  // namespace

std::optional<std::string> FindProfileValue(std::string_view Text, std::string_view Section,
                                            std::string_view Key) {
  const TKeyPlace place = LocateKey(Text, Trim(Section), Trim(Key));
  if (!place.KeyFound) return std::nullopt;
  return std::string(StripQuotes(place.Key.Value));
}

std::string SetProfileValue(std::string_view Text, std::string_view Section, std::string_view Key,
                            std::string_view Value) {
  Section = Trim(Section);
  Key = Trim(Key);
  const std::string_view eol = LineEndingOf(Text);
  std::string keyLine;
  keyLine.reserve(Key.size() + Value.size() + 3);
  keyLine.append(Key).append("=");
  if (NeedsQuotes(Value)) {
    keyLine.append("\"").append(Value).append("\"");
  } else {
    keyLine.append(Value);
  }

  const TKeyPlace place = LocateKey(Text, Section, Key);
  std::string result;
  result.reserve(Text.size() + keyLine.size() + Section.size() + 8);
  if (place.KeyFound) {
    result.append(Text.substr(0, place.Key.Begin));
    result.append(keyLine);
    result.append(Text.substr(place.Key.ContentEnd));
  } else if (place.SectionFound) {
    const TLine& after = place.InsertAfter;
    result.append(Text.substr(0, after.End));
    result.append(ClosingLineBreak(Text.substr(0, after.End), eol));
    result.append(keyLine).append(eol);
    result.append(Text.substr(after.End));
  } else {
    result.append(Text);
    result.append(ClosingLineBreak(Text, eol));
    result.append("[").append(Section).append("]").append(eol);
    result.append(keyLine).append(eol);
  }
  return result;
}

bool IsStorableProfileSection(std::string_view Section) {
  return !HasLineBreakOrNul(Section) && Section.find(']') == std::string_view::npos;
}

bool IsStorableProfileKey(std::string_view Key) {
  const std::string_view name = Trim(Key);
  return !name.empty() && !HasLineBreakOrNul(name) && name.find('=') == std::string_view::npos &&
         name.front() != '[' && name.front() != ';';
}

bool IsStorableProfileValue(std::string_view Value) { return !HasLineBreakOrNul(Value); }
