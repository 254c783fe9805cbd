/*
 * Turns a layout tree into text by recursion, appending to one string. Each object writes its
 * header, its properties and then its children two spaces deeper, and closes with end. Lists and
 * binary data spread over lines indented from their property, while other values stay on one line.
 */
#include "platform/controls/LayoutPrinter.h"

#include <cstdio>

namespace {

constexpr size_t BytesPerLine = 32;

// Bytes from 0x80 up count as plain and stay unchanged within quotes; only control bytes and 0x7F
// become codes.
bool IsPlainByte(unsigned char c) { return c >= 0x20 && c != 0x7F; }

std::string QuoteString(const std::string& Text) {
  // The loop would produce nothing here, and the parser would find no value after the '='.
  if (Text.empty()) return "''";
  std::string out;
  // True while a quoted fragment is open. The bytes a, line feed, b come out as 'a'#10'b'; a digit
  // after a code is safely apart from it, as in #10'5', because plain bytes reopen the quotes.
  bool quoted = false;
  for (const char ch : Text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsPlainByte(c)) {
      if (!quoted) out += '\'';
      quoted = true;
      out += ch;
      if (ch == '\'') out += '\'';
    } else {
      if (quoted) out += '\'';
      quoted = false;
      out += '#' + std::to_string(c);
    }
  }
  if (quoted) out += '\'';
  return out;
}

std::string HexLines(const std::vector<uint8_t>& Bytes, const std::string& Indent) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "{";
  for (size_t i = 0; i < Bytes.size(); ++i) {
    // Starts a new line before bytes 0, 32, 64 and so on, giving at most 64 digits a line; empty
    // data stays "{}".
    if (i % BytesPerLine == 0) out += "\n" + Indent + "  ";
    out += digits[Bytes[i] >> 4];
    out += digits[Bytes[i] & 15];
  }
  out += "}";
  return out;
}

void PrintNode(const TLayoutNode& Node, const std::string& Indent, std::string& Out) {
  Out += Indent + "object ";
  if (!Node.Name.empty()) Out += Node.Name + ": ";
  Out += Node.ClassName + "\n";
  const std::string inner = Indent + "  ";
  for (const TLayoutProperty& p : Node.Properties)
    Out += inner + p.Name + " = " + PrintLayoutValue(p.Value, inner) + "\n";
  for (const TLayoutNode& child : Node.Children) PrintNode(child, inner, Out);
  Out += Indent + "end\n";
}

}  // namespace

std::string PrintLayoutValue(const TLayoutValue& Value, const std::string& Indent) {
  switch (Value.Kind) {
    case lvInteger: return std::to_string(Value.Integer);
    case lvString: return QuoteString(Value.Text);
    case lvBoolean: return Value.Boolean ? "True" : "False";
    case lvIdent: return Value.Text;
    case lvSet: {
      std::string out = "[";
      for (size_t i = 0; i < Value.Items.size(); ++i) out += (i ? ", " : "") + Value.Items[i];
      return out + "]";
    }
    case lvList: {
      std::string out = "(";
      for (const std::string& s : Value.Items) out += "\n" + Indent + "  " + QuoteString(s);
      return out + ")";
    }
    case lvBinary: return HexLines(Value.Bytes, Indent);
  }
  return {};
}

std::string PrintLayout(const TLayoutNode& Root) {
  std::string out;
  PrintNode(Root, "", out);
  return out;
}
