// Input from the backend turned into queued messages, and the window
// manager's answers to the other backend notifications.
#include <cstdlib>

#include "platform/user/RectMath.h"
#include "platform/user/WindowManager.h"

namespace {

constexpr uint64_t DoubleClickTime = 500;
constexpr int DoubleClickDistance = 4;

// A byte that does not start a valid sequence stands for its Latin-1 character.
std::vector<char32_t> DecodeUtf8(const std::string& Text) {
  std::vector<char32_t> Codes;
  for (size_t I = 0; I < Text.size();) {
    const auto Lead = static_cast<uint8_t>(Text[I]);
    // Extra is the number of continuation bytes the lead byte promises, or -1 for a byte that
    // cannot lead. For C3 A9, Extra is 1, the lead keeps its low five bits (3), and 3 << 6 | 0x29
    // gives 0xE9.
    const int Extra = Lead < 0x80 ? 0 : (Lead & 0xE0) == 0xC0 ? 1 : (Lead & 0xF0) == 0xE0 ? 2
                    : (Lead & 0xF8) == 0xF0 ? 3 : -1;
    // A sequence cut off by the end of the text is invalid, and this check also keeps the loop
    // below inside the string.
    bool Valid = Extra >= 0 && I + static_cast<size_t>(Extra) < Text.size();
    char32_t Code = Extra <= 0 ? Lead : (Lead & (0x7F >> (Extra + 1)));
    for (int K = 1; Valid && K <= Extra; ++K) {
      const auto Next = static_cast<uint8_t>(Text[I + static_cast<size_t>(K)]);
      Valid = (Next & 0xC0) == 0x80;
      Code = (Code << 6) | (Next & 0x3F);
    }
    if (!Valid) {
      // Only the lead byte is used up, so the bytes after it are decoded afresh and a valid
      // character among them survives.
      Codes.push_back(Lead);
      ++I;
      continue;
    }
    Codes.push_back(Code);
    I += static_cast<size_t>(1 + Extra);
  }
  return Codes;
}

int32_t KeyLParam(const TKeyInput& Key) {
  // The low word is a repeat count of 1, with the scan code above it.
  int32_t LParam = 1 | (static_cast<int32_t>(Key.ScanCode) << 16);
  if (Key.Alt) LParam |= KF_ALTDOWN;
  // A release carries KF_REPEAT as well, because the key was down before it.
  if (Key.Repeat || !Key.Down) LParam |= KF_REPEAT;
  if (!Key.Down) LParam |= KF_UP;
  return LParam;
}

}  // namespace

void TWindowManager::PostInput(HWND Wnd, uint32_t Message, uint32_t WParam, int32_t LParam) {
  Post(Wnd, Message, WParam, LParam);
}

void TWindowManager::KeyInput(HWND TopLevel, const TKeyInput& Key) {
  if (Find(TopLevel) == nullptr) return;
  // The focus gets the key only if it lies within the window the backend named; otherwise that
  // top-level window gets it itself.
  const HWND Target = FFocus != nullptr && InTree(TopLevel, FFocus) ? FFocus : TopLevel;
  const bool System = Key.Alt || Key.VirtualKey == VK_MENU || Key.VirtualKey == VK_F10;
  const uint32_t Message = Key.Down ? (System ? WM_SYSKEYDOWN : WM_KEYDOWN) : (System ? WM_SYSKEYUP : WM_KEYUP);
  const int32_t LParam = KeyLParam(Key);
  PostInput(Target, Message, Key.VirtualKey, LParam);
  if (!Key.Down) return;
  // Characters are queued right behind their key-down with the same LParam, one message for each
  // code point. Releases produce none.
  for (char32_t Code : DecodeUtf8(Key.Text))
    PostInput(Target, Key.Alt ? WM_SYSCHAR : WM_CHAR, static_cast<uint32_t>(Code), LParam);
}

HWND TWindowManager::MouseTarget(HWND TopLevel, POINT Client, POINT& TargetClient) const {
  // The position travels through screen coordinates because a captured window may belong to
  // another top-level window. With the top-level window at (100,50), a pointer at (30,40) is
  // (130,90) on screen; for a child at (20,10), whose origin is (120,60), that becomes (10,30).
  // Under capture the result can be negative or beyond the target's size.
  const POINT Origin = ClientOriginOnScreen(TopLevel);
  const POINT Screen{Client.x + Origin.x, Client.y + Origin.y};
  HWND Target = FCapture != nullptr ? FCapture : ChildAt(TopLevel, Client);
  if (Target == nullptr) return nullptr;
  const POINT TargetOrigin = ClientOriginOnScreen(Target);
  TargetClient = POINT{Screen.x - TargetOrigin.x, Screen.y - TargetOrigin.y};
  return Target;
}

uint32_t TWindowManager::MouseFlags(uint32_t Buttons) const { return Buttons; }

void TWindowManager::PointerMoved(HWND TopLevel, POINT Client, uint32_t Buttons) {
  if (Find(TopLevel) == nullptr) return;
  const POINT Origin = ClientOriginOnScreen(TopLevel);
  FLastPointer = POINT{Client.x + Origin.x, Client.y + Origin.y};
  POINT At{};
  const HWND Target = MouseTarget(TopLevel, Client, At);
  if (Target == nullptr) return;
  const int32_t LParam = MAKELPARAM(At.x, At.y);
  // Motion piles up faster than it is handled; only the latest position of
  // a run of moves to one window matters.
  if (!FQueue.empty() && FQueue.back().message == WM_MOUSEMOVE && FQueue.back().hwnd == Target) {
    FQueue.back().wParam = MouseFlags(Buttons);
    FQueue.back().lParam = LParam;
    // The entry is changed in place without passing through Post, so its position and time are
    // renewed here.
    FQueue.back().pt = FLastPointer;
    FQueue.back().time = TickCount();
    return;
  }
  PostInput(Target, WM_MOUSEMOVE, MouseFlags(Buttons), LParam);
}

void TWindowManager::ButtonInput(HWND TopLevel, int Button, bool Down, POINT Client, uint32_t Buttons) {
  TWindow* Window = Find(TopLevel);
  // Buttons 1 to 3 index the message tables below, so other numbers must be turned away first.
  if (Window == nullptr || Button < 1 || Button > 3) return;
  const POINT Origin = ClientOriginOnScreen(TopLevel);
  FLastPointer = POINT{Client.x + Origin.x, Client.y + Origin.y};
  // Activation comes before the target is looked up, because its handlers run at once and may move
  // the capture or destroy windows. Window is not used after this point.
  if (Down && FActive != TopLevel && Window->Enabled && Window->Visible) Activate(TopLevel, WA_CLICKACTIVE);
  POINT At{};
  const HWND Target = MouseTarget(TopLevel, Client, At);
  TWindow* TargetWindow = Find(Target);
  // A press on a disabled child is dropped, not handed to the window beneath it.
  if (TargetWindow == nullptr || !TargetWindow->Enabled) return;
  static constexpr uint32_t DownMessages[] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
  static constexpr uint32_t UpMessages[] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
  static constexpr uint32_t DoubleMessages[] = {WM_LBUTTONDBLCLK, WM_MBUTTONDBLCLK, WM_RBUTTONDBLCLK};
  uint32_t Message = (Down ? DownMessages : UpMessages)[Button - 1];
  if (Down) {
    const uint64_t Now = FDriver->Now();
    // Both presses must hit the same window with the same button. A press at (100,100) at time
    // 1000 followed by one at (103,98) at time 1400 is a double click: 400, 3 and 2 are all within
    // the limits.
    const bool Double = TargetWindow->DoubleClicks && FLastClick.Wnd == Target && FLastClick.Button == Button &&
                        Now - FLastClick.Time <= DoubleClickTime &&
                        std::abs(FLastClick.Pos.x - FLastPointer.x) <= DoubleClickDistance &&
                        std::abs(FLastClick.Pos.y - FLastPointer.y) <= DoubleClickDistance;
    if (Double) {
      Message = DoubleMessages[Button - 1];
      // Forgetting the click makes a third quick press an ordinary one that can start a new pair.
      FLastClick = TLastClick{};
    } else {
      FLastClick = TLastClick{Target, Button, Now, FLastPointer};
    }
  }
  PostInput(Target, Message, MouseFlags(Buttons), MAKELPARAM(At.x, At.y));
}

void TWindowManager::WheelInput(HWND TopLevel, int Delta, POINT Client, uint32_t Buttons) {
  if (Find(TopLevel) == nullptr) return;
  const POINT Origin = ClientOriginOnScreen(TopLevel);
  const HWND Target = FFocus != nullptr && InTree(TopLevel, FFocus) ? FFocus : TopLevel;
  // Buttons go in the low word and the delta in the high word. The 16-bit cast keeps the sign
  // bits, so -120 is stored as 0xFF88 and does not spill into the buttons.
  const uint32_t WParam = static_cast<uint32_t>(MAKELONG(static_cast<uint16_t>(Buttons), static_cast<uint16_t>(Delta)));
  // Unlike the other mouse messages, this one carries screen coordinates, and it goes to the
  // focus, not to the window under the pointer.
  PostInput(Target, WM_MOUSEWHEEL, WParam, MAKELPARAM(Client.x + Origin.x, Client.y + Origin.y));
}

void TWindowManager::Configured(HWND TopLevel, const RECT& ClientOnScreen) {
  // The shared pointer keeps the record readable even if the WM_SIZE handler destroys the window.
  std::shared_ptr<TWindow> Window = Shared(TopLevel);
  if (!Window || Window->IsChild()) return;
  const RECT Old = Window->Bounds;
  Window->Bounds = ClientOnScreen;
  // Compared against the old bounds, so a notification that changes nothing sends no messages.
  const bool Sized = Window->Width() != Old.right - Old.left || Window->Height() != Old.bottom - Old.top;
  const bool Moved = ClientOnScreen.left != Old.left || ClientOnScreen.top != Old.top;
  if (Sized) {
    ResizeSurface(*Window);
    Invalidate(TopLevel, nullptr, true);
    Send(TopLevel, WM_SIZE, Window->Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
         MAKELPARAM(Window->Width(), Window->Height()));
  }
  if (Moved && Find(TopLevel)) Send(TopLevel, WM_MOVE, 0, MAKELPARAM(ClientOnScreen.left, ClientOnScreen.top));
}

// Posted, not sent: nothing is destroyed here, and the window decides when it handles the message.
void TWindowManager::CloseRequested(HWND TopLevel) { Post(TopLevel, WM_CLOSE, 0, 0); }
