#pragma once
// Guards for what a scope sets up for its own length or puts back when it
// fails: the clean-up lives in a destructor, so every way out of the scope,
// an exception's included, takes it.
#include <exception>
#include <utility>

// A flag raised for the length of a scope, for the re-entry and echo checks
// that read it, and lowered however the scope ends.
class TRaisedFlag {
 public:
  explicit TRaisedFlag(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TRaisedFlag() { FFlag = false; }
  TRaisedFlag(const TRaisedFlag&) = delete;
  TRaisedFlag& operator=(const TRaisedFlag&) = delete;

 private:
  bool& FFlag;
};

// Runs Undo when an exception leaves the guarded scope, and nothing when the
// scope completes: Undo takes back what the scope had half done. A failure
// of Undo itself is dropped, so the one that ended the scope is reported.
template <class TUndo>
class TUndoOnFailure {
 public:
  explicit TUndoOnFailure(TUndo Undo) : FUndo(std::move(Undo)), FPending(std::uncaught_exceptions()) {}
  ~TUndoOnFailure() {
    if (std::uncaught_exceptions() <= FPending) return;
    try {
      FUndo();
    } catch (...) {
    }
  }
  TUndoOnFailure(const TUndoOnFailure&) = delete;
  TUndoOnFailure& operator=(const TUndoOnFailure&) = delete;

 private:
  TUndo FUndo;
  int FPending;  // exceptions already in flight when the scope began
};
