/*
 * Checks how messages travel: posted ones wait in the queue until they are fetched and dispatched,
 * sent ones run the window procedure directly. It also fixes the order in which the queue serves
 * its sources, and what happens to messages when a window is destroyed, closed or absent. Windows
 * from MakeWindow log what their procedure gets in Received, which tests clear after the setup
 * messages so that just the step under test counts.
 */
#include <gtest/gtest.h>

#include "tests/user/HeadlessFixture.h"

namespace {

using usertest::THeadlessTest;

TEST_F(THeadlessTest, PostedMessagesComeInPostingOrderBeforeQuitPaintAndTimers) {
  HWND Wnd = MakeWindow(0, 0, 10, 10);
  ShowWindow(Wnd, SW_SHOWNA);
  // Uses up the paint caused by showing, so the one expected later comes from InvalidateRect.
  Pump();
  // The sources are made ready roughly in the reverse of the order expected, so the order in which
  // they were set up cannot explain the result.
  SetTimer(Wnd, 7, 10);
  Backend->AdvanceClock(10);
  InvalidateRect(Wnd, nullptr, false);
  PostQuitMessage(3);
  PostMessage(Wnd, WM_USER + 1, 0, 0);
  PostMessage(Wnd, WM_USER + 2, 0, 0);

  std::vector<uint32_t> Order;
  TMsg Msg;
  // PeekMessage answers true for WM_QUIT too, so the loop goes on to the paint and the timer
  // behind it.
  while (PeekMessage(&Msg, PM_REMOVE)) {
    Order.push_back(Msg.message);
    if (Msg.message == WM_QUIT) {
      EXPECT_EQ(Msg.wParam, 3u);
    }
    DispatchMessage(&Msg);
    // Ends the loop if a paint or timer keeps coming back, so the comparison fails instead of the
    // test hanging.
    if (Order.size() > 10) break;
  }
  const std::vector<uint32_t> Expected{WM_USER + 1, WM_USER + 2, WM_QUIT, WM_PAINT, WM_TIMER};
  EXPECT_EQ(Order, Expected);
}

TEST_F(THeadlessTest, SentMessageRunsAtOnceAndNeverPassesTheQueue) {
  HWND Wnd = MakeWindow(0, 0, 10, 10);
  Pump();
  Received.clear();
  EXPECT_EQ(SendMessage(Wnd, WM_USER + 5, 1, 2), 0);
  ASSERT_EQ(Received.size(), 1u);
  EXPECT_EQ(Received[0].Message, WM_USER + 5u);
  EXPECT_EQ(Received[0].WParam, 1u);
  EXPECT_EQ(Received[0].LParam, 2);
  TMsg Msg;
  // The sent message left no trace in the queue.
  EXPECT_FALSE(PeekMessage(&Msg, PM_REMOVE));
}

TEST_F(THeadlessTest, PostedMessageWaitsForDispatch) {
  HWND Wnd = MakeWindow(0, 0, 10, 10);
  Pump();
  Received.clear();
  ASSERT_TRUE(PostMessage(Wnd, WM_USER, 9, -1));
  EXPECT_TRUE(Received.empty());
  TMsg Msg;
  // Fetching alone does not call the procedure; Received stays empty until the dispatch.
  ASSERT_TRUE(GetMessage(&Msg));
  EXPECT_EQ(Msg.message, WM_USER);
  EXPECT_EQ(Msg.lParam, -1);
  EXPECT_TRUE(Received.empty());
  DispatchMessage(&Msg);
  ASSERT_EQ(Received.size(), 1u);
}

TEST_F(THeadlessTest, PeekWithoutRemoveLeavesTheMessage) {
  HWND Wnd = MakeWindow(0, 0, 10, 10);
  Pump();
  PostMessage(Wnd, WM_USER, 0, 0);
  TMsg Msg;
  ASSERT_TRUE(PeekMessage(&Msg, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessage(&Msg, PM_REMOVE));
  EXPECT_EQ(Msg.message, WM_USER);
  EXPECT_FALSE(PeekMessage(&Msg, PM_REMOVE));
}

TEST_F(THeadlessTest, GetMessageAnswersFalseForQuit) {
  PostQuitMessage(0);
  TMsg Msg;
  EXPECT_FALSE(GetMessage(&Msg));
  // The message is filled in even though the answer is false.
  EXPECT_EQ(Msg.message, WM_QUIT);
}

TEST_F(THeadlessTest, DestroyedWindowLosesItsQueuedMessagesAndRefusesNewOnes) {
  HWND Wnd = MakeWindow(0, 0, 10, 10);
  // Queued while the window is alive; destroying the window must remove it.
  PostMessage(Wnd, WM_USER, 0, 0);
  ASSERT_TRUE(DestroyWindow(Wnd));
  EXPECT_FALSE(IsWindow(Wnd));
  EXPECT_FALSE(PostMessage(Wnd, WM_USER, 0, 0));
  EXPECT_EQ(SendMessage(Wnd, WM_USER, 0, 0), 0);
  // Drops what creation and destruction logged, so anything found after Pump would be the stale
  // message.
  Received.clear();
  Pump();
  EXPECT_TRUE(Received.empty());
}

TEST_F(THeadlessTest, WindowDestroyedFromItsOwnProcedureFinishesTheCall) {
  HWND Wnd = nullptr;
  int Calls = 0;
  TCreateParams Params;
  Params.Width = 10;
  Params.Height = 10;
  Params.Proc = [&](TMsg& Msg) {
    if (Msg.message == WM_USER) {
      // The window goes away while its own procedure is running. The closure must live until the
      // call returns, since the next line still uses its captured reference.
      DestroyWindow(Msg.hwnd);
      ++Calls;  // still running on a live closure
    }
    return 0;
  };
  Wnd = CreateWindow(Params);
  PostMessage(Wnd, WM_USER, 0, 0);
  Pump();
  EXPECT_EQ(Calls, 1);
  EXPECT_FALSE(IsWindow(Wnd));
}

TEST_F(THeadlessTest, DefaultCloseDestroysTheWindow) {
  HWND Wnd = MakeWindow(0, 0, 10, 10);
  // The request arrives as WM_CLOSE, and the default handling answers it by destroying the window.
  Backend->InjectCloseRequest(Wnd);
  Pump();
  EXPECT_FALSE(IsWindow(Wnd));
  EXPECT_EQ(CountOf(WM_CLOSE), 1u);
  EXPECT_EQ(CountOf(WM_DESTROY), 1u);
}

TEST_F(THeadlessTest, ChildrenGetDestroyWithTheirParent) {
  HWND Parent = MakeWindow(0, 0, 50, 50);
  HWND Child = MakeWindow(5, 5, 10, 10, WS_CHILD, Parent);
  DestroyWindow(Parent);
  EXPECT_FALSE(IsWindow(Child));
  // Exactly these two, so the child hears of its end once.
  EXPECT_EQ(ReceivedBy(Child), std::vector<uint32_t>({WM_CREATE, WM_DESTROY}));
}

TEST_F(THeadlessTest, ThreadMessageHasNoWindowAndDispatchesNowhere) {
  ASSERT_TRUE(PostMessage(nullptr, WM_USER, 4, 0));
  TMsg Msg;
  ASSERT_TRUE(PeekMessage(&Msg, PM_REMOVE));
  EXPECT_EQ(Msg.hwnd, nullptr);
  EXPECT_EQ(DispatchMessage(&Msg), 0);
}

TEST_F(THeadlessTest, WaitingWithNothingToComeFailsInsteadOfHanging) {
  TMsg Msg;
  // No message, timer or input can ever arrive here, so waiting would last forever; the wait
  // throws instead.
  EXPECT_THROW(GetMessage(&Msg), std::logic_error);
}

}  // namespace
