// The message queue of the window manager: posting, sending, fetching in
// the classic order and dispatching.
#include <algorithm>

#include "platform/user/RectMath.h"
#include "platform/user/WindowManager.h"

// Posted messages wait in FQueue, and Fetch is the one way out: it lets the driver deliver input,
// asks TryFetch for a message, flushes presents when there is none and then perhaps sleeps. Quit,
// paint and timer messages are never queued here; TryFetch makes them up when the queue is empty.
// Dispatch and Send call the window procedure directly, and TryFetch updates the key states only
// when a message is really removed.
bool TWindowManager::Post(HWND Wnd, uint32_t Message, uint32_t WParam, int32_t LParam) {
  if (Wnd != nullptr && Find(Wnd) == nullptr) return false;
  TMsg Msg;
  Msg.hwnd = Wnd;
  Msg.message = Message;
  Msg.wParam = WParam;
  Msg.lParam = LParam;
  Msg.time = TickCount();
  Msg.pt = FLastPointer;
  FQueue.push_back(Msg);
  return true;
}

int32_t TWindowManager::Send(HWND Wnd, uint32_t Message, uint32_t WParam, int32_t LParam) {
  std::shared_ptr<TWindow> Window = Shared(Wnd);
  if (!Window) return 0;
  TMsg Msg;
  Msg.hwnd = Wnd;
  Msg.message = Message;
  Msg.wParam = WParam;
  Msg.lParam = LParam;
  Msg.time = TickCount();
  Msg.pt = FLastPointer;
  // The record (and so the procedure) outlives a DestroyWindow from inside.
  TWindowProc Proc = Window->Proc;
  return Proc ? Proc(Msg) : DefWindowProc(Msg);
}

int32_t TWindowManager::Dispatch(const TMsg* Msg) {
  if (Msg == nullptr || Msg->hwnd == nullptr) return 0;
  std::shared_ptr<TWindow> Window = Shared(Msg->hwnd);
  if (!Window) return 0;
  TMsg Copy = *Msg;
  // A copy, so a procedure that calls SetWindowProc on its own window does not destroy the
  // function that is running.
  TWindowProc Proc = Window->Proc;
  if (Copy.message != WM_PAINT) return Proc ? Proc(Copy) : DefWindowProc(Copy);

  // A procedure that does not paint (or fails while painting) must not make
  // the same paint come back for ever.
  struct TValidateAfterPaint {
    TWindowManager& Manager;
    HWND Wnd;
    ~TValidateAfterPaint() {
      // Runs on return and on an exception alike. Presenting waits until no window of the tree has
      // an update left, so parent and children appear together.
      Manager.Validate(Wnd, nullptr);
      const HWND TopLevel = Manager.TopLevelOf(Wnd);
      if (TopLevel != nullptr && !Manager.TreeHasUpdate(TopLevel)) Manager.FlushPresents();
    }
  } Guard{*this, Copy.hwnd};
  return Proc ? Proc(Copy) : DefWindowProc(Copy);
}

// Queues nothing, so messages posted later still come before WM_QUIT; a second call replaces a
// code not yet fetched.
void TWindowManager::PostQuit(int ExitCode) { FQuitCode = ExitCode; }

void TWindowManager::NoteFetched(const TMsg& Msg) {
  const uint32_t Key = Msg.wParam & 0xFF;
  switch (Msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Autorepeat finds 0x80 set and leaves the toggle alone: from 0x00, press gives 0x81, repeat
      // 0x81, release 0x01, the next press 0x80.
      if ((FKeys[Key] & 0x80) == 0) FKeys[Key] ^= 0x01;  // the toggle of lock keys
      FKeys[Key] |= 0x80;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      FKeys[Key] &= static_cast<uint8_t>(~0x80);
      break;
    default:
      break;
  }
}

bool TWindowManager::TryFetch(TMsg* Msg, bool Remove) {
  if (!FQueue.empty()) {
    *Msg = FQueue.front();
    if (Remove) {
      FQueue.pop_front();
      NoteFetched(*Msg);
    }
    return true;
  }
  // Tests whether a code is present, not its value, so exit code 0 also quits.
  if (FQuitCode) {
    *Msg = TMsg{};
    Msg->message = WM_QUIT;
    Msg->wParam = static_cast<uint32_t>(*FQuitCode);
    Msg->time = TickCount();
    if (Remove) FQuitCode.reset();
    return true;
  }
  // Remove has no effect here: the paint stays pending until the update area is validated.
  if (HWND Paint = NextWindowToPaint()) {
    *Msg = TMsg{};
    Msg->hwnd = Paint;
    Msg->message = WM_PAINT;
    Msg->time = TickCount();
    Msg->pt = FLastPointer;
    return true;
  }
  const uint64_t Now = FDriver->Now();
  if (auto Due = FTimers.FirstDue(Now)) {
    // What the last tick painted is shown before the next tick runs: with a
    // timer always due the queue never runs dry, and a present that waited
    // for that would never come.
    FlushPresents();
    *Msg = TMsg{};
    Msg->hwnd = Due->Wnd;
    Msg->message = WM_TIMER;
    Msg->wParam = Due->Id;
    Msg->time = static_cast<uint32_t>(Now);
    Msg->pt = FLastPointer;
    if (Remove) FTimers.Fired(Due->Wnd, Due->Id, Now);
    return true;
  }
  return false;
}

std::optional<int> TWindowManager::WaitTimeout() {
  auto Next = FTimers.NextDue();
  if (!Next) return std::nullopt;
  const uint64_t Now = FDriver->Now();
  if (*Next <= Now) return 0;
  // The cap keeps the value within int; waking early is harmless because Fetch loops.
  return static_cast<int>(std::min<uint64_t>(*Next - Now, 1u << 30));
}

bool TWindowManager::Fetch(TMsg* Msg, bool Wait, bool Remove) {
  if (Msg == nullptr) return false;
  for (;;) {
    // Input already waiting must enter the queue before paints and timers are considered.
    FDriver->WaitForEvents(0);
    if (TryFetch(Msg, Remove)) return true;
    FlushPresents();
    if (!Wait) return false;
    FDriver->WaitForEvents(WaitTimeout().value_or(-1));
  }
}

void TWindowManager::WaitForMessage() {
  TMsg Msg;
  // Peeks only, so the message is still there for the next fetch.
  Fetch(&Msg, true, false);
}

uint32_t TWindowManager::TickCount() { return static_cast<uint32_t>(FDriver->Now()); }

int TWindowManager::ShowCursor(bool Show) {
  const bool WasHidden = FCursorCount < 0;
  FCursorCount += Show ? 1 : -1;
  const bool Hidden = FCursorCount < 0;
  // The driver hears only of crossings between 0 and -1: going from -1 to -2 makes no call.
  if (Hidden != WasHidden) FDriver->SetCursorHidden(Hidden);
  return FCursorCount;
}

int32_t DefWindowProc(TMsg& Msg) {
  switch (Msg.message) {
    case WM_PAINT: {
      PAINTSTRUCT Paint;
      if (BeginPaint(Msg.hwnd, &Paint) != nullptr) EndPaint(Msg.hwnd, &Paint);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(Msg.hwnd);
      return 0;
    case WM_NCHITTEST:
      return 1;
    case WM_NCACTIVATE:
      return 1;
    default:
      return 0;
  }
}
