#pragma once
// Records every progress call, so two runs can be compared call by call.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "lzw/CodecProgress.h"

namespace lzwtest {

struct TProgressCall {
  TCodecStage Stage;
  uint8_t PercentDone;
  std::string Msg;
  bool operator==(const TProgressCall&) const = default;
};

struct TProgressLog {
  std::vector<TProgressCall> Calls;
  TCodecProgress Callback() {
    return [this](TCodecStage Stage, uint8_t PercentDone, const std::string& Msg) {
      Calls.push_back({Stage, PercentDone, Msg});
    };
  }
};

}  // namespace lzwtest
