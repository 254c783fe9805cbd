#pragma once
// Working memory that lives on from one use to the next on the same thread,
// so the frames of an animation neither allocate nor fault in fresh pages
// each time. A use that starts while another is under way on the same thread
// (a progress handler that decodes another picture) gets memory of its own.
#include <memory>

template <typename T>
class TThreadScratch {
 public:
  TThreadScratch() {
    TSlot& slot = Slot();
    if (slot.Busy) {
      FOwn = std::make_unique<T>();
      FValue = FOwn.get();
    } else {
      if (!slot.Value) slot.Value = std::make_unique<T>();
      slot.Busy = true;
      FValue = slot.Value.get();
    }
  }
  ~TThreadScratch() {
    if (!FOwn) Slot().Busy = false;
  }
  TThreadScratch(const TThreadScratch&) = delete;
  TThreadScratch& operator=(const TThreadScratch&) = delete;

  T& operator*() const { return *FValue; }
  T* operator->() const { return FValue; }

 private:
  struct TSlot {
    std::unique_ptr<T> Value;
    bool Busy = false;
  };
  static TSlot& Slot() {
    thread_local TSlot slot;
    return slot;
  }

  std::unique_ptr<T> FOwn;
  T* FValue = nullptr;
};
