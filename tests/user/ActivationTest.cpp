/*
 * Checks which window is active and which has the focus after windows are shown, hidden, clicked
 * or destroyed, and how the messages about it travel. Sent messages go straight to the window
 * procedure and so into Received; queued ones get there when Pump fetches and dispatches them.
 * Tests of sent messages therefore read Received before any Pump, and clear it first where earlier
 * steps would have left matching entries.
 */
#include <gtest/gtest.h>

#include "tests/user/HeadlessFixture.h"

namespace {

using usertest::THeadlessTest;

bool IsActivation(uint32_t Message) {
  return Message == WM_ACTIVATE || Message == WM_NCACTIVATE || Message == WM_ACTIVATEAPP;
}

TEST_F(THeadlessTest, ShowingActivatesBySendingSoTheQueueNeverSeesIt) {
  HWND Wnd = MakeWindow(0, 0, 100, 100, WS_POPUP, nullptr, WS_EX_TOPMOST);
  ShowWindow(Wnd, SW_SHOWMAXIMIZED);
  EXPECT_EQ(GetActiveWindow(), Wnd);
  EXPECT_EQ(GetFocus(), Wnd);
  bool SawActivate = false;
  // Nothing has been pumped yet, so whatever is in Received was sent.
  for (const auto& R : Received)
    if (R.Message == WM_ACTIVATE && R.WParam == WA_ACTIVE) SawActivate = true;
  EXPECT_TRUE(SawActivate);
  for (const TMsg& Msg : Pump()) EXPECT_FALSE(IsActivation(Msg.message)) << std::hex << Msg.message;
}

TEST_F(THeadlessTest, ShowingWithoutActivationLeavesTheActiveWindow) {
  HWND First = MakeWindow(0, 0, 10, 10);
  HWND Second = MakeWindow(20, 0, 10, 10);
  ShowWindow(First, SW_SHOW);
  // Second is shown last and would be active after SW_SHOW; SW_SHOWNA must leave that to First.
  ShowWindow(Second, SW_SHOWNA);
  EXPECT_EQ(GetActiveWindow(), First);
}

TEST_F(THeadlessTest, FocusTakenByAnotherClientArrivesQueued) {
  HWND Wnd = MakeWindow(0, 0, 100, 100);
  ShowWindow(Wnd, SW_SHOW);
  // Emptying the queue here means that what the next Pump returns comes from the loss of focus.
  Pump();
  Backend->InjectFocusToOtherClient();
  // The active window is gone at once, before its messages are fetched.
  EXPECT_EQ(GetActiveWindow(), nullptr);
  std::vector<TMsg> Activations;
  for (const TMsg& Msg : Pump())
    if (IsActivation(Msg.message)) Activations.push_back(Msg);
  // The order counts as well as the number: the window hears WM_ACTIVATE before the WM_ACTIVATEAPP
  // whose 0 says that the program is no longer active.
  ASSERT_EQ(Activations.size(), 3u);
  EXPECT_EQ(Activations[1].message, WM_ACTIVATE);
  EXPECT_EQ(Activations[1].wParam, WA_INACTIVE);
  EXPECT_EQ(Activations[1].hwnd, Wnd);
  EXPECT_EQ(Activations[2].message, WM_ACTIVATEAPP);
  EXPECT_EQ(Activations[2].wParam, 0u);
}

TEST_F(THeadlessTest, HidingTheActiveWindowActivatesItsOwner) {
  HWND Dialog = MakeWindow(0, 0, 100, 100, WS_CAPTION);
  ShowWindow(Dialog, SW_SHOW);
  // For a window without WS_CHILD the parent given is its owner, so Dialog owns Screen.
  HWND Screen = MakeWindow(0, 0, 800, 600, WS_POPUP, Dialog, WS_EX_TOPMOST);
  ShowWindow(Screen, SW_SHOWMAXIMIZED);
  EXPECT_EQ(GetActiveWindow(), Screen);
  // Showing Dialog already sent it a WM_ACTIVATE with WA_ACTIVE; left in the list, that would
  // satisfy the check below without the hiding having done anything.
  Received.clear();
  ShowWindow(Screen, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), Dialog);
  EXPECT_EQ(GetFocus(), Dialog);
  bool ScreenDeactivated = false, DialogActivated = false;
  for (const auto& R : Received) {
    if (R.Wnd == Screen && R.Message == WM_ACTIVATE && R.WParam == WA_INACTIVE) ScreenDeactivated = true;
    if (R.Wnd == Dialog && R.Message == WM_ACTIVATE && R.WParam == WA_ACTIVE) DialogActivated = true;
  }
  EXPECT_TRUE(ScreenDeactivated);
  EXPECT_TRUE(DialogActivated);
}

TEST_F(THeadlessTest, ActivationGivesTheFocusBackToTheControlThatHadIt) {
  HWND Form = MakeWindow(0, 0, 100, 100);
  HWND Edit = MakeWindow(5, 5, 50, 20, WS_CHILD | WS_VISIBLE, Form);
  HWND Other = MakeWindow(200, 0, 50, 50);
  ShowWindow(Form, SW_SHOW);
  SetFocus(Edit);
  // This takes the focus from Edit, a child of Form. Activating Form later names only the form, so
  // the focus can return to Edit only if it was remembered.
  ShowWindow(Other, SW_SHOW);
  EXPECT_EQ(GetFocus(), Other);
  SetActiveWindow(Form);
  EXPECT_EQ(GetFocus(), Edit);
}

TEST_F(THeadlessTest, FocusMovesWithKillAndSetMessages) {
  HWND Form = MakeWindow(0, 0, 100, 100);
  HWND A = MakeWindow(0, 0, 10, 10, WS_CHILD | WS_VISIBLE, Form);
  HWND B = MakeWindow(20, 0, 10, 10, WS_CHILD | WS_VISIBLE, Form);
  ShowWindow(Form, SW_SHOW);
  SetFocus(A);
  Received.clear();
  // SetFocus returns the window that had the focus before. The loser is told before the gainer,
  // and the cleared list holds just those two messages.
  EXPECT_EQ(SetFocus(B), A);
  ASSERT_EQ(Received.size(), 2u);
  EXPECT_EQ(Received[0].Wnd, A);
  EXPECT_EQ(Received[0].Message, WM_KILLFOCUS);
  EXPECT_EQ(Received[1].Wnd, B);
  EXPECT_EQ(Received[1].Message, WM_SETFOCUS);
}

TEST_F(THeadlessTest, ClickOnAnInactiveWindowActivatesIt) {
  HWND Left = MakeWindow(0, 0, 100, 100);
  HWND Right = MakeWindow(200, 0, 100, 100);
  ShowWindow(Left, SW_SHOW);
  ShowWindow(Right, SW_SHOW);
  // Right was shown last and is active; 50, 50 lies in Left, which covers 0 to 100, while Right
  // starts at 200.
  Backend->InjectClick(50, 50);
  EXPECT_EQ(GetActiveWindow(), Left);
}

TEST_F(THeadlessTest, DestroyingTheActiveWindowActivatesAnother) {
  HWND A = MakeWindow(0, 0, 10, 10);
  HWND B = MakeWindow(20, 0, 10, 10);
  ShowWindow(A, SW_SHOW);
  ShowWindow(B, SW_SHOW);
  // Neither window owns the other, so unlike the hiding case the successor is not found through
  // ownership.
  DestroyWindow(B);
  EXPECT_EQ(GetActiveWindow(), A);
}

}  // namespace
