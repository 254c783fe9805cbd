/*
 * Keeps timers in an unsorted list, identified by window and id, with due times on the clock the
 * caller passes in. FirstDue hands out a copy and changes nothing, so Fired must follow or the
 * same timer stays due.
 */
#include "platform/user/TimerTable.h"

#include <algorithm>


// The pointer is valid only until a timer is added or removed.
TTimerTable::TTimer* TTimerTable::Find(HWND Wnd, uint32_t Id) {
  auto It = std::find_if(FTimers.begin(), FTimers.end(),
                         [&](const TTimer& T) { return T.Wnd == Wnd && T.Id == Id; });
  return It == FTimers.end() ? nullptr : &*It;
}

uint32_t TTimerTable::Set(HWND Wnd, uint32_t Id, uint32_t Interval, uint64_t Now) {
  // The classic timer never fires faster than its tick; 0 would spin.
  const uint32_t Period = std::max<uint32_t>(Interval, 1);
  if (Wnd == nullptr && Id == 0) {
    while (Find(nullptr, FNextAnonymousId) != nullptr || FNextAnonymousId == 0) ++FNextAnonymousId;
    // Zero is skipped on wrap-around because Set returns 0 for failure.
    Id = FNextAnonymousId++;
  }
  if (Id == 0) return 0;
  // Looked up before the limit check, so a full table can still restart its timers.
  if (TTimer* Existing = Find(Wnd, Id)) {
    Existing->Interval = Period;
    Existing->Due = Now + Period;
    return Id;
  }
  if (FTimers.size() >= FLimit) return 0;
  FTimers.push_back({Wnd, Id, Period, Now + Period});
  return Id;
}

bool TTimerTable::Kill(HWND Wnd, uint32_t Id) {
  auto It = std::find_if(FTimers.begin(), FTimers.end(),
                         [&](const TTimer& T) { return T.Wnd == Wnd && T.Id == Id; });
  if (It == FTimers.end()) return false;
  FTimers.erase(It);
  return true;
}

void TTimerTable::KillAllOf(HWND Wnd) {
  std::erase_if(FTimers, [&](const TTimer& T) { return T.Wnd == Wnd; });
}

std::optional<TTimerTable::TTimer> TTimerTable::FirstDue(uint64_t Now) const {
  const TTimer* Best = nullptr;
  for (const TTimer& T : FTimers)
    if (T.Due <= Now && (Best == nullptr || T.Due < Best->Due)) Best = &T;
  if (Best == nullptr) return std::nullopt;
  return *Best;
}

void TTimerTable::Fired(HWND Wnd, uint32_t Id, uint64_t Now) {
  TTimer* T = Find(Wnd, Id);
  if (T == nullptr) return;
  // A timer restarted since it was fetched keeps its new due time; this also keeps the unsigned
  // subtraction from wrapping.
  if (T->Due > Now) return;
  // With Due 100, Interval 30 and Now 175, Missed is 2 and Due becomes 190, the first step past
  // Now.
  const uint64_t Missed = (Now - T->Due) / T->Interval;
  T->Due += (Missed + 1) * T->Interval;
}

std::optional<uint64_t> TTimerTable::NextDue() const {
  std::optional<uint64_t> Next;
  for (const TTimer& T : FTimers)
    if (!Next || T.Due < *Next) Next = T.Due;
  return Next;
}
