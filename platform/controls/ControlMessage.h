#pragma once
// A message as controls pass it among themselves (Perform): unlike a queued
// message its parameters are pointer-sized, so a paint message can carry the
// device context to paint into.
#include <cstdint>

struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

// Our own notifications, above the window system's numbers.
constexpr uint32_t CM_BASE = 0xB000;
constexpr uint32_t CM_MOUSEENTER = CM_BASE + 1;
constexpr uint32_t CM_MOUSELEAVE = CM_BASE + 2;
constexpr uint32_t CM_ENABLEDCHANGED = CM_BASE + 3;
constexpr uint32_t CM_VISIBLECHANGED = CM_BASE + 4;
constexpr uint32_t CM_COLORCHANGED = CM_BASE + 5;
constexpr uint32_t CM_FONTCHANGED = CM_BASE + 6;
constexpr uint32_t CM_TEXTCHANGED = CM_BASE + 7;
