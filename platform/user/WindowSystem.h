#pragma once
// The window system: windows, the message queue, timers, the cursor, the
// screen and the clipboard, with the classic names. The free functions work
// on the current backend (a TWindowSystemDriver), which each program chooses.
//
// The backend-independent core keeps the windows, the queue, update regions,
// timers, focus, activation and the cursor count. A driver only owns what
// differs per platform: native top-level windows, presenting a surface, the
// clock, waiting for input, the pointer, the clipboard transport.
//
// Windows: a top-level window owns a 32-bit surface bitmap of its client size.
// A child window (WS_CHILD) has no surface of its own: it paints into its
// top-level's surface through a DC whose viewport origin is the child's
// offset and whose clip is the child's visible rectangle. Sizes given to
// CreateWindow, SetWindowPos and MoveWindow are client sizes: on X the frame
// belongs to the window manager.
//
// Fetch order: posted and input messages in arrival order, then WM_QUIT once
// requested, then WM_PAINT for a window with a non-empty update rectangle
// (parents before children), then WM_TIMER for a due timer. A timer yields at
// most one WM_TIMER per fetch, however many periods have passed. Pending
// presents are shown before a WM_TIMER is handed out and whenever the queue
// runs dry, so each tick's painting reaches the screen before the next tick.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/user/Messages.h"

constexpr uint32_t WS_OVERLAPPED = 0x00000000;
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_DLGFRAME = 0x00400000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr uint32_t WS_OVERLAPPEDWINDOW =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_NOZORDER = 0x0004;
constexpr uint32_t SWP_NOREDRAW = 0x0008;
constexpr uint32_t SWP_NOACTIVATE = 0x0010;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr uint32_t SWP_HIDEWINDOW = 0x0080;

inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(~uintptr_t{0});
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(~uintptr_t{1});

constexpr uint32_t PM_NOREMOVE = 0x0000;
constexpr uint32_t PM_REMOVE = 0x0001;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;

constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_ICONHAND = 0x00000010;
constexpr uint32_t MB_ICONASTERISK = 0x00000040;

// Predefined clipboard formats; registered names get numbers from 0xC000 up.
constexpr uint32_t CF_TEXT = 1;
constexpr uint32_t CF_BITMAP = 2;
constexpr uint32_t CF_DIB = 8;
constexpr uint32_t CF_PALETTE = 9;

constexpr size_t DefaultTimerLimit = 32;

// The window procedure: what DispatchMessage and SendMessage call.
using TWindowProc = std::function<int32_t(TMsg& Msg)>;

struct TCreateParams {
  std::string Caption;
  uint32_t Style = WS_OVERLAPPED;
  uint32_t ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;   // client width
  int Height = 0;  // client height
  HWND Parent = nullptr;  // required with WS_CHILD; an owner otherwise
  TWindowProc Proc;       // DefWindowProc when empty
  void* Owner = nullptr;  // the object behind the window, for GetWindowOwner
  bool DoubleClicks = false;  // a second quick press comes as ..BUTTONDBLCLK
  // A native window of another program (or HostRootWindow) that this
  // top-level window draws into instead of a window of its own. Its place and
  // size are the host's: the window follows them and never changes them, and
  // takes no input, focus or cursor of it.
  uint64_t HostWindow = 0;
};

// The screen's root window as a host window.
constexpr uint64_t HostRootWindow = ~uint64_t{0};

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  bool fErase = false;
  RECT rcPaint{};  // client coordinates of the area to paint
};

// What a backend reports to the core. Positions are client coordinates of
// the named top-level window unless said otherwise.
struct TKeyInput {
  uint32_t VirtualKey = 0;
  uint8_t ScanCode = 0;
  bool Down = true;
  bool Repeat = false;  // a held key's autorepeat
  bool Alt = false;     // makes it a system key
  std::string Text;     // UTF-8 typed by a press, for WM_CHAR; may be empty
};

class TWindowSystemEvents {
 public:
  virtual ~TWindowSystemEvents() = default;
  virtual void KeyInput(HWND TopLevel, const TKeyInput& Key) = 0;
  virtual void PointerMoved(HWND TopLevel, POINT Client, uint32_t Buttons) = 0;
  // Button: 1 left, 2 middle, 3 right. Buttons: MK_ flags held after the change.
  virtual void ButtonInput(HWND TopLevel, int Button, bool Down, POINT Client,
                           uint32_t Buttons) = 0;
  virtual void WheelInput(HWND TopLevel, int Delta, POINT Client, uint32_t Buttons) = 0;
  virtual void Exposed(HWND TopLevel, const RECT& Client) = 0;
  // The window manager moved or resized a top-level window.
  virtual void Configured(HWND TopLevel, const RECT& ClientOnScreen) = 0;
  virtual void CloseRequested(HWND TopLevel) = 0;
  // One of our top-level windows got the keyboard focus from outside.
  virtual void FocusGained(HWND TopLevel) = 0;
  // The focus went to a window of another client.
  virtual void FocusLostToOtherClient() = 0;
};

// The driver interface each backend implements; one factory per backend.
class TWindowSystemDriver {
 public:
  virtual ~TWindowSystemDriver() = default;
  virtual std::string Name() const = 0;
  virtual void Attach(TWindowSystemEvents& Events) = 0;

  // Milliseconds of a monotonic clock.
  virtual uint64_t Now() = 0;
  // Delivers pending native events to the events sink; waits at most
  // TimeoutMs for the first one (negative: without limit, 0: do not wait).
  virtual void WaitForEvents(int TimeoutMs) = 0;

  virtual SIZE ScreenSize() = 0;
  // The monitor that full-screen content centres on, in screen coordinates:
  // the primary one, else the first listed; the whole screen by default.
  virtual RECT PrimaryMonitor() {
    const SIZE Screen = ScreenSize();
    return RECT{0, 0, Screen.cx, Screen.cy};
  }

  struct TNativeWindowParams {
    std::string Caption;
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
    RECT ClientOnScreen{};
  };
  virtual void CreateNativeWindow(HWND TopLevel, const TNativeWindowParams& Params) = 0;
  // Takes HostWindow (a native window of another program, or HostRootWindow)
  // as TopLevel's native window and returns its client area on the screen.
  // The host window is watched for exposure, size and destruction only;
  // when it is destroyed, CloseRequested reports it. Raises
  // EOutOfResources when there is no such window.
  virtual RECT AdoptNativeWindow(HWND TopLevel, uint64_t HostWindow);
  virtual void DestroyNativeWindow(HWND TopLevel) = 0;
  virtual void ShowNativeWindow(HWND TopLevel, bool Visible) = 0;
  virtual void SetNativeBounds(HWND TopLevel, const RECT& ClientOnScreen) = 0;
  virtual void SetNativeCaption(HWND TopLevel, const std::string& Caption) = 0;
  virtual void RaiseNativeWindow(HWND TopLevel) = 0;
  virtual void FocusNativeWindow(HWND TopLevel) = 0;
  // A new 32-bit surface for a top-level window, zeroed; a backend may place
  // its pixels where the display reads them without a copy. Null when memory
  // runs out.
  virtual HBITMAP CreateSurface(int32_t Width, int32_t Height) { return CreateBitmap(Width, Height, 1, 32, nullptr); }
  // Shows Rect (client coordinates) of the window's surface with one transfer.
  virtual void Present(HWND TopLevel, HBITMAP Surface, const RECT& Rect) = 0;
  virtual void SetPointerGrab(HWND TopLevel) = 0;  // nullptr releases

  // Display-held bitmaps: 32-bit pixels the display keeps (an X server's
  // pixmap), sent once and then shown any number of times without passing
  // through the client again. None by default.
  // A display bitmap of Width x Height, its pixels not yet set; 0 when the
  // display cannot hold it (out of its memory, or no such bitmaps at all).
  virtual uint64_t CreateDisplayBitmap(int32_t Width, int32_t Height) {
    (void)Width, (void)Height;
    return 0;
  }
  // Sets Count rows of Bitmap from Top on to the top Count rows of Rows, a
  // 32-bit bitmap as wide; false when the display refused them.
  virtual bool FillDisplayBitmap(uint64_t Bitmap, HBITMAP Rows, int32_t Top, int32_t Count) {
    (void)Bitmap, (void)Rows, (void)Top, (void)Count;
    return false;
  }
  virtual void DeleteDisplayBitmap(uint64_t Bitmap) { (void)Bitmap; }
  // Shows To (client coordinates of TopLevel) from the display bitmap's
  // pixels at From; false when it cannot, and nothing is shown.
  virtual bool ShowDisplayBitmap(HWND TopLevel, uint64_t Bitmap, POINT From, const RECT& To) {
    (void)TopLevel, (void)Bitmap, (void)From, (void)To;
    return false;
  }
  // Copies From (the display bitmap's pixels) into the 32-bit bitmap Into at
  // To; false when it cannot.
  virtual bool ReadDisplayBitmap(uint64_t Bitmap, const RECT& From, HBITMAP Into, POINT To) {
    (void)Bitmap, (void)From, (void)Into, (void)To;
    return false;
  }

  virtual POINT CursorPos() = 0;
  virtual void SetCursorPos(POINT ScreenPos) = 0;
  virtual void SetCursorHidden(bool Hidden) = 0;
  virtual void Beep() = 0;

  // Clipboard transport. Formats are named: registered names, or the
  // predefined formats' own names.
  using TClipboardData = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
  // We now own the clipboard with these contents.
  virtual void TakeClipboard(const TClipboardData& Contents) = 0;
  // Asks another owner; nullopt when there is none or it lacks the format.
  virtual std::optional<std::vector<uint8_t>> FetchClipboard(const std::string& Format) = 0;
  virtual std::vector<std::string> ForeignClipboardFormats() = 0;
  // Whether another client has taken the clipboard since we took it.
  virtual bool ClipboardLost() = 0;
  // Why the last FetchClipboard gave nothing; empty when there is nothing to say.
  virtual std::string ClipboardFailure() { return {}; }
  // Asks a clipboard manager, where one runs, to take over what we own; false when none runs.
  virtual bool OfferClipboardToManager() { return false; }

  // The primary selection (X's PRIMARY): the text last selected anywhere,
  // pasted with the middle button. We own it with Text from now on.
  virtual void TakePrimarySelection(const std::string& Text) = 0;
  // Ours while we own it, else what its owner gives as text; nothing when
  // there is no owner or no text.
  virtual std::optional<std::string> FetchPrimarySelection() = 0;
};

// Backend choice and lifetime. The core knows no backend: each program
// chooses one at its entry point, installing it or naming the factory that
// InitWindowSystem calls on first use.
using TWindowSystemFactory = std::function<std::unique_ptr<TWindowSystemDriver>()>;
void SetWindowSystemFactory(TWindowSystemFactory Make);
// Installs what the factory makes, unless a backend is installed already.
// False when the factory makes nothing (no display to connect to);
// std::logic_error when the program chose no factory.
bool InitWindowSystem();
// Replaces the current backend; every window, timer and queued message of the
// old one is dropped.
void InstallWindowSystemDriver(std::unique_ptr<TWindowSystemDriver> Driver);
TWindowSystemDriver& CurrentWindowSystemDriver();
void ShutdownWindowSystem();

// Windows. CreateWindow raises EOutOfResources when the backend refuses.
HWND CreateWindow(const TCreateParams& Params);
bool DestroyWindow(HWND Wnd);
bool IsWindow(HWND Wnd);
bool ShowWindow(HWND Wnd, int Command);
bool IsWindowVisible(HWND Wnd);  // the window and all its parents are shown
bool IsZoomed(HWND Wnd);
bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, uint32_t Flags);
bool MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, bool Repaint);
bool GetClientRect(HWND Wnd, RECT* Rect);
bool GetWindowRect(HWND Wnd, RECT* Rect);  // screen coordinates
bool ClientToScreen(HWND Wnd, POINT* Point);
bool ScreenToClient(HWND Wnd, POINT* Point);
bool SetWindowText(HWND Wnd, const std::string& Text);
std::string GetWindowText(HWND Wnd);
HWND GetParent(HWND Wnd);
HWND GetTopLevel(HWND Wnd);
void* GetWindowOwner(HWND Wnd);
bool SetWindowProc(HWND Wnd, TWindowProc Proc);
bool EnableWindow(HWND Wnd, bool Enable);
bool IsWindowEnabled(HWND Wnd);
HWND WindowFromPoint(POINT ScreenPos);
int32_t DefWindowProc(TMsg& Msg);

// Painting. BeginPaint's DC clips to the update rectangle and takes it away;
// EndPaint shows what was painted. GetDC's drawing is shown at the next
// present: after the next paint, or when the queue runs dry.
bool InvalidateRect(HWND Wnd, const RECT* Rect, bool Erase);
bool ValidateRect(HWND Wnd, const RECT* Rect);
bool GetUpdateRect(HWND Wnd, RECT* Rect);
bool UpdateWindow(HWND Wnd);
HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint);
bool EndPaint(HWND Wnd, const PAINTSTRUCT* Paint);
HDC GetDC(HWND Wnd);
// A DC that draws only within Area (client coordinates) whatever its clip
// becomes; its release shows only that part. A tick that changes a little
// of a large window sends the server that little.
HDC GetDCWithin(HWND Wnd, const RECT& Area);
int ReleaseDC(HWND Wnd, HDC DC);
// The 32-bit surface a window paints into (its top-level's); owned by it.
HBITMAP GetWindowSurface(HWND Wnd);

// A display-held bitmap (a display-compatible bitmap): a picture converted
// once into the display's own pixels and kept there (on X a server pixmap),
// then shown any number of times with one copy inside the display and no
// conversion or transfer in the client. Its display copy goes with the last
// reference, or with the window system.
class TDisplayBitmap {
 public:
  TDisplayBitmap(const TDisplayBitmap&) = delete;
  TDisplayBitmap& operator=(const TDisplayBitmap&) = delete;
  ~TDisplayBitmap();
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // What the display holds for it.
  size_t Bytes() const { return static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight) * 4; }
  uint64_t Id() const { return FId; }
  // Whether the display that holds it is still the window system's: a
  // bitmap of a replaced backend shows nothing and is made again.
  bool Alive() const;

  struct TOwner;
  TDisplayBitmap(std::weak_ptr<TOwner> Owner, uint64_t Id, int Width, int Height);

 private:
  std::weak_ptr<TOwner> FOwner;
  uint64_t FId;
  int FWidth;
  int FHeight;
};

// Paint draws the picture into a 32-bit context whose logical coordinates
// are the bitmap's, and whose pixels then go to the display. It may be
// called for one band of rows after another, each call clipped to its band,
// so a large picture needs no large buffer on its way. Null when the display
// holds no such bitmaps or has no room for this one (the caller draws as
// usual).
std::shared_ptr<TDisplayBitmap> CreateDisplayBitmap(int Width, int Height, const std::function<void(HDC)>& Paint);
// Draws Bitmap with its top-left corner at X, Y of DC, a context of a window
// (BeginPaint, GetDC, GetDCWithin), as a copy would, clipped like one: the
// display shows it at once from its own copy, and the window's surface is
// filled in only when something reads or draws over that part. False, with
// nothing drawn, when the display cannot show it there (a clip of more than
// one rectangle, another kind of context); the caller then draws it itself.
bool DrawDisplayBitmap(HDC DC, int X, int Y, const std::shared_ptr<TDisplayBitmap>& Bitmap);

// Focus, activation, capture.
HWND SetFocus(HWND Wnd);
HWND GetFocus();
HWND SetActiveWindow(HWND Wnd);
HWND GetActiveWindow();
bool BringWindowToTop(HWND Wnd);
HWND SetCapture(HWND Wnd);
bool ReleaseCapture();
HWND GetCapture();
// High bit set while the key is down, as of the last message fetched.
int16_t GetKeyState(int VirtualKey);

// The queue. SendMessage calls the procedure directly, bypassing the queue
// and therefore the application's hook.
bool PostMessage(HWND Wnd, uint32_t Message, uint32_t WParam, int32_t LParam);
int32_t SendMessage(HWND Wnd, uint32_t Message, uint32_t WParam, int32_t LParam);
// False when the message fetched is WM_QUIT.
bool GetMessage(TMsg* Msg);
bool PeekMessage(TMsg* Msg, uint32_t RemoveFlags);
void WaitMessage();
// Characters come from the backend as WM_CHAR already; kept for the habit.
bool TranslateMessage(const TMsg* Msg);
int32_t DispatchMessage(const TMsg* Msg);
void PostQuitMessage(int ExitCode);

// Timers. SetTimer returns Id, or 0 when every timer is in use; setting an
// existing (window, id) pair again restarts it without taking another.
uint32_t SetTimer(HWND Wnd, uint32_t Id, uint32_t Elapse);
bool KillTimer(HWND Wnd, uint32_t Id);
void SetTimerLimit(size_t Limit);
size_t TimersInUse();
uint32_t GetTickCount();

// Cursor and screen. ShowCursor returns the new display count; the cursor is
// visible while the count is 0 or more.
bool GetCursorPos(POINT* Point);
bool SetCursorPos(int X, int Y);
int ShowCursor(bool Show);
int CursorDisplayCount();
int GetSystemMetrics(int Index);
// The primary monitor's rectangle on the screen (the whole screen where the
// display knows no monitors).
RECT GetPrimaryMonitorRect();
bool MessageBeep(uint32_t Type);

// Clipboard. The same name always gives the same number.
uint32_t RegisterClipboardFormatName(const std::string& Name);
std::string GetClipboardFormatName(uint32_t Format);
bool OpenClipboard(HWND Wnd);
bool CloseClipboard();
// Empty and Set need the clipboard open; Set fails (false) otherwise.
bool EmptyClipboard();
bool SetClipboardData(uint32_t Format, std::vector<uint8_t> Data);
std::optional<std::vector<uint8_t>> GetClipboardData(uint32_t Format);
bool IsClipboardFormatAvailable(uint32_t Format);
std::vector<uint32_t> GetClipboardFormats();
// Runs the event loop, serving our clipboard contents, until another client
// takes the clipboard (or we own nothing). For command-line tools.
void ServeClipboardUntilLost();
// Why the last GetClipboardData of another program's data gave nothing
// ("the clipboard is empty", an owner that stopped sending...); empty when
// it gave data or there is nothing to say.
std::string ClipboardFailure();
// Hands the clipboard we own to a clipboard manager, where one runs, which
// then keeps it when we end; false when none runs.
bool OfferClipboardToManager();

// The primary selection: selected text, offered to every client until
// another one selects something; a middle click pastes it.
void SetPrimarySelection(const std::string& Text);
std::optional<std::string> GetPrimarySelection();
