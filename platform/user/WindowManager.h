#pragma once
// The backend-independent core behind the free functions of WindowSystem.h:
// the window tree, the queue, painting, timers, focus and activation, the
// cursor count and the clipboard session. It receives the backend's input
// as TWindowSystemEvents and turns it into messages.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/GdiTypes.h"
#include "platform/user/ClipboardStore.h"
#include "platform/user/TimerTable.h"
#include "platform/user/Window.h"
#include "platform/user/WindowSystem.h"

struct TDisplayBitmap::TOwner {
  TWindowSystemDriver* Driver = nullptr;
};

class TWindowManager final : public TWindowSystemEvents {
 public:
  explicit TWindowManager(std::unique_ptr<TWindowSystemDriver> Driver);
  ~TWindowManager() override;

  TWindowSystemDriver& Driver() { return *FDriver; }

  // Windows.
  HWND Create(const TCreateParams& Params);
  bool Destroy(HWND Wnd);
  TWindow* Find(HWND Wnd) const;
  bool Show(HWND Wnd, int Command);
  bool IsVisible(HWND Wnd) const;
  bool SetPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, uint32_t Flags);
  bool SetCaption(HWND Wnd, const std::string& Text);
  bool Enable(HWND Wnd, bool Enable);
  HWND TopLevelOf(HWND Wnd) const;
  POINT ClientOriginOnScreen(HWND Wnd) const;
  HWND WindowAt(POINT ScreenPos) const;
  HWND ChildAt(HWND TopLevel, POINT Client) const;

  // Painting.
  bool Invalidate(HWND Wnd, const RECT* Rect, bool Erase);
  bool Validate(HWND Wnd, const RECT* Rect);
  bool UpdateNow(HWND Wnd);
  HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint);
  bool EndPaint(HWND Wnd, const PAINTSTRUCT* Paint);
  HDC GetDC(HWND Wnd);
  HDC GetDCWithin(HWND Wnd, const RECT& Area);
  int ReleaseDC(HWND Wnd, HDC DC);
  // The window's surface, with every part the display owes it filled in.
  HBITMAP Surface(HWND Wnd);
  void FlushPresents();

  // Display-held bitmaps.
  std::shared_ptr<TDisplayBitmap> CreateDisplayBitmap(int Width, int Height, const std::function<void(HDC)>& Paint);
  bool DrawDisplayBitmap(HDC DC, int X, int Y, const std::shared_ptr<TDisplayBitmap>& Bitmap);

  // Focus, activation, capture.
  HWND SetFocus(HWND Wnd);
  HWND Focus() const { return FFocus; }
  HWND Activate(HWND Wnd, uint32_t How);
  HWND Active() const { return FActive; }
  bool BringToTop(HWND Wnd);
  HWND SetCapture(HWND Wnd);
  bool ReleaseCapture();
  HWND Capture() const { return FCapture; }
  int16_t KeyState(int VirtualKey) const;

  // The queue.
  bool Post(HWND Wnd, uint32_t Message, uint32_t WParam, int32_t LParam);
  int32_t Send(HWND Wnd, uint32_t Message, uint32_t WParam, int32_t LParam);
  bool Fetch(TMsg* Msg, bool Wait, bool Remove);
  void WaitForMessage();
  int32_t Dispatch(const TMsg* Msg);
  void PostQuit(int ExitCode);

  // Timers, cursor.
  TTimerTable& Timers() { return FTimers; }
  uint32_t TickCount();
  int ShowCursor(bool Show);
  int CursorCount() const { return FCursorCount; }

  // Clipboard.
  TClipboardStore& Clipboard() { return FClipboard; }
  bool CloseClipboard();
  std::optional<std::vector<uint8_t>> ClipboardData(uint32_t Format);
  std::vector<uint32_t> ClipboardFormats();
  void ServeClipboardUntilLost();

  // TWindowSystemEvents.
  void KeyInput(HWND TopLevel, const TKeyInput& Key) override;
  void PointerMoved(HWND TopLevel, POINT Client, uint32_t Buttons) override;
  void ButtonInput(HWND TopLevel, int Button, bool Down, POINT Client, uint32_t Buttons) override;
  void WheelInput(HWND TopLevel, int Delta, POINT Client, uint32_t Buttons) override;
  void Exposed(HWND TopLevel, const RECT& Client) override;
  void Configured(HWND TopLevel, const RECT& ClientOnScreen) override;
  void CloseRequested(HWND TopLevel) override;
  void FocusGained(HWND TopLevel) override;
  void FocusLostToOtherClient() override;

 private:
  std::shared_ptr<TWindow> Shared(HWND Wnd) const;
  void DestroyTree(HWND Wnd);
  void Unlink(TWindow& Window);
  void ResizeSurface(TWindow& TopLevel);
  void PlaceMaximized(TWindow& Window);
  void SendSizeAndMove(TWindow& Window);
  void ActivateAnotherThan(HWND Hidden);
  void Deactivate(bool Queued);
  bool InTree(HWND Root, HWND Wnd) const;
  bool IsEffectivelyVisible(const TWindow& Window) const;

  RECT RectInTopLevel(const TWindow& Window) const;
  RECT VisibleRectInTopLevel(const TWindow& Window) const;
  void InvalidateChildrenUnder(TWindow& Window, const RECT& Client, bool Erase);
  HWND NextWindowToPaint() const;
  HWND FirstInvalid(HWND Wnd) const;
  bool TreeHasUpdate(HWND Wnd) const;
  void AddPendingPresent(const TWindow& Window, const RECT& Client);
  void AddOwed(TWindow& TopLevel, const RECT& Area, POINT Origin, const std::shared_ptr<TDisplayBitmap>& Bitmap);
  // Copies what the display owes within Area (client coordinates) into the surface.
  void PayOwed(TWindow& TopLevel, const RECT& Area);
  void ArmOwedHook(TWindow& TopLevel);
  // A context is about to draw or read within Area of TopLevel's surface.
  void SurfaceAccessed(HWND TopLevel, const RECT& Area);

  void PostInput(HWND Wnd, uint32_t Message, uint32_t WParam, int32_t LParam);
  HWND MouseTarget(HWND TopLevel, POINT Client, POINT& TargetClient) const;
  uint32_t MouseFlags(uint32_t Buttons) const;
  void NoteFetched(const TMsg& Msg);
  bool TryFetch(TMsg* Msg, bool Remove);
  std::optional<int> WaitTimeout();

  std::unique_ptr<TWindowSystemDriver> FDriver;
  // What display bitmaps reach the driver through; they outlive it harmlessly.
  std::shared_ptr<TDisplayBitmap::TOwner> FDisplayBitmaps;
  std::map<HWND, std::shared_ptr<TWindow>> FWindows;
  std::vector<HWND> FTopLevels;  // bottom of the stacking order first
  uintptr_t FNextHandle = 1;

  std::deque<TMsg> FQueue;
  std::optional<int> FQuitCode;
  TTimerTable FTimers;
  uint64_t FClockBase = 0;

  HWND FFocus = nullptr;
  HWND FActive = nullptr;
  HWND FCapture = nullptr;
  bool FAppActive = false;
  int FCursorCount = 0;
  POINT FLastPointer{};  // screen position of the last pointer input
  uint8_t FKeys[256] = {};

  struct TWindowDC {
    HWND Wnd = nullptr;
    RECT Area{};  // client coordinates: all the DC can draw, and what its release shows
    // Client coordinates the display already shows from a display bitmap
    // through this DC, which its release need not show again.
    std::optional<RECT> ShownDirectly;
  };
  std::map<HDC, TWindowDC> FWindowDCs;
  std::map<HDC, TWindowDC> FPaintDCs;  // Area unused: EndPaint's PAINTSTRUCT says it
  TWindowDC* WindowDCOf(HDC DC);

  struct TLastClick {
    HWND Wnd = nullptr;
    int Button = 0;
    uint64_t Time = 0;
    POINT Pos{};
  } FLastClick;

  TClipboardStore FClipboard;
};

// The manager of the current backend; InitWindowSystem makes one on first use.
TWindowManager& WindowManager();
