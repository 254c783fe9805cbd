/*
 * Injects keys, mouse moves and clicks into the headless backend and checks which window messages
 * come out of the queue, for which window and with which parameters. Each test works on a shown
 * form whose client area starts at screen (100, 50), so expected client coordinates are the screen
 * ones less that offset. Injected input takes effect when it is fetched: a test injects first,
 * then collects the input messages by pumping, and key state changes at that point too. Time
 * between clicks comes from the virtual clock.
 */
#include <gtest/gtest.h>

#include "tests/user/HeadlessFixture.h"

namespace {

using usertest::THeadlessTest;

class TInputTest : public THeadlessTest {
 protected:
  // The pump at the end uses up the messages caused by showing the form, so a test sees just what
  // it injects.
  void SetUp() override {
    THeadlessTest::SetUp();
    Form = MakeWindow(100, 50, 300, 200);
    ShowWindow(Form, SW_SHOW);
    Pump();
  }
  // Pumping also dispatches, so the windows have handled these messages by the time they are
  // returned. The filter is a plain number range from the first key message to the wheel; messages
  // of other kinds numbered in between pass as well.
  std::vector<TMsg> InputMessages() {
    std::vector<TMsg> Input;
    for (const TMsg& Msg : Pump())
      if (Msg.message >= WM_KEYDOWN && Msg.message <= WM_MOUSEWHEEL) Input.push_back(Msg);
    return Input;
  }
  HWND Form = nullptr;
};

TEST_F(TInputTest, KeyStrokeGivesDownCharAndUpWithTheClassicLongParameter) {
  Backend->InjectKeyStroke('A', "a");
  auto Input = InputMessages();
  ASSERT_EQ(Input.size(), 3u);
  EXPECT_EQ(Input[0].message, WM_KEYDOWN);
  EXPECT_EQ(Input[0].wParam, static_cast<uint32_t>('A'));
  EXPECT_EQ(Input[0].lParam & 0xFFFF, 1);             // repeat count
  // Neither flag is set on a first press; the release below carries both, as the key was down
  // before and is now going up. The masks apply to the whole lParam.
  EXPECT_EQ(Input[0].lParam & (KF_REPEAT | KF_UP), 0);
  EXPECT_EQ(Input[1].message, WM_CHAR);
  EXPECT_EQ(Input[1].wParam, static_cast<uint32_t>('a'));
  EXPECT_EQ(Input[2].message, WM_KEYUP);
  EXPECT_EQ(Input[2].lParam & (KF_REPEAT | KF_UP), KF_REPEAT | KF_UP);
}

TEST_F(TInputTest, AltCombinationIsASystemKey) {
  // The third argument says that Alt is held, which turns down, character and up into their WM_SYS
  // forms.
  Backend->InjectKey('X', true, true, "x");
  Backend->InjectKey('X', false, true);
  auto Input = InputMessages();
  ASSERT_EQ(Input.size(), 3u);
  EXPECT_EQ(Input[0].message, WM_SYSKEYDOWN);
  EXPECT_NE(Input[0].lParam & KF_ALTDOWN, 0);
  EXPECT_EQ(Input[1].message, WM_SYSCHAR);
  EXPECT_EQ(Input[2].message, WM_SYSKEYUP);
}

TEST_F(TInputTest, TypedTextBecomesOneCharacterMessagePerCodePoint) {
  // One key press carrying two characters: C3 A9 decodes to E9 and E2 82 AC to 20AC. With the
  // key-down that makes three messages; no release is injected.
  Backend->InjectKey('E', true, false, "\xC3\xA9\xE2\x82\xAC");  // é and the euro sign
  auto Input = InputMessages();
  ASSERT_EQ(Input.size(), 3u);
  EXPECT_EQ(Input[1].wParam, 0xE9u);
  EXPECT_EQ(Input[2].wParam, 0x20ACu);
}

TEST_F(TInputTest, KeyStateFollowsTheFetchedMessages) {
  Backend->InjectKey(VK_SHIFT, true);
  // The high bit of the state means down.
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);  // not fetched yet
  Pump();
  EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
  Backend->InjectKey(VK_SHIFT, false);
  Pump();
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(TInputTest, KeysGoToTheFocusedChild) {
  HWND Edit = MakeWindow(10, 10, 50, 20, WS_CHILD | WS_VISIBLE, Form);
  SetFocus(Edit);
  Backend->InjectKeyStroke(VK_BACK);
  auto Input = InputMessages();
  ASSERT_EQ(Input.size(), 3u);
  for (const TMsg& Msg : Input) EXPECT_EQ(Msg.hwnd, Edit);
  // Backspace yields a character message with code 8 although no text was injected with it.
  EXPECT_EQ(Input[1].wParam, 8u);
}

TEST_F(TInputTest, MouseMessagesCarryClientCoordinatesXLowYHigh) {
  struct TCase {
    int ScreenX, ScreenY;
    int ClientX, ClientY;
  };
  // The first and third cases are the corners of the 300 by 200 client area: (399, 249) less (100,
  // 50) is (299, 199), its last pixel. The pt field keeps the screen position.
  const TCase Cases[] = {{100, 50, 0, 0}, {101, 52, 1, 2}, {399, 249, 299, 199}, {350, 60, 250, 10}};
  for (const TCase& Case : Cases) {
    Backend->InjectMouseMove(Case.ScreenX, Case.ScreenY);
    auto Input = InputMessages();
    ASSERT_EQ(Input.size(), 1u);
    EXPECT_EQ(Input[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(LOWORD(Input[0].lParam), Case.ClientX);
    EXPECT_EQ(HIWORD(Input[0].lParam), Case.ClientY);
    EXPECT_EQ(Input[0].pt.x, Case.ScreenX);
    EXPECT_EQ(Input[0].pt.y, Case.ScreenY);
  }
}

TEST_F(TInputTest, ButtonsGiveTheirOwnMessages) {
  struct TCase {
    int Button;
    uint32_t Down, Up, Flag;
  };
  const TCase Cases[] = {{1, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                         {2, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
                         {3, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON}};
  for (const TCase& Case : Cases) {
    // Buttons are injected without a position, so this move sets it: (110, 70) is (10, 20) in the
    // form. The move is expected as Input[0] in every round, even when the pointer is already
    // there.
    Backend->InjectMouseMove(110, 70);
    Backend->InjectButton(Case.Button, true);
    Backend->InjectButton(Case.Button, false);
    auto Input = InputMessages();
    ASSERT_EQ(Input.size(), 3u);
    EXPECT_EQ(Input[1].message, Case.Down);
    EXPECT_EQ(Input[1].wParam & Case.Flag, Case.Flag);
    EXPECT_EQ(Input[1].lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(Input[2].message, Case.Up);
    // On release the flag of the button just let go is already cleared.
    EXPECT_EQ(Input[2].wParam & Case.Flag, 0u);
  }
}

TEST_F(TInputTest, RunOfMovesIsCoalescedToTheLatest) {
  // Ten moves queue up before anything is fetched; one message remains, with the last position,
  // 109 - 100 = 9.
  for (int X = 0; X < 10; ++X) Backend->InjectMouseMove(100 + X, 50);
  auto Input = InputMessages();
  ASSERT_EQ(Input.size(), 1u);
  EXPECT_EQ(LOWORD(Input[0].lParam), 9);
}

TEST_F(TInputTest, MouseGoesToTheChildUnderItInChildCoordinates) {
  HWND Button = MakeWindow(20, 30, 40, 20, WS_CHILD | WS_VISIBLE, Form);
  // A click gives a move, a press and a release. Screen (125, 85) is (25, 35) in the form, and
  // less the child's origin (20, 30) it is (5, 5).
  Backend->InjectClick(100 + 25, 50 + 35);
  auto Input = InputMessages();
  ASSERT_EQ(Input.size(), 3u);
  EXPECT_EQ(Input[1].hwnd, Button);
  EXPECT_EQ(Input[1].lParam, MAKELPARAM(5, 5));
}

TEST_F(TInputTest, CaptureGetsTheMouseOutsideWithNegativeCoordinates) {
  HWND Button = MakeWindow(20, 30, 40, 20, WS_CHILD | WS_VISIBLE, Form);
  SetCapture(Button);
  // The point is (10, 5) in the form, above and left of the child at (20, 30), which gives (-10,
  // -25). The signed GET_X_LPARAM and GET_Y_LPARAM are needed here, as LOWORD would read -10 as
  // 65526.
  Backend->InjectMouseMove(100 + 10, 50 + 5);
  auto Input = InputMessages();
  ASSERT_EQ(Input.size(), 1u);
  EXPECT_EQ(Input[0].hwnd, Button);
  EXPECT_EQ(GET_X_LPARAM(Input[0].lParam), -10);
  EXPECT_EQ(GET_Y_LPARAM(Input[0].lParam), -25);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TInputTest, DisabledWindowGetsNoClicks) {
  HWND Button = MakeWindow(20, 30, 40, 20, WS_CHILD | WS_VISIBLE | WS_DISABLED, Form);
  Backend->InjectClick(125, 85);
  // Checks the messages of all windows, so the press may not fall through to the form either.
  for (const TMsg& Msg : InputMessages()) EXPECT_NE(Msg.message, WM_LBUTTONDOWN);
  (void)Button;
}

TEST_F(TInputTest, DoubleClicksOnlyForWindowsThatAskForThem) {
  TCreateParams Params;
  Params.Style = WS_CHILD | WS_VISIBLE;
  Params.Parent = Form;
  Params.Width = 50;
  Params.Height = 50;
  // Double clicks are asked for window by window, through this creation parameter.
  Params.DoubleClicks = true;
  CreateWindow(Params);
  Backend->InjectClick(110, 60);
  // Virtual milliseconds, few enough for the two clicks to count as a pair.
  Backend->AdvanceClock(100);
  Backend->InjectClick(110, 60);
  std::vector<uint32_t> Downs;
  for (const TMsg& Msg : InputMessages())
    if (Msg.message == WM_LBUTTONDOWN || Msg.message == WM_LBUTTONDBLCLK) Downs.push_back(Msg.message);
  EXPECT_EQ(Downs, std::vector<uint32_t>({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));

  Backend->InjectClick(200, 100);  // on the form, which did not ask
  Backend->AdvanceClock(100);
  Backend->InjectClick(200, 100);
  Downs.clear();
  for (const TMsg& Msg : InputMessages())
    if (Msg.message == WM_LBUTTONDOWN || Msg.message == WM_LBUTTONDBLCLK) Downs.push_back(Msg.message);
  EXPECT_EQ(Downs, std::vector<uint32_t>({WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
}

}  // namespace
