/*
 * Plays a window system with plain maps and fields. Driver calls change the state of native
 * windows, display bitmaps and clipboards, while the Inject calls update pointer, button, modifier
 * or focus state first and then report to FEvents; until Attach has set that, input changes state
 * but reaches nobody. Pixels enter a window's Shown buffer through Present or ShowDisplayBitmap,
 * and ShownPixel reads them back. Each handle in FStacking must also be in FNatives, because
 * TopLevelAt looks handles up with at(), which throws for a missing one.
 */
#include "platform/user/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/classes/Exceptions.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/user/RectMath.h"

namespace platform::headless {

THeadlessBackend::THeadlessBackend(int ScreenWidth, int ScreenHeight)
    : FScreen{ScreenWidth, ScreenHeight} {}

THeadlessBackend& InstallHeadlessBackend(int ScreenWidth, int ScreenHeight) {
  auto Backend = std::make_unique<THeadlessBackend>(ScreenWidth, ScreenHeight);
  // Taken before the move empties Backend; the object keeps its address, so the reference holds as
  // long as the installed driver lives.
  THeadlessBackend& Result = *Backend;
  InstallWindowSystemDriver(std::move(Backend));
  return Result;
}

void THeadlessBackend::AdvanceClock(uint32_t Milliseconds) { FClock += Milliseconds; }

// Nothing arrives by itself here; waiting lets the virtual time pass up to
// the next timer, and waiting for ever would hang a test, so it fails.
void THeadlessBackend::WaitForEvents(int TimeoutMs) {
  if (TimeoutMs == 0) return;
  if (TimeoutMs < 0)
    throw std::logic_error("headless window system: waiting for input that nobody will inject");
  // The whole timeout passes at once, without sleeping: a wait of 250 at clock 1000 leaves it at
  // 1250. Negative values are ruled out above, so the cast can't wrap.
  FClock += static_cast<uint64_t>(TimeoutMs);
}

void THeadlessBackend::CreateNativeWindow(HWND TopLevel, const TNativeWindowParams& Params) {
  TNative Native;
  Native.Bounds = Params.ClientOnScreen;
  Native.Caption = Params.Caption;
  Native.ExStyle = Params.ExStyle;
  FNatives[TopLevel] = Native;
  // The window goes on top of the stack but starts invisible, so the pointer can't hit it until
  // ShowNativeWindow.
  FStacking.push_back(TopLevel);
}

// Takes its bounds from the whole screen for HostRootWindow, otherwise from the registered host
// window; an unknown id throws before anything is stored. FStacking is left alone here, so the
// window joins the stack only once it is shown or raised.
RECT THeadlessBackend::AdoptNativeWindow(HWND TopLevel, uint64_t HostWindow) {
  RECT Bounds{0, 0, FScreen.cx, FScreen.cy};
  if (HostWindow != HostRootWindow) {
    auto It = FHostWindows.find(HostWindow);
    if (It == FHostWindows.end()) throw EOutOfResources("No window " + std::to_string(HostWindow) + " to draw into");
    Bounds = It->second;
  }
  TNative Native;
  Native.Bounds = Bounds;
  Native.Host = HostWindow;
  FNatives[TopLevel] = Native;
  return Bounds;
}

uint64_t THeadlessBackend::AddHostWindow(const RECT& ClientOnScreen) {
  const uint64_t Id = FNextHostWindow++;
  FHostWindows[Id] = ClientOnScreen;
  return Id;
}

void THeadlessBackend::MoveHostWindow(uint64_t Id, const RECT& ClientOnScreen) {
  FHostWindows[Id] = ClientOnScreen;
  for (auto& [TopLevel, Native] : FNatives)
    if (Native.Host == Id) {
      // Bounds change before the event, so a handler that asks NativeBounds gets the new
      // rectangle. Returning right after the callback matters too: the handler may add or erase
      // windows, and the loop must not step through FNatives after that.
      Native.Bounds = ClientOnScreen;
      if (FEvents != nullptr) FEvents->Configured(TopLevel, ClientOnScreen);
      return;
    }
}

// The window drawing into the host only gets a close request; its FNatives entry stays until
// DestroyNativeWindow is called.
void THeadlessBackend::DestroyHostWindow(uint64_t Id) {
  FHostWindows.erase(Id);
  for (auto& [TopLevel, Native] : FNatives)
    if (Native.Host == Id) {
      if (FEvents != nullptr) FEvents->CloseRequested(TopLevel);
      return;
    }
}

void THeadlessBackend::DestroyNativeWindow(HWND TopLevel) {
  FNatives.erase(TopLevel);
  std::erase(FStacking, TopLevel);
  // Grab and focus must not outlive the window, or later input would be sent to a dead handle.
  if (FGrab == TopLevel) FGrab = nullptr;
  if (FNativeFocus == TopLevel) FNativeFocus = nullptr;
}

void THeadlessBackend::ShowNativeWindow(HWND TopLevel, bool Visible) {
  auto It = FNatives.find(TopLevel);
  if (It == FNatives.end()) return;
  It->second.Visible = Visible;
  if (Visible) {
    // Showing also raises, even when the window was visible already. Erasing first keeps one entry
    // per handle.
    std::erase(FStacking, TopLevel);
    FStacking.push_back(TopLevel);
  } else if (FNativeFocus == TopLevel) {
    FNativeFocus = nullptr;
  }
}

void THeadlessBackend::SetNativeBounds(HWND TopLevel, const RECT& ClientOnScreen) {
  auto It = FNatives.find(TopLevel);
  if (It != FNatives.end()) It->second.Bounds = ClientOnScreen;
}

void THeadlessBackend::SetNativeCaption(HWND TopLevel, const std::string& Caption) {
  auto It = FNatives.find(TopLevel);
  if (It != FNatives.end()) It->second.Caption = Caption;
}

void THeadlessBackend::RaiseNativeWindow(HWND TopLevel) {
  // An unknown handle must not get into FStacking, since TopLevelAt would throw on it.
  if (FNatives.count(TopLevel) == 0) return;
  std::erase(FStacking, TopLevel);
  FStacking.push_back(TopLevel);
}

void THeadlessBackend::FocusNativeWindow(HWND TopLevel) {
  auto It = FNatives.find(TopLevel);
  // A host's window takes no focus from us.
  if (It != FNatives.end() && It->second.Host == 0) FNativeFocus = TopLevel;
}

void THeadlessBackend::Present(HWND TopLevel, HBITMAP Surface, const RECT& Rect) {
  // Counted and recorded before the checks, so a call that copies nothing still shows up, and
  // LastPresented is the rectangle as passed, not clipped.
  ++FPresentCount;
  FLastPresented = Rect;
  auto It = FNatives.find(TopLevel);
  TBitmapView View;
  if (It == FNatives.end() || !GetBitmapView(Surface, View) || View.BitsPixel != 32) return;
  // Clips to the surface: {-5, 0, 50, 20} on a 40 by 30 surface copies columns 0 to 39 of rows 0
  // to 19. If nothing is left, the loops don't run.
  const RECT R{std::max<int>(Rect.left, 0), std::max<int>(Rect.top, 0), std::min<int>(Rect.right, View.Width),
               std::min<int>(Rect.bottom, View.Height)};
  for (int Y = R.top; Y < R.bottom; ++Y) {
    const auto* From = reinterpret_cast<const uint32_t*>(View.Row(Y));
    uint32_t* To = ShownRow(It->second, View.Width, View.Height, Y);
    // Clearing the top byte keeps real pixels apart from ShownBlank: white is stored as
    // 0x00FFFFFF, never 0xFFFFFFFF.
    for (int X = R.left; X < R.right; ++X) To[X] = From[X] & 0xFFFFFFu;
  }
}

// Returns row Y of the Shown buffer, first reallocating and blanking all of it when the size
// differs. Present passes the surface's size and ShowDisplayBitmap the client area's, so these
// must agree for one's pixels to survive the other. Y must be below Height.
uint32_t* THeadlessBackend::ShownRow(TNative& Native, int Width, int Height, int Y) {
  // The width needs its own test, because 20 by 10 and 10 by 20 both hold 200 pixels.
  if (Native.ShownWidth != Width || Native.Shown.size() != static_cast<size_t>(Width) * Height) {
    Native.ShownWidth = Width;
    Native.Shown.assign(static_cast<size_t>(Width) * Height, ShownBlank);
  }
  return &Native.Shown[static_cast<size_t>(Y) * Width];
}

uint32_t THeadlessBackend::ShownPixel(HWND TopLevel, int X, int Y) const {
  auto It = FNatives.find(TopLevel);
  // X is checked against the width because an X too large would read from the next row. A Y too
  // large is caught below by the buffer size.
  if (It == FNatives.end() || X < 0 || Y < 0 || X >= It->second.ShownWidth) return ShownBlank;
  const size_t At = static_cast<size_t>(Y) * It->second.ShownWidth + X;
  return At < It->second.Shown.size() ? It->second.Shown[At] : ShownBlank;
}

uint64_t THeadlessBackend::CreateDisplayBitmap(int32_t Width, int32_t Height) {
  if (Width <= 0 || Height <= 0) return 0;
  size_t Held = 0;
  for (const auto& [Id, Bitmap] : FDisplayBitmaps) Held += Bitmap.Pixels.size() * 4;
  const size_t Bytes = static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4;
  // Subtracting avoids the overflow that Held + Bytes could have, and the first test keeps the
  // subtraction from going below zero. With a limit of 1000 and 600 held, 10 by 10 (400 bytes)
  // fits, while 11 by 10 (440) is refused.
  if (Bytes > FDisplayMemory || Held > FDisplayMemory - Bytes) return 0;
  // Pixels start as zero, which is black. Ids start at 1, so 0 can mean refusal.
  FDisplayBitmaps[FNextDisplayBitmap] = TDisplayPixels{Width, Height, std::vector<uint32_t>(Bytes / 4)};
  return FNextDisplayBitmap++;
}

// Copies the first Count rows of Rows to row Top onwards, so a large bitmap can be filled in
// bands. Widths must match exactly; a Count of 0 succeeds and copies nothing.
bool THeadlessBackend::FillDisplayBitmap(uint64_t Bitmap, HBITMAP Rows, int32_t Top, int32_t Count) {
  auto It = FDisplayBitmaps.find(Bitmap);
  TBitmapView View;
  if (It == FDisplayBitmaps.end() || !GetBitmapView(Rows, View) || View.BitsPixel != 32) return false;
  TDisplayPixels& Into = It->second;
  if (View.Width != Into.Width || Count > View.Height || Top < 0 || Count < 0 || Top + Count > Into.Height)
    return false;
  for (int Y = 0; Y < Count; ++Y)
    std::memcpy(&Into.Pixels[static_cast<size_t>(Top + Y) * Into.Width], View.Row(Y), static_cast<size_t>(View.Width) * 4);
  return true;
}

bool THeadlessBackend::ShowDisplayBitmap(HWND TopLevel, uint64_t Bitmap, POINT From, const RECT& To) {
  auto Native = FNatives.find(TopLevel);
  auto It = FDisplayBitmaps.find(Bitmap);
  if (Native == FNatives.end() || !Native->second.Visible || It == FDisplayBitmaps.end()) return false;
  const TDisplayPixels& Source = It->second;
  const int Width = To.right - To.left, Height = To.bottom - To.top;
  const int ClientWidth = Native->second.Bounds.right - Native->second.Bounds.left;
  const int ClientHeight = Native->second.Bounds.bottom - Native->second.Bounds.top;
  // Nothing is clipped here, unlike in Present: the rectangle must fit both the bitmap and the
  // client area, or the call fails without being counted.
  if (From.x < 0 || From.y < 0 || From.x + Width > Source.Width || From.y + Height > Source.Height || To.left < 0 ||
      To.top < 0 || To.right > ClientWidth || To.bottom > ClientHeight)
    return false;
  ++FDisplayBitmapShows;
  FLastPresented = To;
  for (int Y = 0; Y < Height; ++Y) {
    const uint32_t* Row = &Source.Pixels[static_cast<size_t>(From.y + Y) * Source.Width + From.x];
    uint32_t* Into = ShownRow(Native->second, ClientWidth, ClientHeight, To.top + Y) + To.left;
    for (int X = 0; X < Width; ++X) Into[X] = Row[X] & 0xFFFFFFu;
  }
  return true;
}

bool THeadlessBackend::ReadDisplayBitmap(uint64_t Bitmap, const RECT& From, HBITMAP Into, POINT To) {
  auto It = FDisplayBitmaps.find(Bitmap);
  TBitmapView View;
  if (It == FDisplayBitmaps.end() || !GetBitmapView(Into, View) || View.BitsPixel != 32) return false;
  const TDisplayPixels& Source = It->second;
  const int Width = From.right - From.left, Height = From.bottom - From.top;
  // An empty rectangle is refused, and so is one that would leave either bitmap.
  if (From.left < 0 || From.top < 0 || From.right > Source.Width || From.bottom > Source.Height || Width <= 0 ||
      Height <= 0 || To.x < 0 || To.y < 0 || To.x + Width > View.Width || To.y + Height > View.Height)
    return false;
  // Rows are copied unmasked, top byte included. Row gives a byte address, hence four bytes a
  // pixel: To.x of 3 starts at byte 12.
  ++FDisplayBitmapReads;
  for (int Y = 0; Y < Height; ++Y)
    std::memcpy(View.Row(To.y + Y) + static_cast<ptrdiff_t>(To.x) * 4,
                &Source.Pixels[static_cast<size_t>(From.top + Y) * Source.Width + From.left],
                static_cast<size_t>(Width) * 4);
  return true;
}

bool THeadlessBackend::NativeVisible(HWND TopLevel) const {
  auto It = FNatives.find(TopLevel);
  return It != FNatives.end() && It->second.Visible;
}

RECT THeadlessBackend::NativeBounds(HWND TopLevel) const {
  auto It = FNatives.find(TopLevel);
  return It == FNatives.end() ? RECT{} : It->second.Bounds;
}

std::string THeadlessBackend::NativeCaption(HWND TopLevel) const {
  auto It = FNatives.find(TopLevel);
  return It == FNatives.end() ? std::string() : It->second.Caption;
}

HWND THeadlessBackend::TopLevelAt(POINT ScreenPos) const {
  // Stay-on-top windows lie above the others whatever their order.
  for (int Pass = 0; Pass < 2; ++Pass) {
    for (auto It = FStacking.rbegin(); It != FStacking.rend(); ++It) {
      const TNative& Native = FNatives.at(*It);
      if (!Native.Visible || ((Native.ExStyle & WS_EX_TOPMOST) != 0) != (Pass == 0)) continue;
      if (RectContains(Native.Bounds, ScreenPos)) return *It;
    }
  }
  return nullptr;
}

// A grab wins wherever the pointer is, so client coordinates can be negative or beyond the window.
HWND THeadlessBackend::PointerTarget() const { return FGrab != nullptr ? FGrab : TopLevelAt(FCursor); }

POINT THeadlessBackend::ToClient(HWND TopLevel, POINT ScreenPos) const {
  // With bounds starting at 100, 50, screen position 130, 45 becomes 30, -5. An unknown handle has
  // empty bounds, which leaves the position unchanged.
  const RECT Bounds = NativeBounds(TopLevel);
  return POINT{ScreenPos.x - Bounds.left, ScreenPos.y - Bounds.top};
}

uint32_t THeadlessBackend::ButtonFlags() const {
  return FButtons | (FShift ? MK_SHIFT : 0) | (FControl ? MK_CONTROL : 0);
}

void THeadlessBackend::InjectKey(uint32_t VirtualKey, bool Down, bool Alt, const std::string& Text) {
  // Modifiers are tracked before the early return, so a Shift pressed while no window has the
  // focus still appears in later mouse flags.
  if (VirtualKey == VK_SHIFT) FShift = Down;
  if (VirtualKey == VK_CONTROL) FControl = Down;
  if (FEvents == nullptr || FNativeFocus == nullptr) return;
  TKeyInput Key;
  Key.VirtualKey = VirtualKey;
  Key.Down = Down;
  Key.Alt = Alt;
  Key.Text = Text;
  FEvents->KeyInput(FNativeFocus, Key);
}

void THeadlessBackend::InjectKeyStroke(uint32_t VirtualKey, const std::string& Text) {
  // The characters the keyboard layout gives these keys without text.
  std::string Typed = Text;
  if (Typed.empty()) {
    switch (VirtualKey) {
      case VK_BACK: Typed = "\b"; break;
      case VK_TAB: Typed = "\t"; break;
      case VK_RETURN: Typed = "\r"; break;
      case VK_ESCAPE: Typed = "\x1B"; break;
      case VK_SPACE: Typed = " "; break;
      default: break;
    }
  }
  InjectKey(VirtualKey, true, false, Typed);
  // The release carries no text, so the characters are delivered once.
  InjectKey(VirtualKey, false);
}

void THeadlessBackend::InjectText(const std::string& Text) {
  for (char C : Text) {
    const auto Byte = static_cast<unsigned char>(C);
    uint32_t VirtualKey = Byte;
    // Letter keys are named by their capitals: 'a' (97) gives key 65, while the text stays 'a'.
    // Capitals are sent without pressing Shift.
    if (Byte >= 'a' && Byte <= 'z') VirtualKey = Byte - 'a' + 'A';
    InjectKeyStroke(VirtualKey, std::string(1, C));
  }
}

void THeadlessBackend::InjectMouseMove(int ScreenX, int ScreenY) {
  // Stored first because PointerTarget reads FCursor.
  FCursor = POINT{ScreenX, ScreenY};
  const HWND Target = PointerTarget();
  if (FEvents != nullptr && Target != nullptr) FEvents->PointerMoved(Target, ToClient(Target, FCursor), ButtonFlags());
}

void THeadlessBackend::InjectButton(int Button, bool Down) {
  // Indexed by button number, so entry 0 is only a filler.
  static constexpr uint32_t Flags[] = {0, MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
  if (Button < 1 || Button > 3) return;
  // The state changes before the event, so a press reports its own button as down and a release
  // reports it as up. It changes even when no window is hit.
  if (Down) {
    FButtons |= Flags[Button];
  } else {
    FButtons &= ~Flags[Button];
  }
  const HWND Target = PointerTarget();
  if (FEvents == nullptr || Target == nullptr) return;
  // A click gives the focus to the clicked window, as a window manager does.
  if (Down) FNativeFocus = Target;
  FEvents->ButtonInput(Target, Button, Down, ToClient(Target, FCursor), ButtonFlags());
}

void THeadlessBackend::InjectClick(int ScreenX, int ScreenY, int Button) {
  // The move comes first because InjectButton aims at FCursor. The release looks up its target
  // afresh, so a grab set during the press redirects it.
  InjectMouseMove(ScreenX, ScreenY);
  InjectButton(Button, true);
  InjectButton(Button, false);
}

void THeadlessBackend::InjectFocusToOtherClient() {
  // Keys injected from here on are dropped until a click or FocusNativeWindow sets the focus
  // again.
  FNativeFocus = nullptr;
  if (FEvents != nullptr) FEvents->FocusLostToOtherClient();
}

void THeadlessBackend::InjectCloseRequest(HWND TopLevel) {
  if (FEvents != nullptr) FEvents->CloseRequested(TopLevel);
}

void THeadlessBackend::SetForeignClipboard(TClipboardData Contents) {
  FForeignClipboard = std::move(Contents);
  // Each side's setter empties the other's contents, so at most one owner holds data. The lost
  // flag stays set until TakeClipboard.
  FOwnedClipboard.clear();
  FClipboardLost = true;
}

void THeadlessBackend::TakeClipboard(const TClipboardData& Contents) {
  FOwnedClipboard = Contents;
  FForeignClipboard.clear();
  FClipboardLost = false;
}

// Looks only at the other client's data, so it finds nothing while we own the clipboard. Names
// must match exactly.
std::optional<std::vector<uint8_t>> THeadlessBackend::FetchClipboard(const std::string& Format) {
  for (const auto& [Name, Data] : FForeignClipboard)
    if (Name == Format) return Data;
  return std::nullopt;
}

void THeadlessBackend::SetForeignPrimarySelection(std::optional<std::string> Text) {
  // Passing no text leaves the selection without an owner, as ours is dropped either way.
  FForeignPrimary = std::move(Text);
  FOwnedPrimary.reset();
}

void THeadlessBackend::TakePrimarySelection(const std::string& Text) {
  FOwnedPrimary = Text;
  FForeignPrimary.reset();
}

std::optional<std::string> THeadlessBackend::FetchPrimarySelection() {
  // Unlike FetchClipboard, this also returns our own text. The two are never both set, since each
  // setter resets the other.
  return FOwnedPrimary ? FOwnedPrimary : FForeignPrimary;
}

std::vector<std::string> THeadlessBackend::ForeignClipboardFormats() {
  std::vector<std::string> Names;
  for (const auto& [Name, Data] : FForeignClipboard) Names.push_back(Name);
  return Names;
}

}  // namespace platform::headless
