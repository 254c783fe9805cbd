/*
 * Turns a failure code into the fixed text that what() returns, and keeps the code itself in the
 * exception for Failure().
 */
#include "lzw/LzwError.h"

namespace {
const char* TextOf(TLzwFailure Failure) {
  switch (Failure) {
    case TLzwFailure::CodeSizeRange: return "GIF code size not in range 2 to 9";
    case TLzwFailure::CorruptData: return "GIF encoded data is corrupt";
    case TLzwFailure::Truncated: break;
  }
  return "GIF code stream ends inside a block";
}
}  // namespace

ELzwError::ELzwError(TLzwFailure Failure) : std::runtime_error(TextOf(Failure)), FFailure(Failure) {}
