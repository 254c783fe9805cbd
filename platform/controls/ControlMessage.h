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
