#pragma once
// The codec's own failures. Callers that report failures in a language of
// their own tell them apart by Failure(); what() is the codec's plain text.
#include <cstdint>
#include <stdexcept>

enum class TLzwFailure : uint8_t {
  CodeSizeRange,   // the minimum code size byte is not 2 to 9
  CorruptData,     // a code's string runs through a cycle of the table
  Truncated,       // the source ends inside the code size byte or a sub-block its length byte promises
};

class ELzwError : public std::runtime_error {
 public:
  explicit ELzwError(TLzwFailure Failure);
  TLzwFailure Failure() const noexcept { return FFailure; }

 private:
  TLzwFailure FFailure;
};
