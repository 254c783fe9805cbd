/*
 * Runs the windows against a real X server and checks both directions: what our windows look like
 * to other clients, and what becomes of input, focus and close requests from outside. Peer is a
 * second connection that plays the other client, finding our windows by title and reading their
 * geometry, properties and pixels. Keys and clicks come from the xdotool program. The server
 * answers in its own time, so tests call PumpFor after each step to let events arrive, and inspect
 * the messages it returns.
 */
#include "tests/user/x11/X11Fixture.h"

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"

#include <X11/extensions/Xfixes.h>

namespace {

using support::RunCommand;
using usertest::TX11Test;

// Two ranges, keyboard and mouse, so that messages numbered between them, such as WM_TIMER, are
// left out.
bool IsInput(uint32_t Message) {
  return (Message >= WM_KEYDOWN && Message <= WM_SYSCHAR) || (Message >= WM_MOUSEMOVE && Message <= WM_MOUSEWHEEL);
}

bool IsActivation(uint32_t Message) {
  return Message == WM_ACTIVATE || Message == WM_NCACTIVATE || Message == WM_ACTIVATEAPP;
}

// Keeps the order of fetching, which the tests compare. Keep is a plain function pointer, so a
// lambda that captures something cannot be passed.
std::vector<TMsg> Only(const std::vector<TMsg>& Fetched, bool (*Keep)(uint32_t)) {
  std::vector<TMsg> Kept;
  for (const TMsg& Msg : Fetched)
    if (Keep(Msg.message)) Kept.push_back(Msg);
  return Kept;
}

// A window that fills itself with a pattern, so pixels can be told apart.
int32_t PaintPattern(TMsg& Msg) {
  if (Msg.message != WM_PAINT) return DefWindowProc(Msg);
  PAINTSTRUCT Paint;
  HDC DC = BeginPaint(Msg.hwnd, &Paint);
  RECT Client;
  GetClientRect(Msg.hwnd, &Client);
  for (int Y = 0; Y < Client.bottom; Y += 8) {
    for (int X = 0; X < Client.right; X += 8) {
      // Each cell of 8 by 8 pixels takes its colour from its position, so shifted or swapped
      // pixels show up as differences. The casts wrap at 256, so the pattern repeats after that
      // many pixels.
      HBRUSH Brush = CreateSolidBrush(RGB(static_cast<uint8_t>(X), static_cast<uint8_t>(Y), static_cast<uint8_t>(X ^ Y)));
      RECT Cell{X, Y, X + 8, Y + 8};
      FillRect(DC, &Cell, Brush);
      DeleteObject(Brush);
    }
  }
  EndPaint(Msg.hwnd, &Paint);
  return 0;
}

TEST_F(TX11Test, FullScreenStayOnTopWindowCoversTheScreen) {
  // An ordinary window mapped first, so that being topmost means something for the second one.
  HWND Plain = MakeWindow("below", 10, 10, 100, 100, WS_CAPTION, 0, PaintPattern);
  ShowWindow(Plain, SW_SHOW);
  HWND Screen = MakeWindow("ScrnFrm", 317, 197, 285, 133, WS_POPUP, WS_EX_TOPMOST, PaintPattern);
  ShowWindow(Screen, SW_SHOWMAXIMIZED);
  PumpFor(100);
  const ::Window Id = FindByName("ScrnFrm");
  ASSERT_NE(Id, 0u);
  ::Window Root = 0;
  // Starting at -1 keeps a call that fills in nothing from passing as position 0.
  int X = -1, Y = -1;
  unsigned int W = 0, H = 0, Border = 0, Depth = 0;
  ASSERT_TRUE(XGetGeometry(Peer, Id, &Root, &X, &Y, &W, &H, &Border, &Depth));
  EXPECT_EQ(X, 0);
  EXPECT_EQ(Y, 0);
  EXPECT_EQ(W, static_cast<unsigned>(ScreenWidth));
  EXPECT_EQ(H, static_cast<unsigned>(ScreenHeight));
  EXPECT_EQ(Border, 0u);
  XWindowAttributes Attributes;
  XGetWindowAttributes(Peer, Id, &Attributes);
  // An override-redirect window is left alone by the window manager, which could otherwise add a
  // frame or move it.
  EXPECT_TRUE(Attributes.override_redirect);
  EXPECT_EQ(TopmostMapped(), Id);
}

TEST_F(TX11Test, CursorIsHiddenAndShownAgain) {
  HWND Screen = MakeWindow("cursor", 0, 0, ScreenWidth, ScreenHeight, WS_POPUP, WS_EX_TOPMOST, PaintPattern);
  ShowWindow(Screen, SW_SHOW);
  SetCursorPos(200, 200);
  PumpFor(50);
  int EventBase = 0, ErrorBase = 0;
  ASSERT_TRUE(XFixesQueryExtension(Peer, &EventBase, &ErrorBase));
  // Asks the server for the cursor image it currently shows. Each pixel has its alpha in bits 24
  // to 31, so a hidden cursor is one with no alpha above zero. A null image also counts as hidden.
  // XSync first makes sure the server has handled the peer's earlier requests.
  auto Visible = [&] {
    XSync(Peer, False);
    XFixesCursorImage* Image = XFixesGetCursorImage(Peer);
    bool Any = false;
    for (int I = 0; Image != nullptr && I < Image->width * Image->height; ++I)
      Any = Any || (Image->pixels[I] >> 24) != 0;  // any pixel not fully transparent
    if (Image != nullptr) XFree(Image);
    return Any;
  };
  EXPECT_TRUE(Visible());
  ShowCursor(false);
  PumpFor(20);
  EXPECT_FALSE(Visible());
  // ShowCursor keeps a count: this makes the second hide, the next line takes one back, and the
  // cursor stays hidden until the last show.
  ShowCursor(false);
  ShowCursor(true);
  PumpFor(20);
  EXPECT_FALSE(Visible()) << "two hides need two shows";
  ShowCursor(true);
  PumpFor(20);
  EXPECT_TRUE(Visible());
}

// One xdotool command with the messages it should cause. A LParamLow16 of -1 marks a key case:
// lParam is skipped and wParam is compared in full. Otherwise the whole lParam is compared, and
// just the low byte of wParam, which holds the button flags.
struct TInputCase {
  std::vector<std::string> Command;
  std::vector<uint32_t> Messages;  // the input messages expected, in order
  uint32_t WParam;                 // of the first expected message
  int32_t LParamLow16;             // of the first (mouse: MAKELPARAM), -1: not checked
};

TEST_F(TX11Test, XdotoolInputArrivesAsTheRightMessages) {
  ASSERT_TRUE(support::Installed({"xdotool"}));
  HWND Wnd = MakeWindow("input", 50, 40, 300, 200, WS_POPUP, 0, PaintPattern);
  ShowWindow(Wnd, SW_SHOW);
  PumpFor(100);
  // Puts the pointer inside the window before the cases start, and the pump throws away the
  // resulting messages, so the first case sees its own move alone.
  RunCommand({"xdotool", "mousemove", "60", "50"}, Serving());
  PumpFor(50);

  // The order matters: the clicks name no position and rely on the first case having left the
  // pointer at (150, 130), which is (100, 90) in the window at (50, 40). Return and Escape give a
  // character message; Left and F1 do not.
  const TInputCase Cases[] = {
      {{"xdotool", "mousemove", "150", "130"}, {WM_MOUSEMOVE}, 0, MAKELPARAM(100, 90)},
      {{"xdotool", "click", "1"}, {WM_LBUTTONDOWN, WM_LBUTTONUP}, MK_LBUTTON, MAKELPARAM(100, 90)},
      {{"xdotool", "click", "2"}, {WM_MBUTTONDOWN, WM_MBUTTONUP}, MK_MBUTTON, MAKELPARAM(100, 90)},
      {{"xdotool", "click", "3"}, {WM_RBUTTONDOWN, WM_RBUTTONUP}, MK_RBUTTON, MAKELPARAM(100, 90)},
      {{"xdotool", "key", "a"}, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, 'A', -1},
      {{"xdotool", "key", "shift+b"}, {WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP}, VK_SHIFT, -1},
      {{"xdotool", "key", "Return"}, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, VK_RETURN, -1},
      {{"xdotool", "key", "Escape"}, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, VK_ESCAPE, -1},
      {{"xdotool", "key", "Left"}, {WM_KEYDOWN, WM_KEYUP}, VK_LEFT, -1},
      {{"xdotool", "key", "F1"}, {WM_KEYDOWN, WM_KEYUP}, VK_F1, -1},
      // xdotool lets go of Alt first, so the X comes up as a plain key.
      {{"xdotool", "key", "alt+x"}, {WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_KEYUP}, VK_MENU, -1},
  };
  for (const TInputCase& Case : Cases) {
    ASSERT_TRUE(RunCommand(Case.Command, Serving()).has_value());
    auto Input = Only(PumpFor(100), IsInput);
    std::vector<uint32_t> Messages;
    for (const TMsg& Msg : Input) Messages.push_back(Msg.message);
    EXPECT_EQ(Messages, Case.Messages) << Case.Command[1] << " " << Case.Command[2];
    // Without messages there is no first one to look at; the mismatch is already reported, and the
    // remaining cases still run.
    if (Input.empty()) continue;
    EXPECT_EQ(Input[0].hwnd, Wnd);
    EXPECT_EQ(Input[0].wParam & (Case.LParamLow16 == -1 ? 0xFFFFFFFFu : 0xFFu), Case.WParam)
        << Case.Command[1] << " " << Case.Command[2];
    if (Case.LParamLow16 != -1) {
      EXPECT_EQ(Input[0].lParam, Case.LParamLow16);
    }
  }
}

TEST_F(TX11Test, TypedCharactersComeWithTheirKeys) {
  ASSERT_TRUE(support::Installed({"xdotool"}));
  HWND Wnd = MakeWindow("typing", 0, 0, 200, 100, WS_POPUP, 0, PaintPattern);
  ShowWindow(Wnd, SW_SHOW);
  PumpFor(100);
  ASSERT_TRUE(RunCommand({"xdotool", "type", "--delay", "5", "Gif 8!"}, Serving()).has_value());
  std::string Typed;
  for (const TMsg& Msg : PumpFor(150))
    if (Msg.message == WM_CHAR) Typed += static_cast<char>(Msg.wParam);
  EXPECT_EQ(Typed, "Gif 8!");
}

TEST_F(TX11Test, KeyReleaseWithoutItsPressIsDropped) {
  ASSERT_TRUE(support::Installed({"xdotool"}));
  // The Enter that started the program from a terminal: pressed before our
  // window existed, released after.
  ASSERT_TRUE(RunCommand({"xdotool", "keydown", "Return"}).has_value());
  HWND Screen = MakeWindow("release", 0, 0, ScreenWidth, ScreenHeight, WS_POPUP, WS_EX_TOPMOST, PaintPattern);
  ShowWindow(Screen, SW_SHOWMAXIMIZED);
  PumpFor(50);
  ASSERT_TRUE(RunCommand({"xdotool", "keyup", "Return"}, Serving()).has_value());
  // The release has no matching press in our window, so not even a WM_KEYUP may come through.
  EXPECT_TRUE(Only(PumpFor(100), IsInput).empty());
  ASSERT_TRUE(RunCommand({"xdotool", "key", "space"}, Serving()).has_value());
  // A full stroke afterwards gives key-down, character and key-up, so dropping the stray release
  // has not upset later keys.
  EXPECT_EQ(Only(PumpFor(100), IsInput).size(), 3u);
}

TEST_F(TX11Test, ShowingActivatesWithoutAQueuedActivation) {
  HWND Screen = MakeWindow("show", 0, 0, ScreenWidth, ScreenHeight, WS_POPUP, WS_EX_TOPMOST, PaintPattern);
  int SentActivations = 0;
  // Counts activations as the procedure gets them, since sent messages do not show up in what
  // PumpFor returns.
  SetWindowProc(Screen, [&](TMsg& Msg) {
    if (Msg.message == WM_ACTIVATE && Msg.wParam == WA_ACTIVE) ++SentActivations;
    return PaintPattern(Msg);
  });
  ShowWindow(Screen, SW_SHOWMAXIMIZED);
  // Checked before any pumping, so the activation must have been sent from within ShowWindow.
  EXPECT_EQ(SentActivations, 1);
  // The server reports the focus change later; that report must not turn into a second activation.
  EXPECT_TRUE(Only(PumpFor(200), IsActivation).empty());
  EXPECT_EQ(GetActiveWindow(), Screen);
}

TEST_F(TX11Test, FocusMovingToAnotherClientArrivesAsAQueuedDeactivation) {
  HWND Wnd = MakeWindow("focus", 0, 0, 200, 200, WS_CAPTION, 0, PaintPattern);
  ShowWindow(Wnd, SW_SHOW);
  PumpFor(100);
  ASSERT_EQ(GetActiveWindow(), Wnd);

  // The other client: a window of the peer connection, given the focus.
  ::Window Other = XCreateSimpleWindow(Peer, DefaultRootWindow(Peer), 300, 300, 50, 50, 0, 0, 0);
  XMapRaised(Peer, Other);
  XSync(Peer, False);
  // X refuses the focus to a window that is not viewable, and mapping may take a moment. This
  // waits up to 100 rounds of 5 ms and keeps pumping our side meanwhile.
  for (int Tries = 0; Tries < 100; ++Tries) {
    XWindowAttributes A;
    XGetWindowAttributes(Peer, Other, &A);
    if (A.map_state == IsViewable) break;
    PumpFor(5);
  }
  ASSERT_TRUE(support::Installed({"xdotool"}));
  ASSERT_TRUE(RunCommand({"xdotool", "windowfocus", std::to_string(Other)}, Serving()).has_value());
  auto Activations = Only(PumpFor(200), IsActivation);
  bool Deactivated = false;
  // Other activation messages may come along; what counts is WM_ACTIVATE with WA_INACTIVE for this
  // window.
  for (const TMsg& Msg : Activations)
    if (Msg.message == WM_ACTIVATE && Msg.wParam == WA_INACTIVE && Msg.hwnd == Wnd) Deactivated = true;
  EXPECT_TRUE(Deactivated);
  // The focus went to another client, so none of our windows is active.
  EXPECT_EQ(GetActiveWindow(), nullptr);
  XDestroyWindow(Peer, Other);
  XSync(Peer, False);
}

TEST_F(TX11Test, PixelsOnTheServerEqualTheSurface) {
  HWND Wnd = MakeWindow("pixels", 20, 30, 200, 120, WS_POPUP, 0, PaintPattern);
  ShowWindow(Wnd, SW_SHOW);
  PumpFor(100);
  const ::Window Id = FindByName("pixels");
  ASSERT_NE(Id, 0u);
  // The server hands out pixels of a window that is viewable and entirely on the screen, hence the
  // pump before and the small size near the corner.
  XImage* Image = XGetImage(Peer, Id, 0, 0, 200, 120, AllPlanes, ZPixmap);
  ASSERT_NE(Image, nullptr);
  TBitmapView View;
  ASSERT_TRUE(GetBitmapView(GetWindowSurface(Wnd), View));
  // Differences are counted, so a bad picture gives one failure and not up to 24000. The mask
  // drops the unused high byte on both sides.
  int Different = 0;
  for (int Y = 0; Y < 120; ++Y)
    for (int X = 0; X < 200; ++X) {
      const uint32_t Ours = reinterpret_cast<const uint32_t*>(View.Row(Y))[X] & 0xFFFFFF;
      if ((XGetPixel(Image, X, Y) & 0xFFFFFF) != Ours) ++Different;
    }
  EXPECT_EQ(Different, 0);
  EXPECT_EQ(XGetPixel(Image, 17, 9) & 0xFFFFFF, 0x100818u);  // cell (16, 8): red 16, green 8, blue 16^8
  XDestroyImage(Image);
}

TEST_F(TX11Test, CaptionAndDialogFrameReachTheWindowManager) {
  HWND Dialog = MakeWindow("Configuration", 30, 30, 362, 237, WS_CAPTION | WS_SYSMENU | WS_DLGFRAME, 0, PaintPattern);
  ShowWindow(Dialog, SW_SHOW);
  PumpFor(50);
  const ::Window Id = FindByName("Configuration");
  ASSERT_NE(Id, 0u);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  XGetWindowProperty(Peer, Id, XInternAtom(Peer, "_NET_WM_WINDOW_TYPE", False), 0, 1, False, XA_ATOM, &Type, &Format,
                     &Count, &After, &Data);
  ASSERT_EQ(Count, 1u);
  // Xlib returns 32-bit format items as longs, so the value is read as an Atom and not as a
  // four-byte integer. The data belongs to the caller and is released with XFree.
  EXPECT_EQ(*reinterpret_cast<Atom*>(Data), XInternAtom(Peer, "_NET_WM_WINDOW_TYPE_DIALOG", False));
  XFree(Data);
  XSizeHints Hints;
  long Supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(Peer, Id, &Hints, &Supplied));
  // Equal minimum and maximum tell the window manager that the dialog has a fixed size of 362 by
  // 237.
  EXPECT_EQ(Hints.min_width, 362);
  EXPECT_EQ(Hints.max_width, 362);
  EXPECT_EQ(Hints.min_height, 237);
  EXPECT_EQ(Hints.max_height, 237);

  SetWindowText(Dialog, "Plumavex \xC3\xA9");
  // Gives the new title time to reach the server before the peer reads it.
  PumpFor(20);
  XGetWindowProperty(Peer, Id, XInternAtom(Peer, "_NET_WM_NAME", False), 0, 100, False,
                     XInternAtom(Peer, "UTF8_STRING", False), &Type, &Format, &Count, &After, &Data);
  // The title must arrive as the same UTF-8 bytes. Count is in bytes here, and the two-byte last
  // character counts as two.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Data), Count), "Plumavex \xC3\xA9");
  XFree(Data);
}

TEST_F(TX11Test, WindowManagerCloseBecomesAQueuedClose) {
  HWND Wnd = MakeWindow("closing", 0, 0, 50, 50, WS_CAPTION, 0, PaintPattern);
  ShowWindow(Wnd, SW_SHOW);
  PumpFor(20);
  // Builds the message a window manager sends when the user closes a window: a WM_PROTOCOLS client
  // message whose first item is WM_DELETE_WINDOW.
  XEvent Close{};
  Close.xclient.type = ClientMessage;
  Close.xclient.window = FindByName("closing");
  Close.xclient.message_type = XInternAtom(Peer, "WM_PROTOCOLS", False);
  Close.xclient.format = 32;
  Close.xclient.data.l[0] = static_cast<long>(XInternAtom(Peer, "WM_DELETE_WINDOW", False));
  // With an empty event mask the server delivers the event to the client that created the window,
  // which is our backend.
  XSendEvent(Peer, Close.xclient.window, False, NoEventMask, &Close);
  XSync(Peer, False);
  bool Closed = false;
  for (const TMsg& Msg : PumpFor(100)) Closed = Closed || (Msg.message == WM_CLOSE && Msg.hwnd == Wnd);
  EXPECT_TRUE(Closed);
  EXPECT_FALSE(IsWindow(Wnd));  // the default procedure destroys it
}

TEST_F(TX11Test, TimerTicksOnTheRealClock) {
  HWND Wnd = MakeWindow("timer", 0, 0, 10, 10, WS_POPUP, 0, PaintPattern);
  // Taken before the timer is set: the timer may not fire before its time,
  // and the tick count only ever moves forward.
  const uint32_t Start = GetTickCount();
  SetTimer(Wnd, 1, 30);
  TMsg Msg;
  // Other messages may come before the tick, so they are dispatched and passed over.
  do {
    ASSERT_TRUE(GetMessage(&Msg));
    DispatchMessage(&Msg);
  } while (Msg.message != WM_TIMER);
  // Just a lower bound: on a real clock a tick may be late by any amount, but not early.
  EXPECT_GE(GetTickCount() - Start, 30u);
}

}  // namespace
