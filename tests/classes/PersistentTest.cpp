/*
 * Checks what Assign does between two persistent objects. The destination's Assign gives the
 * source's AssignTo the chance to do the copy, so a TZ can fill a TY that knows nothing of TZ. A
 * pair that neither side handles ends in an EConvertError, whose text AssignMessage hands back for
 * comparison.
 */
#include "platform/classes/Object.h"

#include <gtest/gtest.h>

#include "platform/classes/Exceptions.h"

namespace {

class TX : public TPersistent {
 public:
  std::string ClassName() const override { return "TX"; }
};

class TY : public TPersistent {
 public:
  std::string ClassName() const override { return "TY"; }
  int Value = 0;
};

// A source that knows how to copy itself into a TY.
class TZ : public TPersistent {
 public:
  std::string ClassName() const override { return "TZ"; }

 protected:
  void AssignTo(TPersistent* Dest) override {
    if (auto* y = dynamic_cast<TY*>(Dest)) {
      y->Value = 42;
      return;
    }
    // A destination other than a TY goes on to the base, which raises the failure: z to x gives
    // "Cannot assign a TZ to a TX". Without this call the assignment would silently do nothing.
    TPersistent::AssignTo(Dest);
  }
};

std::string AssignMessage(TPersistent& Dest, TPersistent* Source) {
  try {
    Dest.Assign(Source);
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

TEST(PersistentAssign, DefaultFailureNamesSourceThenDestination) {
  TX x;
  TY y;
  TZ z;
  EXPECT_EQ(AssignMessage(y, &x), "Cannot assign a TX to a TY");
  EXPECT_EQ(AssignMessage(x, &y), "Cannot assign a TY to a TX");
  EXPECT_EQ(AssignMessage(x, &z), "Cannot assign a TZ to a TX");
  EXPECT_EQ(AssignMessage(y, nullptr), "Cannot assign a nil to a TY");
}

TEST(PersistentAssign, SourceThatKnowsTheDestinationAssignsItself) {
  TY y;
  TZ z;
  y.Assign(&z);
  EXPECT_EQ(y.Value, 42);
}

}  // namespace
