/*
 * Turns bytes into code points in one forward pass. DecodeText copies ASCII directly and asks
 * SequenceLength about other bytes, which either yields a whole code point or makes the byte stand
 * alone.
 */
#include "platform/gdi/TextDecoding.h"

namespace {

// Length of the valid sequence at Text, or 0.
size_t SequenceLength(const unsigned char* Text, size_t Left, char32_t& Code) {
  const unsigned char Lead = Text[0];
  size_t Length;
  char32_t Min;
  // C0 and C1 could only begin overlong forms, and leads above F4 would exceed 0x10FFFF.
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2;
    Code = Lead & 0x1F;
    Min = 0x80;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3;
    Code = Lead & 0x0F;
    Min = 0x800;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4;
    Code = Lead & 0x07;
    Min = 0x10000;
  } else {
    return 0;
  }
  if (Left < Length) return 0;
  for (size_t I = 1; I < Length; ++I) {
    if ((Text[I] & 0xC0) != 0x80) return 0;
    Code = (Code << 6) | (Text[I] & 0x3F);
  }
  // Rejects overlong forms and surrogates, which the lead byte alone cannot rule out.
  if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
  return Length;
}

}  // namespace

std::u32string DecodeText(const char* Text, size_t Length) {
  std::u32string Result;
  const auto* Bytes = reinterpret_cast<const unsigned char*>(Text);
  size_t At = 0;
  while (At < Length) {
    if (Bytes[At] < 0x80) {
      Result.push_back(Bytes[At++]);
      continue;
    }
    char32_t Code = 0;
    const size_t Used = SequenceLength(Bytes + At, Length - At, Code);
    // Only one byte is consumed, so C3 41 gives U+00C3 and then "A".
    if (Used == 0) {
      Result.push_back(Bytes[At++]);
      continue;
    }
    Result.push_back(Code);
    At += Used;
  }
  return Result;
}
