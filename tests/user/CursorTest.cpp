/*
 * Checks the cursor's display count, its position and the screen size through the public calls,
 * with Backend supplying pointer moves and telling whether the cursor is hidden.
 */
#include <gtest/gtest.h>

#include "tests/user/HeadlessFixture.h"

namespace {

using usertest::THeadlessTest;

TEST_F(THeadlessTest, CursorCountNestsAndHidesBelowZero) {
  struct TStep {
    bool Show;
    int Count;
    bool Hidden;
  };
  // The count starts at 0 and carries over from step to step, so the order matters. The cursor is
  // hidden below 0: two hides give -2, and only the second show, back at 0, reveals it.
  const TStep Steps[] = {
      {false, -1, true}, {false, -2, true}, {true, -1, true},  // one show does not undo two hides
      {true, 0, false},  {true, 1, false},  {false, 0, false}, {false, -1, true},
  };
  for (const TStep& Step : Steps) {
    EXPECT_EQ(ShowCursor(Step.Show), Step.Count);
    EXPECT_EQ(CursorDisplayCount(), Step.Count);
    EXPECT_EQ(Backend->CursorHidden(), Step.Hidden) << "count " << Step.Count;
  }
}

TEST_F(THeadlessTest, CursorPositionIsThePointers) {
  Backend->InjectMouseMove(123, 45);
  POINT At;
  ASSERT_TRUE(GetCursorPos(&At));
  EXPECT_EQ(At.x, 123);
  EXPECT_EQ(At.y, 45);
  SetCursorPos(7, 8);
  GetCursorPos(&At);
  EXPECT_EQ(At.x, 7);
  EXPECT_EQ(At.y, 8);
}

TEST_F(THeadlessTest, ScreenSizeIsTheVirtualScreens) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), ScreenWidth);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), ScreenHeight);
}

}  // namespace
