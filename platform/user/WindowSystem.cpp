// The free functions of the window system over the current window manager.
#include "platform/user/WindowSystem.h"

#include <stdexcept>

#include "platform/classes/ClipboardAccess.h"
#include "platform/classes/Exceptions.h"
#include "platform/user/RectMath.h"
#include "platform/user/WindowManager.h"

namespace {

// Maps the classic free functions onto one TWindowManager for the whole program, held in the
// static below. Nearly all of them reach it through WindowManager(), which builds it from the
// chosen factory on first use, so even a plain query can open the display. Functions that read a
// window's record look it up with Find and answer false, null or empty for an unknown handle.
// Installing a driver replaces the manager and hands the clipboard adapter to the lower libraries;
// shutting down withdraws the adapter first and then drops the manager.
std::unique_ptr<TWindowManager>& CurrentManager() {
  static std::unique_ptr<TWindowManager> Manager;
  return Manager;
}

// The clipboard of the installed window system, handed to the libraries
// below it (the picture framework, the GIF library).
class TWindowSystemClipboard : public TClipboardAccess {
 public:
  // The adapter keeps no state and goes through the free functions, so it reaches whichever
  // manager is current, even after the backend was replaced.
  bool Offers(uint32_t Format) override { return IsClipboardFormatAvailable(Format); }
  std::optional<std::vector<uint8_t>> Fetch(uint32_t Format) override { return GetClipboardData(Format); }
  // Does not open the clipboard itself: the caller must have it open, or the data is refused with
  // false.
  bool Offer(uint32_t Format, std::vector<uint8_t> Data) override { return SetClipboardData(Format, std::move(Data)); }
  std::string FetchFailure() override { return ClipboardFailure(); }
};

TWindowSystemClipboard& SystemClipboard() {
  // One object for the rest of the program, so the pointer given to SetClipboardAccess stays valid
  // across changes of manager.
  static TWindowSystemClipboard Clipboard;
  return Clipboard;
}

TWindowSystemFactory& Factory() {
  // Built on the first call, so a factory may be set even from another file's static initialiser.
  static TWindowSystemFactory Chosen;
  return Chosen;
}

}  // namespace

// Has no effect on a manager that already exists; the factory is next called when InitWindowSystem
// finds none.
void SetWindowSystemFactory(TWindowSystemFactory Make) { Factory() = std::move(Make); }

// The default for backends that cannot draw into a host window: it raises instead of returning an
// empty rectangle, so creation cannot carry on without a native window.
RECT TWindowSystemDriver::AdoptNativeWindow(HWND, uint64_t) {
  throw EOutOfResources("The " + Name() + " window system draws into no window of another program");
}

void InstallWindowSystemDriver(std::unique_ptr<TWindowSystemDriver> Driver) {
  auto& Manager = CurrentManager();
  // The limit lives in the manager about to be destroyed, so it is read first and carried over; a
  // program that raised it to 64 still has 64 after changing backend.
  const size_t Limit = Manager ? Manager->Timers().Limit() : DefaultTimerLimit;
  // The old manager goes before the new one is built, so two managers never exist side by side.
  Manager.reset();
  Manager = std::make_unique<TWindowManager>(std::move(Driver));
  Manager->Timers().SetLimit(Limit);
  SetClipboardAccess(&SystemClipboard());
}

bool InitWindowSystem() {
  if (CurrentManager()) return true;
  if (!Factory()) throw std::logic_error("no window system: the program chooses its backend at its entry point");
  // The first call yields the stored function, the second runs it. When it makes no driver nothing
  // is kept, so a later call tries again.
  std::unique_ptr<TWindowSystemDriver> Driver = Factory()();
  if (!Driver) return false;
  InstallWindowSystemDriver(std::move(Driver));
  return true;
}

TWindowManager& WindowManager() {
  // A missing factory surfaces as the logic_error of InitWindowSystem, a display that cannot be
  // opened as this runtime_error. The reference returned is good only until the next install or
  // shutdown.
  if (!CurrentManager() && !InitWindowSystem()) throw std::runtime_error("no window system: no display can be opened");
  return *CurrentManager();
}

TWindowSystemDriver& CurrentWindowSystemDriver() { return WindowManager().Driver(); }

void ShutdownWindowSystem() {
  // Withdrawn first: a library using the adapter after the reset would come back through
  // WindowManager() and start a new window system.
  SetClipboardAccess(nullptr);
  CurrentManager().reset();
}

HWND CreateWindow(const TCreateParams& Params) { return WindowManager().Create(Params); }
bool DestroyWindow(HWND Wnd) { return WindowManager().Destroy(Wnd); }
bool IsWindow(HWND Wnd) { return WindowManager().Find(Wnd) != nullptr; }
bool ShowWindow(HWND Wnd, int Command) { return WindowManager().Show(Wnd, Command); }
bool IsWindowVisible(HWND Wnd) { return WindowManager().IsVisible(Wnd); }

bool IsZoomed(HWND Wnd) {
  const TWindow* Window = WindowManager().Find(Wnd);
  return Window != nullptr && Window->Maximized;
}

bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, uint32_t Flags) {
  return WindowManager().SetPos(Wnd, InsertAfter, X, Y, Width, Height, Flags);
}

bool MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, bool Repaint) {
  // The null InsertAfter would mean the top of the order, but SWP_NOZORDER makes it irrelevant.
  // Repaint false adds SWP_NOREDRAW.
  return WindowManager().SetPos(Wnd, nullptr, X, Y, Width, Height,
                                SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0 : SWP_NOREDRAW));
}

bool GetClientRect(HWND Wnd, RECT* Rect) {
  const TWindow* Window = WindowManager().Find(Wnd);
  if (Window == nullptr || Rect == nullptr) return false;
  *Rect = RECT{0, 0, Window->Width(), Window->Height()};
  return true;
}

// Sizes are client sizes, so the result holds no frame: an origin of 100, 50 and a size of 640 x
// 480 give 100, 50, 740, 530.
bool GetWindowRect(HWND Wnd, RECT* Rect) {
  const TWindow* Window = WindowManager().Find(Wnd);
  if (Window == nullptr || Rect == nullptr) return false;
  const POINT Origin = WindowManager().ClientOriginOnScreen(Wnd);
  *Rect = RECT{Origin.x, Origin.y, Origin.x + Window->Width(), Origin.y + Window->Height()};
  return true;
}

bool ClientToScreen(HWND Wnd, POINT* Point) {
  if (WindowManager().Find(Wnd) == nullptr || Point == nullptr) return false;
  const POINT Origin = WindowManager().ClientOriginOnScreen(Wnd);
  Point->x += Origin.x;
  Point->y += Origin.y;
  return true;
}

// The inverse of ClientToScreen: with the client origin at 100, 50, the screen point 130, 70
// becomes 30, 20.
bool ScreenToClient(HWND Wnd, POINT* Point) {
  if (WindowManager().Find(Wnd) == nullptr || Point == nullptr) return false;
  const POINT Origin = WindowManager().ClientOriginOnScreen(Wnd);
  Point->x -= Origin.x;
  Point->y -= Origin.y;
  return true;
}

bool SetWindowText(HWND Wnd, const std::string& Text) { return WindowManager().SetCaption(Wnd, Text); }

// An empty result can mean an unknown window as well as an empty caption; IsWindow tells them
// apart.
std::string GetWindowText(HWND Wnd) {
  const TWindow* Window = WindowManager().Find(Wnd);
  return Window == nullptr ? std::string() : Window->Caption;
}

HWND GetParent(HWND Wnd) {
  const TWindow* Window = WindowManager().Find(Wnd);
  if (Window == nullptr) return nullptr;
  // A child answers with its parent, a top-level window with the window that owns it, which may be
  // null.
  return Window->IsChild() ? Window->Parent : Window->OwnerWindow;
}

HWND GetTopLevel(HWND Wnd) { return WindowManager().TopLevelOf(Wnd); }

// Gives the object pointer of the record, not the owner window that GetParent reports.
void* GetWindowOwner(HWND Wnd) {
  const TWindow* Window = WindowManager().Find(Wnd);
  return Window == nullptr ? nullptr : Window->Owner;
}

bool SetWindowProc(HWND Wnd, TWindowProc Proc) {
  TWindow* Window = WindowManager().Find(Wnd);
  if (Window == nullptr) return false;
  // Takes effect from the next message, since Send and Dispatch run their own copy. An empty Proc
  // hands the window to DefWindowProc.
  Window->Proc = std::move(Proc);
  return true;
}

bool EnableWindow(HWND Wnd, bool Enable) { return WindowManager().Enable(Wnd, Enable); }

bool IsWindowEnabled(HWND Wnd) {
  const TWindow* Window = WindowManager().Find(Wnd);
  return Window != nullptr && Window->Enabled;
}

HWND WindowFromPoint(POINT ScreenPos) { return WindowManager().WindowAt(ScreenPos); }

bool InvalidateRect(HWND Wnd, const RECT* Rect, bool Erase) {
  return WindowManager().Invalidate(Wnd, Rect, Erase);
}
bool ValidateRect(HWND Wnd, const RECT* Rect) { return WindowManager().Validate(Wnd, Rect); }

bool GetUpdateRect(HWND Wnd, RECT* Rect) {
  const TWindow* Window = WindowManager().Find(Wnd);
  if (Window == nullptr) return false;
  // Rect may be null when only the answer matters. Without a pending update it is set to all
  // zeros. Nothing is validated here, so asking twice gives the same answer.
  if (Rect != nullptr) *Rect = Window->Update.value_or(RECT{});
  return Window->Update.has_value();
}

bool UpdateWindow(HWND Wnd) { return WindowManager().UpdateNow(Wnd); }
HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint) { return WindowManager().BeginPaint(Wnd, Paint); }
bool EndPaint(HWND Wnd, const PAINTSTRUCT* Paint) { return WindowManager().EndPaint(Wnd, Paint); }
HDC GetDC(HWND Wnd) { return WindowManager().GetDC(Wnd); }
HDC GetDCWithin(HWND Wnd, const RECT& Area) { return WindowManager().GetDCWithin(Wnd, Area); }
int ReleaseDC(HWND Wnd, HDC DC) { return WindowManager().ReleaseDC(Wnd, DC); }
HBITMAP GetWindowSurface(HWND Wnd) { return WindowManager().Surface(Wnd); }

HWND SetFocus(HWND Wnd) { return WindowManager().SetFocus(Wnd); }
HWND GetFocus() { return WindowManager().Focus(); }
HWND SetActiveWindow(HWND Wnd) { return WindowManager().Activate(Wnd, WA_ACTIVE); }
HWND GetActiveWindow() { return WindowManager().Active(); }
bool BringWindowToTop(HWND Wnd) { return WindowManager().BringToTop(Wnd); }
HWND SetCapture(HWND Wnd) { return WindowManager().SetCapture(Wnd); }
bool ReleaseCapture() { return WindowManager().ReleaseCapture(); }
HWND GetCapture() { return WindowManager().Capture(); }
int16_t GetKeyState(int VirtualKey) { return WindowManager().KeyState(VirtualKey); }

bool PostMessage(HWND Wnd, uint32_t Message, uint32_t WParam, int32_t LParam) {
  return WindowManager().Post(Wnd, Message, WParam, LParam);
}

int32_t SendMessage(HWND Wnd, uint32_t Message, uint32_t WParam, int32_t LParam) {
  return WindowManager().Send(Wnd, Message, WParam, LParam);
}

bool GetMessage(TMsg* Msg) {
  WindowManager().Fetch(Msg, true, true);
  // WM_QUIT is still written to Msg, so a loop that ends on false finds the exit code in wParam.
  return Msg->message != WM_QUIT;
}

bool PeekMessage(TMsg* Msg, uint32_t RemoveFlags) {
  // Never waits, and looks at no flag but PM_REMOVE. Unlike GetMessage it returns true for WM_QUIT
  // too, so a polling loop must check the message itself.
  return WindowManager().Fetch(Msg, false, (RemoveFlags & PM_REMOVE) != 0);
}

void WaitMessage() { WindowManager().WaitForMessage(); }
bool TranslateMessage(const TMsg*) { return false; }
int32_t DispatchMessage(const TMsg* Msg) { return WindowManager().Dispatch(Msg); }
void PostQuitMessage(int ExitCode) { WindowManager().PostQuit(ExitCode); }

uint32_t SetTimer(HWND Wnd, uint32_t Id, uint32_t Elapse) {
  TWindowManager& Manager = WindowManager();
  // A null window is allowed, but Dispatch drops messages without a window, so the loop must
  // handle such a WM_TIMER itself.
  if (Wnd != nullptr && Manager.Find(Wnd) == nullptr) return 0;
  // The start time must come from the driver's clock, the one TryFetch and WaitTimeout compare due
  // times with.
  return Manager.Timers().Set(Wnd, Id, Elapse, Manager.Driver().Now());
}

bool KillTimer(HWND Wnd, uint32_t Id) { return WindowManager().Timers().Kill(Wnd, Id); }
void SetTimerLimit(size_t Limit) { WindowManager().Timers().SetLimit(Limit); }
size_t TimersInUse() { return WindowManager().Timers().Count(); }
uint32_t GetTickCount() { return WindowManager().TickCount(); }

bool GetCursorPos(POINT* Point) {
  if (Point == nullptr) return false;
  *Point = CurrentWindowSystemDriver().CursorPos();
  return true;
}

bool SetCursorPos(int X, int Y) {
  CurrentWindowSystemDriver().SetCursorPos(POINT{X, Y});
  return true;
}

int ShowCursor(bool Show) { return WindowManager().ShowCursor(Show); }
int CursorDisplayCount() { return WindowManager().CursorCount(); }

RECT GetPrimaryMonitorRect() { return CurrentWindowSystemDriver().PrimaryMonitor(); }

// Only the screen size is asked of the driver; the other metrics are fixed numbers, and an index
// not listed gives 0.
int GetSystemMetrics(int Index) {
  switch (Index) {
    case SM_CXSCREEN:
      return CurrentWindowSystemDriver().ScreenSize().cx;
    case SM_CYSCREEN:
      return CurrentWindowSystemDriver().ScreenSize().cy;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CYCAPTION:
      return 20;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    default:
      return 0;
  }
}

bool MessageBeep(uint32_t) {
  // The sound type is ignored: every type gives the driver's one beep.
  CurrentWindowSystemDriver().Beep();
  return true;
}

// Names go to the store's static functions, not through WindowManager(), so this call does not
// start the window system.
uint32_t RegisterClipboardFormatName(const std::string& Name) { return TClipboardStore::Register(Name); }
std::string GetClipboardFormatName(uint32_t Format) { return TClipboardStore::NameOf(Format); }
bool OpenClipboard(HWND) { return WindowManager().Clipboard().Open(); }
bool CloseClipboard() { return WindowManager().CloseClipboard(); }
bool EmptyClipboard() { return WindowManager().Clipboard().Empty(); }

bool SetClipboardData(uint32_t Format, std::vector<uint8_t> Data) {
  return WindowManager().Clipboard().Set(Format, std::move(Data));
}

std::optional<std::vector<uint8_t>> GetClipboardData(uint32_t Format) {
  // Asks the manager and not the store alone, because the data may belong to another program.
  return WindowManager().ClipboardData(Format);
}

bool IsClipboardFormatAvailable(uint32_t Format) {
  // Looks only at the list of formats and fetches no data.
  for (uint32_t Available : WindowManager().ClipboardFormats())
    if (Available == Format) return true;
  return false;
}

std::vector<uint32_t> GetClipboardFormats() { return WindowManager().ClipboardFormats(); }
void ServeClipboardUntilLost() { WindowManager().ServeClipboardUntilLost(); }
std::string ClipboardFailure() { return CurrentWindowSystemDriver().ClipboardFailure(); }
bool OfferClipboardToManager() { return CurrentWindowSystemDriver().OfferClipboardToManager(); }

// The primary selection goes straight to the driver and, unlike the clipboard, needs no opening or
// closing.
void SetPrimarySelection(const std::string& Text) { CurrentWindowSystemDriver().TakePrimarySelection(Text); }
std::optional<std::string> GetPrimarySelection() { return CurrentWindowSystemDriver().FetchPrimarySelection(); }
