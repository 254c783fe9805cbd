#pragma once
// How the LZW codec reports its work to whoever asked for it.
#include <cstdint>
#include <functional>
#include <string>

enum TCodecStage : uint8_t { stBegin = 0, stRunning = 1, stEnd = 2 };

// PercentDone is 0 to 100 (the encoder's interlaced reports may pass 100 on
// the last row); Msg is empty unless the work ended with an exception, when it
// carries that exception's message. An empty function means "not assigned".
using TCodecProgress = std::function<void(TCodecStage Stage, uint8_t PercentDone, const std::string& Msg)>;
