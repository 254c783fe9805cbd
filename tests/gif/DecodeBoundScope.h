#pragma once
// What the memory-bound tests share: a bound set for one test, and the
// message of the failure an action raises.
#include <cstdint>
#include <functional>
#include <string>

#include "gif/DecodeBound.h"
#include "platform/classes/Exceptions.h"

namespace support {

// The bound for one test, the default back afterwards.
class BoundScope {
 public:
  explicit BoundScope(uint64_t Pixels) { SetGIFPixelBound(Pixels); }
  ~BoundScope() { SetGIFPixelBound(DefaultGIFPixelBound); }
  BoundScope(const BoundScope&) = delete;
  BoundScope& operator=(const BoundScope&) = delete;
};

// The message of the Exception Action raises, empty when it raises none.
inline std::string FailureOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const Exception& E) {
    return E.Message();
  }
  return {};
}

}  // namespace support
