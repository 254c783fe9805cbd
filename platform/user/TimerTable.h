#pragma once
// The timers of the window system: due times on the backend's clock. A due
// timer yields one WM_TIMER per fetch; its next due time keeps the phase, so
// missed periods are dropped instead of piling up.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/user/Messages.h"

class TTimerTable {
 public:
  struct TTimer {
    HWND Wnd = nullptr;
    uint32_t Id = 0;
    uint32_t Interval = 0;
    uint64_t Due = 0;
  };

  // Returns Id, or 0 when the limit is reached; an existing (Wnd, Id)
  // restarts from Now with the new interval.
  uint32_t Set(HWND Wnd, uint32_t Id, uint32_t Interval, uint64_t Now);
  bool Kill(HWND Wnd, uint32_t Id);
  void KillAllOf(HWND Wnd);
  void Clear() { FTimers.clear(); }

  // The earliest timer due by Now, if any.
  std::optional<TTimer> FirstDue(uint64_t Now) const;
  // Moves a fired timer's due time past Now.
  void Fired(HWND Wnd, uint32_t Id, uint64_t Now);
  std::optional<uint64_t> NextDue() const;

  void SetLimit(size_t Limit) { FLimit = Limit; }
  size_t Limit() const { return FLimit; }
  size_t Count() const { return FTimers.size(); }

 private:
  TTimer* Find(HWND Wnd, uint32_t Id);

  std::vector<TTimer> FTimers;
  size_t FLimit = 32;
  uint32_t FNextAnonymousId = 1;
};
