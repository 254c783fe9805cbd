#pragma once
// The headless backend: the window system in memory, for tests. A virtual
// screen of a chosen size, a clock that only moves when told, input injected
// as the X11 backend would report it, each window's surface readable as a
// bitmap (GetWindowSurface), an in-memory clipboard that no other client
// shares (SetForeignClipboard lets a test play the other client).
//
// Waiting for a message lets the virtual time run to the next timer; waiting
// with no timer and nothing queued raises std::logic_error instead of
// hanging, since nobody can inject anything while the test is blocked.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/GdiTypes.h"
#include "platform/user/WindowSystem.h"

namespace platform::headless {

class THeadlessBackend : public TWindowSystemDriver {
 public:
  THeadlessBackend(int ScreenWidth, int ScreenHeight);

  // Moves the clock; timers due by then yield WM_TIMER at the next fetch.
  void AdvanceClock(uint32_t Milliseconds);

  // Input as the user would make it; it reaches the focus window (keys) or
  // the window under the pointer or with the capture (mouse).
  void InjectKey(uint32_t VirtualKey, bool Down, bool Alt = false, const std::string& Text = {});
  // A key press and release, with Text as the typed characters.
  void InjectKeyStroke(uint32_t VirtualKey, const std::string& Text = {});
  void InjectText(const std::string& Text);  // each character as a stroke
  void InjectMouseMove(int ScreenX, int ScreenY);
  // Button: 1 left, 2 middle, 3 right, at the current pointer position.
  void InjectButton(int Button, bool Down);
  void InjectClick(int ScreenX, int ScreenY, int Button = 1);
  // Another program takes the focus.
  void InjectFocusToOtherClient();
  // The user closes a top-level window through its frame.
  void InjectCloseRequest(HWND TopLevel);

  // Windows of another program that a top-level window may draw into
  // (TCreateParams::HostWindow); the test plays that program. Moving or
  // destroying one reports it to the window drawing into it.
  uint64_t AddHostWindow(const RECT& ClientOnScreen);
  void MoveHostWindow(uint64_t Id, const RECT& ClientOnScreen);
  void DestroyHostWindow(uint64_t Id);

  // Observations.
  bool CursorHidden() const { return FCursorHidden; }
  bool NativeVisible(HWND TopLevel) const;
  RECT NativeBounds(HWND TopLevel) const;
  std::string NativeCaption(HWND TopLevel) const;
  int PresentCount() const { return FPresentCount; }
  RECT LastPresented() const { return FLastPresented; }
  int BeepCount() const { return FBeepCount; }
  // Display bitmaps held, shown and read back since the backend started.
  size_t DisplayBitmapCount() const { return FDisplayBitmaps.size(); }
  int DisplayBitmapShows() const { return FDisplayBitmapShows; }
  int DisplayBitmapReads() const { return FDisplayBitmapReads; }
  // What the window shows at X, Y of its client area, as a screen would:
  // what was presented there last or shown from a display bitmap.
  static constexpr uint32_t ShownBlank = 0xFFFFFFFFu;
  uint32_t ShownPixel(HWND TopLevel, int X, int Y) const;
  // The display holds display bitmaps of at most Bytes in all (4 a pixel);
  // beyond that it refuses new ones, as a server out of memory does.
  void SetDisplayMemory(size_t Bytes) { FDisplayMemory = Bytes; }
  HWND NativeFocus() const { return FNativeFocus; }

  // Stands for another client's clipboard: after this we no longer own it.
  void SetForeignClipboard(TClipboardData Contents);
  const TClipboardData& OwnedClipboard() const { return FOwnedClipboard; }
  // Another client selects Text: we no longer own the primary selection.
  void SetForeignPrimarySelection(std::optional<std::string> Text);
  // Ours; nothing when another client owns it.
  const std::optional<std::string>& OwnedPrimarySelection() const { return FOwnedPrimary; }

  std::string Name() const override { return "headless"; }
  void Attach(TWindowSystemEvents& Events) override { FEvents = &Events; }
  uint64_t Now() override { return FClock; }
  void WaitForEvents(int TimeoutMs) override;
  SIZE ScreenSize() override { return FScreen; }
  void CreateNativeWindow(HWND TopLevel, const TNativeWindowParams& Params) override;
  RECT AdoptNativeWindow(HWND TopLevel, uint64_t HostWindow) override;
  void DestroyNativeWindow(HWND TopLevel) override;
  void ShowNativeWindow(HWND TopLevel, bool Visible) override;
  void SetNativeBounds(HWND TopLevel, const RECT& ClientOnScreen) override;
  void SetNativeCaption(HWND TopLevel, const std::string& Caption) override;
  void RaiseNativeWindow(HWND TopLevel) override;
  void FocusNativeWindow(HWND TopLevel) override;
  void Present(HWND TopLevel, HBITMAP Surface, const RECT& Rect) override;
  uint64_t CreateDisplayBitmap(int32_t Width, int32_t Height) override;
  bool FillDisplayBitmap(uint64_t Bitmap, HBITMAP Rows, int32_t Top, int32_t Count) override;
  void DeleteDisplayBitmap(uint64_t Bitmap) override { FDisplayBitmaps.erase(Bitmap); }
  bool ShowDisplayBitmap(HWND TopLevel, uint64_t Bitmap, POINT From, const RECT& To) override;
  bool ReadDisplayBitmap(uint64_t Bitmap, const RECT& From, HBITMAP Into, POINT To) override;
  void SetPointerGrab(HWND TopLevel) override { FGrab = TopLevel; }
  POINT CursorPos() override { return FCursor; }
  void SetCursorPos(POINT ScreenPos) override { FCursor = ScreenPos; }
  void SetCursorHidden(bool Hidden) override { FCursorHidden = Hidden; }
  void Beep() override { ++FBeepCount; }
  void TakeClipboard(const TClipboardData& Contents) override;
  std::optional<std::vector<uint8_t>> FetchClipboard(const std::string& Format) override;
  std::vector<std::string> ForeignClipboardFormats() override;
  bool ClipboardLost() override { return FClipboardLost; }
  void TakePrimarySelection(const std::string& Text) override;
  std::optional<std::string> FetchPrimarySelection() override;

 private:
  struct TNative {
    RECT Bounds{};
    std::string Caption;
    bool Visible = false;
    uint32_t ExStyle = 0;
    uint64_t Host = 0;  // the host window drawn into; 0 for a window of our own
    // What the window shows: presented surface pixels and display bitmaps
    // shown, 0x00RRGGBB; ShownBlank where nothing has been shown yet.
    int ShownWidth = 0;
    std::vector<uint32_t> Shown;
  };
  uint32_t* ShownRow(TNative& Native, int Width, int Height, int Y);
  HWND TopLevelAt(POINT ScreenPos) const;
  HWND PointerTarget() const;
  POINT ToClient(HWND TopLevel, POINT ScreenPos) const;
  uint32_t ButtonFlags() const;

  TWindowSystemEvents* FEvents = nullptr;
  SIZE FScreen{};
  uint64_t FClock = 0;
  POINT FCursor{};
  bool FCursorHidden = false;
  uint32_t FButtons = 0;
  std::map<HWND, TNative> FNatives;
  std::vector<HWND> FStacking;  // bottom first; host windows are not ours to stack
  std::map<uint64_t, RECT> FHostWindows;
  uint64_t FNextHostWindow = 0x400001;
  HWND FGrab = nullptr;
  HWND FNativeFocus = nullptr;
  int FPresentCount = 0;
  RECT FLastPresented{};
  int FBeepCount = 0;
  struct TDisplayPixels {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
  };
  std::map<uint64_t, TDisplayPixels> FDisplayBitmaps;
  uint64_t FNextDisplayBitmap = 1;
  size_t FDisplayMemory = SIZE_MAX;
  int FDisplayBitmapShows = 0;
  int FDisplayBitmapReads = 0;
  TClipboardData FOwnedClipboard;
  TClipboardData FForeignClipboard;
  bool FClipboardLost = false;
  std::optional<std::string> FOwnedPrimary;
  std::optional<std::string> FForeignPrimary;
  bool FShift = false;
  bool FControl = false;
};

// Installs a fresh headless backend as the current one and returns it.
THeadlessBackend& InstallHeadlessBackend(int ScreenWidth, int ScreenHeight);

}  // namespace platform::headless
