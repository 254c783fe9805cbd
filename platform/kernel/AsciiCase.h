#pragma once
// ASCII case folding, the one rule for names, extensions, keys and
// signatures: only A to Z and a to z change, whatever the locale, and bytes
// of other encodings stay as they are.
#include <string>
#include <string_view>

constexpr char AsciiLower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }
constexpr char AsciiUpper(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }

inline std::string AsciiLowerCase(std::string_view Text) {
  std::string Folded(Text);
  for (char& C : Folded) C = AsciiLower(C);
  return Folded;
}

inline std::string AsciiUpperCase(std::string_view Text) {
  std::string Folded(Text);
  for (char& C : Folded) C = AsciiUpper(C);
  return Folded;
}

constexpr bool SameIgnoringAsciiCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (AsciiLower(A[I]) != AsciiLower(B[I])) return false;
  return true;
}
