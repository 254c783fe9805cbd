// The guards that replace catch-clean-up-rethrow blocks: an undo runs only
// when its own scope fails, also when the scope itself runs while another
// exception unwinds (a destructor's clean-up), and the scope's failure is
// the one the caller sees.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/kernel/ScopeGuards.h"

namespace {

int UndoneAfter(bool Fail) {
  int undone = 0;
  try {
    TUndoOnFailure undo([&] { ++undone; });
    if (Fail) throw std::runtime_error("half done");
  } catch (const std::runtime_error&) {
  }
  return undone;
}

TEST(ScopeGuards, UndoRunsOnlyWhenTheScopeFails) {
  EXPECT_EQ(UndoneAfter(false), 0);
  EXPECT_EQ(UndoneAfter(true), 1);
}

// A scope that completes inside a destructor run by another exception's
// unwinding has not failed, and one that fails there has.
struct TCleanupDuringUnwinding {
  bool Fail;
  int& Undone;
  ~TCleanupDuringUnwinding() {
    try {
      TUndoOnFailure undo([this] { ++Undone; });
      if (Fail) throw std::logic_error("clean-up failed");
    } catch (const std::logic_error&) {
    }
  }
};

TEST(ScopeGuards, ScopeInsideUnwindingCountsOnlyItsOwnFailure) {
  for (const bool fail : {false, true}) {
    int undone = 0;
    try {
      TCleanupDuringUnwinding cleanup{fail, undone};
      throw std::runtime_error("outer");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(undone, fail ? 1 : 0) << "clean-up failing: " << fail;
  }
}

TEST(ScopeGuards, AFailingUndoLeavesTheScopesFailureToTheCaller) {
  try {
    TUndoOnFailure undo([] { throw std::logic_error("undo failed"); });
    throw std::runtime_error("half done");
  } catch (const std::runtime_error& E) {
    EXPECT_STREQ(E.what(), "half done");
  }
}

TEST(ScopeGuards, RaisedFlagIsLoweredHoweverTheScopeEnds) {
  bool flag = false;
  {
    TRaisedFlag raised(flag);
    EXPECT_TRUE(flag);
  }
  EXPECT_FALSE(flag);
  try {
    TRaisedFlag raised(flag);
    throw std::runtime_error("failed while raised");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(flag);
}

}  // namespace
