// The X11 backend: top-level windows, input, focus, presenting surfaces,
// the pointer and the clipboard through Xlib.
#include <X11/XKBlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "platform/classes/Exceptions.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/user/x11/X11Clipboard.h"
#include "platform/user/x11/X11Connection.h"
#include "platform/user/x11/X11DisplayBitmaps.h"
#include "platform/user/x11/X11Factory.h"
#include "platform/user/x11/X11Keyboard.h"
#include "platform/user/x11/X11SharedSurfaces.h"

namespace platform::x11 {

namespace {

// Longest time AwaitMapped blocks the calling thread, in milliseconds. No events are handled
// meanwhile, so a larger value would freeze the program longer when a window never becomes
// viewable.
constexpr int MapWaitMs = 1000;
// Longest time GrabKeyboard keeps trying, in milliseconds; with its 10 ms pause that is about a
// hundred attempts.
constexpr int GrabRetryMs = 1000;

// Sent as the raw value of the MOTIF_WM_HINTS property. Xlib takes format-32 property data as an
// array of longs even where long has 64 bits, so the fields must stay long-sized, in this order,
// and match the count of 5 passed to XChangeProperty.
struct TMotifHints {
  unsigned long Flags;
  unsigned long Functions;
  unsigned long Decorations;
  long InputMode;
  unsigned long State;
};
// These two bits tell the window manager which of the Functions and Decorations fields to heed; a
// field without its bit is ignored.
constexpr unsigned long MotifHintsFunctions = 1u << 0;
constexpr unsigned long MotifHintsDecorations = 1u << 1;
// Bit 0 of both masks means "everything except the bits named", so the values here start at bit 1
// and bit 0 stays clear.
constexpr unsigned long MotifFunctionResize = 1u << 1, MotifFunctionMove = 1u << 2, MotifFunctionMinimize = 1u << 3,
                        MotifFunctionMaximize = 1u << 4, MotifFunctionClose = 1u << 5;
constexpr unsigned long MotifDecorBorder = 1u << 1, MotifDecorResize = 1u << 2, MotifDecorTitle = 1u << 3,
                        MotifDecorMenu = 1u << 4, MotifDecorMinimize = 1u << 5, MotifDecorMaximize = 1u << 6;

// What the window manager may offer: a caption bar gets only the buttons and
// the frame that the style names (a dialog: a system menu, no resizing); a
// borderless popup gets no decoration at all.
TMotifHints MotifHintsOf(uint32_t Style, uint32_t ExStyle) {
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, hence the comparison with the whole mask: a
  // style with just one of them has no caption bar. Only the decorations field is flagged, so the
  // zero in Functions does not forbid anything.
  if ((Style & WS_CAPTION) != WS_CAPTION) return TMotifHints{MotifHintsDecorations, 0, 0, 0, 0};
  // WS_EX_DLGMODALFRAME wins over WS_THICKFRAME, in step with IsDialogFrame, so the hints never
  // offer resizing for a window whose size SetSizeHints pins.
  const bool Sizable = (Style & WS_THICKFRAME) != 0 && !(ExStyle & WS_EX_DLGMODALFRAME);
  unsigned long Functions = MotifFunctionMove;
  unsigned long Decorations = MotifDecorBorder | MotifDecorTitle;
  if (Style & WS_SYSMENU) {
    Functions |= MotifFunctionClose;
    Decorations |= MotifDecorMenu;
  }
  if (Style & WS_MINIMIZEBOX) {
    Functions |= MotifFunctionMinimize;
    Decorations |= MotifDecorMinimize;
  }
  if (Style & WS_MAXIMIZEBOX) {
    Functions |= MotifFunctionMaximize;
    Decorations |= MotifDecorMaximize;
  }
  if (Sizable) {
    Functions |= MotifFunctionResize;
    Decorations |= MotifDecorResize;
  }
  // Example: a caption with WS_SYSMENU and no other option gives Functions 4 | 32 = 36 (move,
  // close) and Decorations 2 | 8 | 16 = 26 (border, title, menu), with Flags 3.
  return TMotifHints{MotifHintsFunctions | MotifHintsDecorations, Functions, Decorations, 0, 0};
}

// WS_DLGFRAME is part of WS_CAPTION, so an ordinary captioned window without WS_THICKFRAME counts
// as a dialog frame too. The answer decides both the window type and the fixed size.
bool IsDialogFrame(uint32_t Style, uint32_t ExStyle) {
  return (ExStyle & WS_EX_DLGMODALFRAME) != 0 || ((Style & WS_DLGFRAME) != 0 && (Style & WS_THICKFRAME) == 0);
}

// Neither caption bit may be set: a popup with just WS_BORDER is not borderless. Together with
// WS_EX_TOPMOST this picks the windows that bypass the window manager and grab the keyboard.
bool IsBorderlessPopup(uint32_t Style) { return (Style & WS_POPUP) != 0 && (Style & WS_CAPTION) == 0; }

// Translates X's modifier and button state into MK_ flags. For a button event X reports the state
// from just before it, so HandleButton has to add or remove the button concerned itself.
uint32_t ButtonFlagsOf(unsigned int State) {
  uint32_t Flags = 0;
  if (State & Button1Mask) Flags |= MK_LBUTTON;
  if (State & Button2Mask) Flags |= MK_MBUTTON;
  if (State & Button3Mask) Flags |= MK_RBUTTON;
  if (State & ShiftMask) Flags |= MK_SHIFT;
  if (State & ControlMask) Flags |= MK_CONTROL;
  return Flags;
}

// Calls from above arrive with an HWND, which NativeOf turns into the X window and its recorded
// state in FNatives. Events travel the other way: WaitForEvents drains the queue, Handle offers
// each event to the two selections, finds the HWND with HandleOf and reports through FEvents.
// Requests are buffered by Xlib, so methods that change something end in XFlush to make it visible
// without waiting for the next event round. Hosted windows share the table, but most methods that
// would alter a window return early for them.
class TX11Backend final : public TWindowSystemDriver {
 public:
  explicit TX11Backend(std::unique_ptr<TX11Connection> Connection);
  ~TX11Backend() override;

  std::string Name() const override { return "x11"; }
  // Until this is called, Handle still serves the selections but drops other events.
  void Attach(TWindowSystemEvents& Events) override { FEvents = &Events; }
  uint64_t Now() override { return MonotonicMilliseconds(); }
  void WaitForEvents(int TimeoutMs) override;
  SIZE ScreenSize() override;
  RECT PrimaryMonitor() override;

  void CreateNativeWindow(HWND TopLevel, const TNativeWindowParams& Params) override;
  RECT AdoptNativeWindow(HWND TopLevel, uint64_t HostWindow) override;
  void DestroyNativeWindow(HWND TopLevel) override;
  void ShowNativeWindow(HWND TopLevel, bool Visible) override;
  void SetNativeBounds(HWND TopLevel, const RECT& ClientOnScreen) override;
  void SetNativeCaption(HWND TopLevel, const std::string& Caption) override;
  void RaiseNativeWindow(HWND TopLevel) override;
  void FocusNativeWindow(HWND TopLevel) override;
  HBITMAP CreateSurface(int32_t Width, int32_t Height) override;
  void Present(HWND TopLevel, HBITMAP Surface, const RECT& Rect) override;
  uint64_t CreateDisplayBitmap(int32_t Width, int32_t Height) override { return FDisplayBitmaps->Create(Width, Height); }
  bool FillDisplayBitmap(uint64_t Bitmap, HBITMAP Rows, int32_t Top, int32_t Count) override {
    return FDisplayBitmaps->Fill(Bitmap, Rows, Top, Count);
  }
  void DeleteDisplayBitmap(uint64_t Bitmap) override { FDisplayBitmaps->Delete(Bitmap); }
  bool ShowDisplayBitmap(HWND TopLevel, uint64_t Bitmap, POINT From, const RECT& To) override;
  bool ReadDisplayBitmap(uint64_t Bitmap, const RECT& From, HBITMAP Into, POINT To) override {
    return FDisplayBitmaps->Read(Bitmap, From, Into, To);
  }
  void SetPointerGrab(HWND TopLevel) override;

  POINT CursorPos() override;
  void SetCursorPos(POINT ScreenPos) override;
  void SetCursorHidden(bool Hidden) override;
  void Beep() override;

  void TakeClipboard(const TClipboardData& Contents) override { FClipboard->Take(Contents); }
  std::optional<std::vector<uint8_t>> FetchClipboard(const std::string& Format) override {
    return FClipboard->Fetch(Format);
  }
  std::vector<std::string> ForeignClipboardFormats() override { return FClipboard->ForeignFormats(); }
  std::string ClipboardFailure() override { return FClipboard->Failure(); }
  bool OfferClipboardToManager() override { return FClipboard->OfferToManager(); }
  bool ClipboardLost() override;
  void TakePrimarySelection(const std::string& Text) override;
  std::optional<std::string> FetchPrimarySelection() override;

 private:
  struct TNative {
    ::Window Id = 0;
    // Style and ExStyle are fixed at creation and stay 0 for a hosted window, so none of the style
    // tests hold for it.
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
    // The client area in root coordinates, as last requested by us or reported by the server.
    // HandleConfigure compares against it to tell news from echoes.
    RECT Bounds{};
    // What ShowNativeWindow was last asked for, not the server's map state. Drawing, focus and
    // pointer grabs are refused while it is false.
    bool Mapped = false;
    // Set only after a successful grab, so that hiding or destroying a window does not release a
    // grab it never had.
    bool KeyboardGrabbed = false;
    // Decided once in CreateNativeWindow and unchanged afterwards, unlike UnmanagedWhileShown.
    bool Unmanaged = false;  // placed by us, above the window manager's windows
    // Shown unmanaged for as long as it is up, because it came up over one
    // of our unmanaged windows (an error box over the saver screen).
    bool UnmanagedWhileShown = false;
    // Another program's window we draw into: never mapped, moved, named,
    // focused or destroyed by us. Gone once its owner destroyed it.
    bool Hosted = false;
    bool Gone = false;
  };

  Display* Dpy() const { return FConnection->Dpy(); }
  TNative* NativeOf(HWND TopLevel);
  HWND HandleOf(::Window Id) const;
  bool IsOurs(::Window Id) const;
  bool WindowManagerRunning();
  void SetSizeHints(const TNative& Native);
  void SetStayOnTop(const TNative& Native);
  void AwaitMapped(TNative& Native);
  bool UnmanagedWindowShown() const;
  void SetOverrideRedirect(TNative& Native, bool Unmanaged);
  void GrabKeyboard(TNative& Native);
  void ProcessPending();
  void Handle(XEvent& Event);
  void HandleKey(XKeyEvent& Key, bool Down);
  void HandleButton(XButtonEvent& Button, bool Down);
  void HandleFocusOut(const XFocusChangeEvent& Focus);
  void HandleConfigure(const XConfigureEvent& Configure);
  void HandleDestroyed(const XDestroyWindowEvent& Destroyed);

  // Declared first so that it is destroyed last: the members below still talk to the display in
  // their own destructors.
  std::shared_ptr<TX11Connection> FConnection;
  TWindowSystemEvents* FEvents = nullptr;
  // Pointers from NativeOf point into this map. Inserting other windows leaves them valid; erasing
  // the entry does not.
  std::map<HWND, TNative> FNatives;
  ::Window FUtility = 0;  // owns the selection, receives its replies
  std::unique_ptr<TX11Clipboard> FClipboard;
  // The PRIMARY selection, which shares FUtility with the clipboard; each event is offered to one
  // and then the other.
  std::unique_ptr<TX11Clipboard> FPrimary;
  // Must stay above FDisplayBitmaps, which is constructed with a reference to it and therefore has
  // to be destroyed earlier.
  std::unique_ptr<TX11SharedSurfaces> FSharedSurfaces;
  std::unique_ptr<TX11DisplayBitmaps> FDisplayBitmaps;
  Cursor FBlankCursor = 0;
  // Remembered because windows created later and pointer grabs made later must also use the blank
  // cursor.
  bool FCursorHidden = false;
  GC FGC = nullptr;
  // The window each held key's press went to (0: not held by us).
  std::array<::Window, 256> FPressedIn{};
  ::Window FFocused = 0;
  unsigned long FFocusRequest = 0;  // serial of our last focus request
  // The window SetPointerGrab last grabbed for, or null. DestroyNativeWindow clears it so it never
  // names a window that is gone.
  HWND FPointerGrab = nullptr;
};

// Order matters here: the utility window must exist before the two clipboards that are handed its
// id, and the shared surfaces before the display bitmaps that refer to them.
TX11Backend::TX11Backend(std::unique_ptr<TX11Connection> Connection) : FConnection(std::move(Connection)) {
  Display* D = Dpy();
  XSetWindowAttributes Attributes{};
  // Property changes on the utility window are reported to us, which selection transfers need when
  // the data comes through a property.
  Attributes.event_mask = PropertyChangeMask;
  Attributes.override_redirect = True;
  // An InputOnly window draws nothing and is never mapped; it exists to have an id that can own
  // selections and receive events.
  FUtility = XCreateWindow(D, FConnection->Root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                           CWEventMask | CWOverrideRedirect, &Attributes);
  FClipboard = std::make_unique<TX11Clipboard>(*FConnection, FUtility, FConnection->CLIPBOARD);
  FPrimary = std::make_unique<TX11Clipboard>(*FConnection, FUtility, XA_PRIMARY);
  FSharedSurfaces = std::make_unique<TX11SharedSurfaces>(FConnection);
  FDisplayBitmaps = std::make_unique<TX11DisplayBitmaps>(FConnection, *FSharedSurfaces);

  // The blank cursor: a 1x1 pixmap with nothing set in shape or mask.
  Pixmap Empty = XCreatePixmap(D, FConnection->Root(), 1, 1, 1);
  // A new pixmap has undefined contents, so without this fill the "blank" cursor could show a
  // stray dot.
  GC Clear = XCreateGC(D, Empty, 0, nullptr);
  XSetForeground(D, Clear, 0);
  XFillRectangle(D, Empty, Clear, 0, 0, 1, 1);
  XFreeGC(D, Clear);
  XColor Black{};
  FBlankCursor = XCreatePixmapCursor(D, Empty, Empty, &Black, &Black, 0, 0);
  // The server lets a cursor outlive the pixmap it was made from, so the pixmap can go at once.
  XFreePixmap(D, Empty);

  // One graphics context serves all windows. X accepts it only for drawables of the same root and
  // depth, which holds because our windows copy the root's depth and AdoptNativeWindow rejects
  // hosts of another depth.
  FGC = XCreateGC(D, FConnection->Root(), 0, nullptr);
  // Held keys repeat as presses only, so a repeat is never taken for a release.
  XkbSetDetectableAutoRepeat(D, True, nullptr);
  XFlush(D);
}

// Windows that are still open are destroyed here, hosted ones left to their owner. The clipboards
// go before FUtility because they work through it, and the closing XSync makes the server carry
// out everything before the connection can be dropped.
TX11Backend::~TX11Backend() {
  Display* D = Dpy();
  for (auto& [Handle, Native] : FNatives) {
    if (Native.KeyboardGrabbed) XUngrabKeyboard(D, CurrentTime);
    if (!Native.Hosted) XDestroyWindow(D, Native.Id);
  }
  if (FPointerGrab != nullptr) XUngrabPointer(D, CurrentTime);
  XFreeGC(D, FGC);
  XFreeCursor(D, FBlankCursor);
  FClipboard.reset();
  FPrimary.reset();
  FDisplayBitmaps.reset();
  XDestroyWindow(D, FUtility);
  XSync(D, False);
}

// Returns null for an unknown handle, which callers treat as "nothing to do". The pointer is good
// until the entry is erased.
TX11Backend::TNative* TX11Backend::NativeOf(HWND TopLevel) {
  auto It = FNatives.find(TopLevel);
  return It == FNatives.end() ? nullptr : &It->second;
}

// Searches the map by X id, which is cheap for the few top-level windows a program has. Null means
// the window is not in the table, for example FUtility, or one whose events arrive after it was
// destroyed.
HWND TX11Backend::HandleOf(::Window Id) const {
  for (const auto& [Handle, Native] : FNatives)
    if (Native.Id == Id) return Handle;
  return nullptr;
}

// Climbs from Id to its parents, so focus inside a child of one of our windows also counts as
// ours. HandleFocusOut uses it to tell a switch between our own windows from a loss to another
// client.
bool TX11Backend::IsOurs(::Window Id) const {
  // A window manager may put its frame around ours; look up the tree.
  Display* D = Dpy();
  // None and PointerRoot are special focus values, not windows, and must not reach XQueryTree. The
  // depth limit bounds the round trips, as each level costs one.
  for (int Depth = 0; Id != 0 && Id != PointerRoot && Depth < 8; ++Depth) {
    if (HandleOf(Id) != nullptr || Id == FUtility) return true;
    ::Window Root = 0, Parent = 0;
    ::Window* Children = nullptr;
    unsigned int Count = 0;
    // The window may vanish between the focus query and this one; failure counts as not ours.
    if (!XQueryTree(D, Id, &Root, &Parent, &Children, &Count)) return false;
    if (Children != nullptr) XFree(Children);
    if (Parent == Root) {
      // The top of the tree: a frame holds ours as a descendant.
      return false;
    }
    Id = Parent;
  }
  return false;
}

// Asks the server anew at each call, as a window manager can start or stop while we run. The
// property is the one that EWMH window managers set on the root, so an older manager without it
// counts as none.
bool TX11Backend::WindowManagerRunning() {
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  // If the property is missing or has another type, the call itself still succeeds but yields no
  // items; that is why Count is tested as well.
  const bool Found = XGetWindowProperty(Dpy(), FConnection->Root(), FConnection->NET_SUPPORTING_WM_CHECK, 0, 1,
                                        False, XA_WINDOW, &Type, &Format, &Count, &After, &Data) == Success &&
                     Count == 1;
  // Xlib may allocate a buffer even when it returns no items, so it is freed whatever the result.
  if (Data != nullptr) XFree(Data);
  return Found;
}

SIZE TX11Backend::ScreenSize() {
  return SIZE{DisplayWidth(Dpy(), FConnection->Screen()), DisplayHeight(Dpy(), FConnection->Screen())};
}

// Falls back in steps: the monitor marked primary, else the first one listed, else the whole
// screen. With RandR 1.4, for example, the version test ends it early and the result spans all
// monitors.
RECT TX11Backend::PrimaryMonitor() {
  Display* D = Dpy();
  const SIZE Screen = ScreenSize();
  RECT Result{0, 0, Screen.cx, Screen.cy};
  int EventBase = 0, ErrorBase = 0, Major = 0, Minor = 0;
  // Monitors came with RandR 1.5.
  if (!XRRQueryExtension(D, &EventBase, &ErrorBase) || !XRRQueryVersion(D, &Major, &Minor) ||
      (Major == 1 && Minor < 5) || Major < 1)
    return Result;
  int Count = 0;
  // True asks for active monitors only.
  XRRMonitorInfo* Monitors = XRRGetMonitors(D, FConnection->Root(), True, &Count);
  if (Monitors == nullptr) return Result;
  const XRRMonitorInfo* Chosen = Count > 0 ? &Monitors[0] : nullptr;
  for (int I = 0; I < Count; ++I)
    if (Monitors[I].primary) {
      Chosen = &Monitors[I];
      break;
    }
  if (Chosen != nullptr && Chosen->width > 0 && Chosen->height > 0)
    Result = RECT{Chosen->x, Chosen->y, Chosen->x + Chosen->width, Chosen->y + Chosen->height};
  XRRFreeMonitors(Monitors);
  return Result;
}

// Tells the window manager the place and size from Native.Bounds, so Bounds must be updated before
// the call. Sizes are raised to at least 1, the smallest X allows for a window.
void TX11Backend::SetSizeHints(const TNative& Native) {
  XSizeHints* Hints = XAllocSizeHints();
  // USPosition claims the user chose the position; many window managers would otherwise place the
  // window themselves and ignore x and y.
  Hints->flags = PPosition | USPosition | PSize;
  Hints->x = Native.Bounds.left;
  Hints->y = Native.Bounds.top;
  Hints->width = std::max(Native.Bounds.right - Native.Bounds.left, 1);
  Hints->height = std::max(Native.Bounds.bottom - Native.Bounds.top, 1);
  if (IsDialogFrame(Native.Style, Native.ExStyle) || IsBorderlessPopup(Native.Style)) {
    // A dialog frame cannot be resized by the user.
    Hints->flags |= PMinSize | PMaxSize;
    // Equal minimum and maximum make the size fixed: a 400 by 300 dialog gets 400/400 and 300/300.
    // These limits bind our own resizing through the window manager as well, so SetNativeBounds
    // refreshes them first.
    Hints->min_width = Hints->max_width = Hints->width;
    Hints->min_height = Hints->max_height = Hints->height;
  }
  XSetWMNormalHints(Dpy(), Native.Id, Hints);
  XFree(Hints);
}

// Writes the initial state before the window is first mapped, when the window manager reads it.
// The property is replaced as a whole, so a window without WS_EX_TOPMOST gets an empty list.
void TX11Backend::SetStayOnTop(const TNative& Native) {
  std::vector<Atom> States;
  if ((Native.ExStyle & WS_EX_TOPMOST) != 0) States.push_back(FConnection->NET_WM_STATE_ABOVE);
  if ((Native.ExStyle & WS_EX_TOPMOST) != 0 && IsBorderlessPopup(Native.Style))
    States.push_back(FConnection->NET_WM_STATE_FULLSCREEN);
  XChangeProperty(Dpy(), Native.Id, FConnection->NET_WM_STATE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(States.data()), static_cast<int>(States.size()));
}

void TX11Backend::CreateNativeWindow(HWND TopLevel, const TNativeWindowParams& Params) {
  Display* D = Dpy();
  TNative Native;
  Native.Style = Params.Style;
  Native.ExStyle = Params.ExStyle;
  Native.Bounds = Params.ClientOnScreen;
  // An empty or inverted rectangle would make the server refuse the window, so both sides are at
  // least 1.
  const int Width = std::max(Native.Bounds.right - Native.Bounds.left, 1);
  const int Height = std::max(Native.Bounds.bottom - Native.Bounds.top, 1);

  XSetWindowAttributes Attributes{};
  Attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | FocusChangeMask | StructureNotifyMask;
  Attributes.background_pixmap = None;  // the surface paints everything; no flash of a background
  // Keeps the existing pixels anchored at the top left when the size changes; by default the
  // server would discard them and the window would flicker.
  Attributes.bit_gravity = NorthWestGravity;
  unsigned long Mask = CWEventMask | CWBackPixmap | CWBitGravity;
  // A stay-on-top popup (the saver) is placed by us, above everything, also
  // where no window manager runs.
  const bool Unmanaged = (Params.ExStyle & WS_EX_TOPMOST) != 0 && IsBorderlessPopup(Params.Style);
  Native.Unmanaged = Unmanaged;
  if (Unmanaged) {
    Attributes.override_redirect = True;
    Mask |= CWOverrideRedirect;
  }
  if (FCursorHidden) {
    Attributes.cursor = FBlankCursor;
    Mask |= CWCursor;
  }
  Native.Id = XCreateWindow(D, FConnection->Root(), Native.Bounds.left, Native.Bounds.top, static_cast<unsigned>(Width),
                            static_cast<unsigned>(Height), 0, CopyFromParent, InputOutput, CopyFromParent, Mask,
                            &Attributes);
  if (Native.Id == 0) throw EOutOfResources("Error creating window");

  // With this protocol the close button sends a ClientMessage, which Handle turns into
  // CloseRequested. Without it the window manager would cut our whole connection instead.
  XSetWMProtocols(D, Native.Id, &FConnection->WM_DELETE_WINDOW, 1);
  XWMHints* WMHints = XAllocWMHints();
  WMHints->flags = InputHint | StateHint;
  // States that the window wants keyboard input given to it by the window manager.
  WMHints->input = True;
  WMHints->initial_state = NormalState;
  XSetWMHints(D, Native.Id, WMHints);
  XFree(WMHints);
  XClassHint ClassHint{const_cast<char*>("plumavex"), const_cast<char*>("Plumavex")};
  XSetClassHint(D, Native.Id, &ClassHint);
  SetSizeHints(Native);

  const Atom Type = IsDialogFrame(Params.Style, Params.ExStyle) ? FConnection->NET_WM_WINDOW_TYPE_DIALOG
                                                                 : FConnection->NET_WM_WINDOW_TYPE_NORMAL;
  XChangeProperty(D, Native.Id, FConnection->NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&Type), 1);
  // Styles in between, such as a popup with just WS_BORDER, get no Motif hints and the window
  // manager chooses their frame.
  if (IsBorderlessPopup(Params.Style) || (Params.Style & WS_CAPTION) == WS_CAPTION) {
    TMotifHints Motif = MotifHintsOf(Params.Style, Params.ExStyle);
    XChangeProperty(D, Native.Id, FConnection->MOTIF_WM_HINTS, FConnection->MOTIF_WM_HINTS, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&Motif), 5);
  }
  SetStayOnTop(Native);
  // The entry must be stored before SetNativeCaption, which looks the window up by handle and
  // would otherwise do nothing.
  FNatives[TopLevel] = Native;
  SetNativeCaption(TopLevel, Params.Caption);
  XFlush(D);
}

// Enters another client's window into the table after checking that it exists and has our pixel
// layout; the bounds come from the server rather than from the caller. Mapped stays false, so
// nothing is drawn until ShowNativeWindow is called.
RECT TX11Backend::AdoptNativeWindow(HWND TopLevel, uint64_t HostWindow) {
  Display* D = Dpy();
  const ::Window Id = HostWindow == HostRootWindow ? FConnection->Root() : static_cast<::Window>(HostWindow);
  char Name[32];
  std::snprintf(Name, sizeof Name, "0x%lx", static_cast<unsigned long>(Id));
  XWindowAttributes Attributes{};
  // Discards errors counted earlier, so that the count read below belongs to this window.
  FConnection->TakeErrorCount();
  // Where unsigned long has 32 bits, a larger id would be cut to a different window's; the
  // comparison catches that.
  if (static_cast<uint64_t>(Id) != HostWindow && HostWindow != HostRootWindow)
    throw EOutOfResources(std::string("No window ") + Name + " to draw into");
  // The query waits for the server's answer, so an error for a bad id has already been counted
  // when it returns.
  if (!XGetWindowAttributes(D, Id, &Attributes) || FConnection->TakeErrorCount() != 0)
    throw EOutOfResources(std::string("No window ") + Name + " to draw into");
  // Surfaces are presented in the screen's own pixel format.
  const Visual* Own = DefaultVisual(D, FConnection->Screen());
  if (Attributes.depth != DefaultDepth(D, FConnection->Screen()) || Attributes.visual->red_mask != Own->red_mask ||
      Attributes.visual->green_mask != Own->green_mask || Attributes.visual->blue_mask != Own->blue_mask)
    throw EOutOfResources(std::string("Window ") + Name + " has pixels of another format than the screen's");
  // Keys, buttons and focus are left to the host. StructureNotifyMask brings the DestroyNotify
  // that HandleDestroyed depends on.
  XSelectInput(D, Id, ExposureMask | StructureNotifyMask);
  int X = 0, Y = 0;
  ::Window Child = 0;
  XTranslateCoordinates(D, Id, FConnection->Root(), 0, 0, &X, &Y, &Child);
  XFlush(D);

  TNative Native;
  Native.Id = Id;
  Native.Hosted = true;
  Native.Bounds = RECT{X, Y, X + Attributes.width, Y + Attributes.height};
  FNatives[TopLevel] = Native;
  return Native.Bounds;
}

// Lets go of whatever refers to the window before its id becomes invalid, and erases the entry
// last because Native points into it. An unknown handle is ignored.
void TX11Backend::DestroyNativeWindow(HWND TopLevel) {
  TNative* Native = NativeOf(TopLevel);
  if (Native == nullptr) return;
  if (Native->Hosted) {
    // Its owner may have destroyed it already; a late error is only counted.
    if (!Native->Gone) XSelectInput(Dpy(), Native->Id, NoEventMask);
    XFlush(Dpy());
    FNatives.erase(TopLevel);
    return;
  }
  if (Native->KeyboardGrabbed) XUngrabKeyboard(Dpy(), CurrentTime);
  if (FPointerGrab == TopLevel) {
    XUngrabPointer(Dpy(), CurrentTime);
    FPointerGrab = nullptr;
  }
  if (FFocused == Native->Id) FFocused = 0;
  XDestroyWindow(Dpy(), Native->Id);
  XFlush(Dpy());
  FNatives.erase(TopLevel);
}

// Polls every 2 ms until the window and its ancestors are mapped. The server refuses focus or a
// keyboard grab for a window that is not viewable, so ShowNativeWindow waits here first. After
// MapWaitMs it returns without an error, and the caller carries on.
void TX11Backend::AwaitMapped(TNative& Native) {
  XWindowAttributes Attributes;
  const uint64_t Deadline = MonotonicMilliseconds() + MapWaitMs;
  for (;;) {
    if (XGetWindowAttributes(Dpy(), Native.Id, &Attributes) && Attributes.map_state == IsViewable) return;
    if (MonotonicMilliseconds() >= Deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void TX11Backend::GrabKeyboard(TNative& Native) {
  // Another client may hold a grab for a moment (a terminal's key release).
  const uint64_t Deadline = MonotonicMilliseconds() + GrabRetryMs;
  for (;;) {
    // The True lets keys still go to whichever of our windows has the focus; otherwise they come
    // to this one. If the grab never succeeds, KeyboardGrabbed stays false and the window works
    // with ordinary focus.
    if (XGrabKeyboard(Dpy(), Native.Id, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
      Native.KeyboardGrabbed = true;
      return;
    }
    if (MonotonicMilliseconds() >= Deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Looks at Unmanaged alone, so a box that is unmanaged just while shown does not pull later boxes
// up with it.
bool TX11Backend::UnmanagedWindowShown() const {
  return std::any_of(FNatives.begin(), FNatives.end(),
                     [](const auto& Entry) { return Entry.second.Unmanaged && Entry.second.Mapped; });
}

// The window manager looks at this attribute when a window is mapped, so it has to change while
// the window is unmapped: before XMapRaised on showing, after XUnmapWindow on hiding.
void TX11Backend::SetOverrideRedirect(TNative& Native, bool Unmanaged) {
  XSetWindowAttributes Attributes{};
  Attributes.override_redirect = Unmanaged ? True : False;
  XChangeWindowAttributes(Dpy(), Native.Id, CWOverrideRedirect, &Attributes);
  Native.UnmanagedWhileShown = Unmanaged;
}

void TX11Backend::ShowNativeWindow(HWND TopLevel, bool Visible) {
  TNative* Native = NativeOf(TopLevel);
  // A repeated show or hide ends here, so the mapping, waiting and grabbing below happen once per
  // change.
  if (Native == nullptr || Native->Mapped == Visible) return;
  if (Native->Hosted) {
    // The host shows and hides its window; we only start or stop drawing.
    Native->Mapped = Visible && !Native->Gone;
    return;
  }
  Display* D = Dpy();
  Native->Mapped = Visible;
  if (!Visible) {
    if (Native->KeyboardGrabbed) {
      XUngrabKeyboard(D, CurrentTime);
      Native->KeyboardGrabbed = false;
    }
    XUnmapWindow(D, Native->Id);
    // Unmapping alone does not tell a window manager that the window is withdrawn; this also sends
    // the notice to the root that ICCCM requires.
    if (WindowManagerRunning()) XWithdrawWindow(D, Native->Id, FConnection->Screen());
    if (Native->UnmanagedWhileShown) SetOverrideRedirect(*Native, false);
    XFlush(D);
    return;
  }
  // A window manager stacks its windows below unmanaged ones: a box shown
  // over the saver screen must be unmanaged too to be seen at all.
  if (!Native->Unmanaged && UnmanagedWindowShown()) SetOverrideRedirect(*Native, true);
  // The window manager may have moved it while hidden; state our place again.
  XMoveResizeWindow(D, Native->Id, Native->Bounds.left, Native->Bounds.top,
                    static_cast<unsigned>(std::max(Native->Bounds.right - Native->Bounds.left, 1)),
                    static_cast<unsigned>(std::max(Native->Bounds.bottom - Native->Bounds.top, 1)));
  // Maps and raises in one request; for an unmanaged window nobody else would bring it to the top.
  XMapRaised(D, Native->Id);
  XFlush(D);
  AwaitMapped(*Native);
  // No window manager gives such a window the focus, so it takes the keyboard itself. This must
  // follow AwaitMapped, as a grab on an unviewable window fails.
  if ((Native->ExStyle & WS_EX_TOPMOST) != 0 && IsBorderlessPopup(Native->Style)) GrabKeyboard(*Native);
}

void TX11Backend::SetNativeBounds(HWND TopLevel, const RECT& ClientOnScreen) {
  TNative* Native = NativeOf(TopLevel);
  if (Native == nullptr || Native->Hosted) return;
  // Stored before the request goes out: when the server reports the same rectangle back,
  // HandleConfigure sees no difference and does not report our own move as a change.
  Native->Bounds = ClientOnScreen;
  // A fixed-size window still carries its old size as minimum and maximum; without new hints the
  // window manager could refuse the new one.
  SetSizeHints(*Native);
  XMoveResizeWindow(Dpy(), Native->Id, ClientOnScreen.left, ClientOnScreen.top,
                    static_cast<unsigned>(std::max(ClientOnScreen.right - ClientOnScreen.left, 1)),
                    static_cast<unsigned>(std::max(ClientOnScreen.bottom - ClientOnScreen.top, 1)));
  XFlush(Dpy());
}

void TX11Backend::SetNativeCaption(HWND TopLevel, const std::string& Caption) {
  TNative* Native = NativeOf(TopLevel);
  if (Native == nullptr || Native->Hosted) return;
  // The title is set twice: WM_NAME for older window managers, where the bytes are taken as
  // Latin-1, and NET_WM_NAME marked as UTF-8, which current ones prefer.
  XStoreName(Dpy(), Native->Id, Caption.c_str());
  XChangeProperty(Dpy(), Native->Id, FConnection->NET_WM_NAME, FConnection->UTF8_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Caption.data()), static_cast<int>(Caption.size()));
  XFlush(Dpy());
}

void TX11Backend::RaiseNativeWindow(HWND TopLevel) {
  if (TNative* Native = NativeOf(TopLevel); Native != nullptr && !Native->Hosted) {
    XRaiseWindow(Dpy(), Native->Id);
    XFlush(Dpy());
  }
}

void TX11Backend::FocusNativeWindow(HWND TopLevel) {
  TNative* Native = NativeOf(TopLevel);
  if (Native == nullptr || !Native->Mapped || Native->Hosted) return;
  Display* D = Dpy();
  // Noted before the server confirms, so the FocusOut of the window we leave no longer matches
  // FFocused and is not taken for a loss to another client.
  FFocused = Native->Id;
  const bool Managed = WindowManagerRunning();
  // Must come after WindowManagerRunning, which sends requests of its own, and directly before the
  // focus request whose serial it predicts. If it is 500, Handle drops a FocusIn with serial 499
  // and accepts one from 500 on.
  FFocusRequest = NextRequest(D);
  if (Managed && (Native->ExStyle & WS_EX_TOPMOST) == 0 && !Native->UnmanagedWhileShown) {
    // Ask the window manager, which keeps its own idea of the active window.
    XEvent Request{};
    Request.xclient.type = ClientMessage;
    Request.xclient.window = Native->Id;
    Request.xclient.message_type = FConnection->NET_ACTIVE_WINDOW;
    Request.xclient.format = 32;
    Request.xclient.data.l[0] = 1;  // from an application
    Request.xclient.data.l[1] = CurrentTime;
    // Sent to the root with these two masks, the message reaches the window manager, which listens
    // there.
    XSendEvent(D, FConnection->Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &Request);
  } else {
    // Also used for stay-on-top and temporarily unmanaged windows, even under a window manager.
    XSetInputFocus(D, Native->Id, RevertToParent, CurrentTime);
  }
  XFlush(D);
}

HBITMAP TX11Backend::CreateSurface(int32_t Width, int32_t Height) {
  // A null result means no shared surface could be had; the base class then makes an ordinary one,
  // which Present sends through XPutImage.
  if (HBITMAP Shared = FSharedSurfaces->Create(Width, Height)) return Shared;
  return TWindowSystemDriver::CreateSurface(Width, Height);
}

// Copies part of a 32-bit surface to the same position in the window. The shared route is tried
// first; otherwise the pixels go over the connection in an XImage, converted if the screen's
// layout differs. Unmapped windows and unreadable surfaces are skipped silently.
void TX11Backend::Present(HWND TopLevel, HBITMAP Surface, const RECT& Rect) {
  TNative* Native = NativeOf(TopLevel);
  TBitmapView View;
  if (Native == nullptr || !Native->Mapped || !GetBitmapView(Surface, View) || View.BitsPixel != 32) return;
  // Clips to the surface so that no pixel outside it is read. Example: {-5, 10, 700, 500} on a 640
  // by 480 surface becomes 0, 10, 640, 480, that is 640 by 470 pixels.
  const int Left = std::max(Rect.left, 0);
  const int Top = std::max(Rect.top, 0);
  const int Right = std::min<int>(Rect.right, View.Width);
  const int Bottom = std::min<int>(Rect.bottom, View.Height);
  if (Right <= Left || Bottom <= Top) return;

  const int Width = Right - Left;
  const int Height = Bottom - Top;
  if (FSharedSurfaces->Put(Surface, Native->Id, FGC, Left, Top, Width, Height)) return;

  Display* D = Dpy();
  Visual* TheVisual = DefaultVisual(D, FConnection->Screen());
  const int Depth = DefaultDepth(D, FConnection->Screen());
  // The surface's 0x00RRGGBB words are the usual 24-bit true-colour pixels;
  // any other visual gets a converted copy.
  const bool Direct = (Depth == 24 || Depth == 32) && TheVisual->red_mask == 0xFF0000 &&
                      TheVisual->green_mask == 0xFF00 && TheVisual->blue_mask == 0xFF && View.Stride > 0;
  std::vector<uint32_t> Converted;
  char* Pixels = nullptr;
  int RowBytes = 0;
  if (Direct) {
    // Points straight into the surface without copying; the stride lets Xlib step over the rest of
    // each row. A stride that is not positive goes the converting way, which fetches rows through
    // Row and lays them out top down.
    Pixels = reinterpret_cast<char*>(View.Row(Top) + Left * 4);
    RowBytes = static_cast<int>(View.Stride);
  } else {
    // Position of the mask's lowest set bit: 0xFF00 gives 8. An empty mask gives 0 instead of
    // looping forever.
    auto Shift = [](unsigned long Mask) {
      int S = 0;
      while (Mask != 0 && (Mask & 1) == 0) {
        Mask >>= 1;
        ++S;
      }
      return S;
    };
    auto Bits = [](unsigned long Mask) {
      int N = 0;
      for (; Mask != 0; Mask >>= 1) N += static_cast<int>(Mask & 1);
      return N;
    };
    const int RS = Shift(TheVisual->red_mask), GS = Shift(TheVisual->green_mask), BS = Shift(TheVisual->blue_mask);
    const int RB = Bits(TheVisual->red_mask), GB = Bits(TheVisual->green_mask), BB = Bits(TheVisual->blue_mask);
    Converted.resize(static_cast<size_t>(Width) * Height);
    for (int Y = 0; Y < Height; ++Y) {
      const auto* Row = reinterpret_cast<const uint32_t*>(View.Row(Top + Y)) + Left;
      for (int X = 0; X < Width; ++X) {
        const uint32_t P = Row[X];
        const uint32_t R = (P >> 16) & 0xFF, G = (P >> 8) & 0xFF, B = P & 0xFF;
        // Moves each channel to where the visual's mask wants it. With red in the low byte and
        // blue in the third (shifts 0, 8, 16, eight bits each), 0x00112233 becomes 0x00332211.
        Converted[static_cast<size_t>(Y) * Width + X] =
            ((R >> (8 - RB)) << RS) | ((G >> (8 - GB)) << GS) | ((B >> (8 - BB)) << BS);
      }
    }
    Pixels = reinterpret_cast<char*>(Converted.data());
    RowBytes = Width * 4;
  }
  XImage* Image = XCreateImage(D, TheVisual, static_cast<unsigned>(Depth), ZPixmap, 0, Pixels,
                               static_cast<unsigned>(Width), static_cast<unsigned>(Height), 32, RowBytes);
  if (Image == nullptr) return;
  // XCreateImage filled in the server's byte order. This states the order our pixels really have,
  // and Xlib swaps them while sending if the server differs.
  Image->byte_order = LSBFirst;
  Image->bitmap_bit_order = LSBFirst;
  XPutImage(D, Native->Id, FGC, Image, 0, 0, Left, Top, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
  Image->data = nullptr;  // the pixels belong to the surface
  // XDestroyImage also frees the data it points to, which is why that pointer was cleared first;
  // Converted releases its own memory.
  XDestroyImage(Image);
  XFlush(D);
}

bool TX11Backend::ShowDisplayBitmap(HWND TopLevel, uint64_t Bitmap, POINT From, const RECT& To) {
  TNative* Native = NativeOf(TopLevel);
  // False also covers a hosted window whose owner destroyed it, since HandleDestroyed clears
  // Mapped.
  if (Native == nullptr || !Native->Mapped) return false;
  return FDisplayBitmaps->Copy(Bitmap, Native->Id, From, To);
}

// A null handle releases the grab. While it lasts, motion and button events outside our windows
// are reported to the grabbing window, so a drag can leave it and still be followed.
void TX11Backend::SetPointerGrab(HWND TopLevel) {
  Display* D = Dpy();
  if (TopLevel == nullptr) {
    if (FPointerGrab != nullptr) XUngrabPointer(D, CurrentTime);
    FPointerGrab = nullptr;
    XFlush(D);
    return;
  }
  TNative* Native = NativeOf(TopLevel);
  if (Native == nullptr || !Native->Mapped || Native->Hosted) return;
  // The True leaves events over our other windows with those windows. The cursor is passed along
  // because a grab has its own, which would otherwise show the pointer again while it is hidden.
  XGrabPointer(D, Native->Id, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
               GrabModeAsync, None, FCursorHidden ? FBlankCursor : None, CurrentTime);
  FPointerGrab = TopLevel;
  XFlush(D);
}

POINT TX11Backend::CursorPos() {
  ::Window Root = 0, Child = 0;
  int RootX = 0, RootY = 0, X = 0, Y = 0;
  unsigned int Mask = 0;
  XQueryPointer(Dpy(), FConnection->Root(), &Root, &Child, &RootX, &RootY, &X, &Y, &Mask);
  return POINT{RootX, RootY};
}

// Coordinates are relative to the root. The server reports the jump as ordinary motion, so
// PointerMoved may follow from it.
void TX11Backend::SetCursorPos(POINT ScreenPos) {
  XWarpPointer(Dpy(), None, FConnection->Root(), 0, 0, 0, 0, ScreenPos.x, ScreenPos.y);
  XFlush(Dpy());
}

void TX11Backend::SetCursorHidden(bool Hidden) {
  FCursorHidden = Hidden;
  for (auto& [Handle, Native] : FNatives) {
    if (Native.Hosted) continue;  // the host's cursor is the host's business
    if (Hidden) {
      XDefineCursor(Dpy(), Native.Id, FBlankCursor);
    } else {
      // The window then shows its parent's cursor again.
      XUndefineCursor(Dpy(), Native.Id);
    }
  }
  XFlush(Dpy());
}

void TX11Backend::Beep() {
  XBell(Dpy(), 0);
  XFlush(Dpy());
}

// Picks the SelectionClear events out of the queue, leaving the others for ProcessPending, so the
// answer is current even when no event loop has run lately. The return value concerns the
// clipboard; PRIMARY is updated on the way.
bool TX11Backend::ClipboardLost() {
  XEvent Event;
  while (XCheckTypedWindowEvent(Dpy(), FUtility, SelectionClear, &Event))
    if (!FClipboard->HandleEvent(Event)) FPrimary->HandleEvent(Event);
  return FClipboard->Lost();
}

// Takes ownership if PRIMARY is not ours at the moment, and otherwise swaps the contents under the
// existing ownership.
void TX11Backend::TakePrimarySelection(const std::string& Text) {
  ClipboardLost();  // notes a PRIMARY lost meanwhile too
  const TClipboardData Contents{{"UTF8_STRING", std::vector<uint8_t>(Text.begin(), Text.end())}};
  // A selection that grows under the pointer is announced once, not at each move.
  if (FPrimary->Lost()) {
    FPrimary->Take(Contents);
  } else {
    FPrimary->Replace(Contents);
  }
}

std::optional<std::string> TX11Backend::FetchPrimarySelection() {
  ClipboardLost();
  // While we own PRIMARY the text is answered from memory, without asking the server for our own
  // selection. Calling front relies on there being an entry, and TakePrimarySelection always
  // stores exactly one.
  if (!FPrimary->Lost()) {
    const std::vector<uint8_t>& Ours = FPrimary->Contents().front().second;
    return std::string(Ours.begin(), Ours.end());
  }
  return FPrimary->FetchText();
}

void TX11Backend::WaitForEvents(int TimeoutMs) {
  Display* D = Dpy();
  // Events may already sit in Xlib's queue, where the socket would not show them; waiting without
  // this check could sleep over them. A timeout of 0 just drains what is there.
  if (XPending(D) == 0 && TimeoutMs != 0) FConnection->WaitReadable(TimeoutMs);
  ProcessPending();
}

void TX11Backend::ProcessPending() {
  Display* D = Dpy();
  // The check comes before each XNextEvent because that call blocks on an empty queue. Events that
  // arrive during handling are taken in the same run.
  while (XPending(D) > 0) {
    XEvent Event;
    XNextEvent(D, &Event);
    Handle(Event);
  }
}

void TX11Backend::Handle(XEvent& Event) {
  // The selections come first, since other programs may wait for an answer from them even before
  // Attach was called.
  if (FClipboard->HandleEvent(Event) || FPrimary->HandleEvent(Event) || FEvents == nullptr) return;
  const HWND TopLevel = HandleOf(Event.xany.window);
  switch (Event.type) {
    case KeyPress:
    case KeyRelease:
      if (TopLevel != nullptr) HandleKey(Event.xkey, Event.type == KeyPress);
      break;
    case ButtonPress:
    case ButtonRelease:
      if (TopLevel != nullptr) HandleButton(Event.xbutton, Event.type == ButtonPress);
      break;
    case MotionNotify:
      if (TopLevel != nullptr)
        FEvents->PointerMoved(TopLevel, POINT{Event.xmotion.x, Event.xmotion.y}, ButtonFlagsOf(Event.xmotion.state));
      break;
    case Expose:
      if (TopLevel != nullptr) {
        const XExposeEvent& E = Event.xexpose;
        // Each exposed rectangle is passed on by itself, with width and height turned into right
        // and bottom edges.
        FEvents->Exposed(TopLevel, RECT{E.x, E.y, E.x + E.width, E.y + E.height});
      }
      break;
    case ConfigureNotify:
      if (TopLevel != nullptr) HandleConfigure(Event.xconfigure);
      break;
    case DestroyNotify:
      if (TopLevel != nullptr) HandleDestroyed(Event.xdestroywindow);
      break;
    case ClientMessage:
      if (TopLevel != nullptr && Event.xclient.message_type == FConnection->WM_PROTOCOLS &&
          static_cast<Atom>(Event.xclient.data.l[0]) == FConnection->WM_DELETE_WINDOW)
        FEvents->CloseRequested(TopLevel);
      break;
    case FocusIn: {
      const XFocusChangeEvent& F = Event.xfocus;
      // A grab starting or ending, our own keyboard grab included, produces focus events although
      // the active window has not changed.
      if (TopLevel == nullptr || F.mode == NotifyGrab || F.mode == NotifyUngrab) break;
      if (F.detail == NotifyInferior || F.detail == NotifyPointer) break;
      // Made before our last focus request: the server has moved on since.
      // Taking it up would bounce the focus between our windows.
      if (F.serial < FFocusRequest) break;
      FFocused = F.window;
      FEvents->FocusGained(TopLevel);
      break;
    }
    case FocusOut:
      if (TopLevel != nullptr) HandleFocusOut(Event.xfocus);
      break;
    default:
      break;
  }
}

// FPressedIn links a key's press to its release. Example: code 36 pressed twice in window A is a
// press and then a repeat, and its release there is passed on. If the release arrives in window B
// instead, it is dropped and the entry cleared.
void TX11Backend::HandleKey(XKeyEvent& Key, bool Down) {
  const HWND TopLevel = HandleOf(Key.window);
  // Keeps the index inside the 256 entries of FPressedIn.
  const unsigned Code = Key.keycode & 0xFF;
  if (!Down) {
    // The press went to another window: another client's (the Enter that
    // started us from a terminal) or another of ours (the Enter that pressed
    // Test, released once the saver screen is up). That release is no
    // input of this window's.
    const ::Window PressedIn = FPressedIn[Code];
    FPressedIn[Code] = 0;
    if (PressedIn != Key.window) return;
  }
  // Must be read before the next line overwrites the entry, or a first press would look like a
  // repeat.
  const bool Repeat = Down && FPressedIn[Code] == Key.window;
  if (Down) FPressedIn[Code] = Key.window;

  char Buffer[32];
  KeySym Sym = NoSymbol;
  const int Length = XLookupString(&Key, Buffer, sizeof Buffer, &Sym, nullptr);
  TKeyInput Input;
  // Index 0 is the symbol without modifiers, so Shift+1 is still the key 1 and not the exclamation
  // mark. The symbol with modifiers is tried when the plain one has no virtual key.
  Input.VirtualKey = VirtualKeyOf(XLookupKeysym(&Key, 0));
  if (Input.VirtualKey == 0) Input.VirtualKey = VirtualKeyOf(Sym);
  // X keycodes start 8 above the keyboard's scan codes: keycode 36 gives 28. Lower codes are left
  // alone so that the subtraction cannot wrap.
  Input.ScanCode = static_cast<uint8_t>(Code >= 8 ? Code - 8 : Code);
  Input.Down = Down;
  Input.Repeat = Repeat;
  Input.Alt = (Key.state & Mod1Mask) != 0;
  // Text comes with presses and repeats; a release carries none, or characters would be typed
  // twice.
  if (Down) Input.Text = TypedText(Sym, Buffer, Length);
  // Every key is a key message, whether or not it has a code or a character.
  if (Input.VirtualKey == 0) Input.VirtualKey = VK_UNMAPPED;
  FEvents->KeyInput(TopLevel, Input);
}

void TX11Backend::HandleButton(XButtonEvent& Button, bool Down) {
  const HWND TopLevel = HandleOf(Button.window);
  const POINT At{Button.x, Button.y};
  // X reports a wheel notch as a press and release of button 4 or 5. Counting just the press gives
  // one step of 120 per notch, positive for button 4.
  if (Button.button == Button4 || Button.button == Button5) {
    if (Down) FEvents->WheelInput(TopLevel, Button.button == Button4 ? 120 : -120, At, ButtonFlagsOf(Button.state));
    return;
  }
  // X numbers left, middle and right 1, 2 and 3, as we do.
  if (Button.button < Button1 || Button.button > Button3) return;
  static constexpr uint32_t Flags[] = {0, MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
  uint32_t Held = ButtonFlagsOf(Button.state);
  const int Which = static_cast<int>(Button.button);
  // Makes the flags describe the moment after the event. A left press with nothing held arrives
  // with no button flag and leaves with MK_LBUTTON; on its release the flag arrives set and is
  // cleared.
  Held = Down ? (Held | Flags[Which]) : (Held & ~Flags[Which]);
  FEvents->ButtonInput(TopLevel, Which, Down, At, Held);
}

void TX11Backend::HandleFocusOut(const XFocusChangeEvent& Focus) {
  // Grabs move the focus for a moment without the user choosing another
  // window; only a real change of focus counts.
  if (Focus.mode == NotifyGrab || Focus.mode == NotifyUngrab) return;
  if (Focus.detail == NotifyInferior || Focus.detail == NotifyPointer) return;
  // A late event from a window we have already moved the focus away from; FocusNativeWindow has
  // named another one since.
  if (Focus.window != FFocused) return;
  ::Window Now = 0;
  int Revert = 0;
  // The event does not say where the focus went, so the server is asked. If it is one of ours, its
  // FocusIn updates FFocused and no loss is reported.
  XGetInputFocus(Dpy(), &Now, &Revert);
  if (IsOurs(Now)) return;
  FFocused = 0;
  FEvents->FocusLostToOtherClient();
}

// Passes on moves and sizes that others caused, such as the user or the window manager, in root
// coordinates.
void TX11Backend::HandleConfigure(const XConfigureEvent& Configure) {
  const HWND TopLevel = HandleOf(Configure.window);
  TNative* Native = NativeOf(TopLevel);
  if (Native == nullptr) return;
  // Under a window manager the event is relative to its frame.
  int X = Configure.x, Y = Configure.y;
  ::Window Child = 0;
  // Events sent by a window manager already carry root coordinates. One from the server is
  // relative to the parent, so the window's own origin is translated instead: a client area at 4,
  // 24 in a frame at 100, 100 becomes 104, 124.
  if (!Configure.send_event)
    XTranslateCoordinates(Dpy(), Configure.window, FConnection->Root(), 0, 0, &X, &Y, &Child);
  const RECT Bounds{X, Y, X + Configure.width, Y + Configure.height};
  if (Bounds.left == Native->Bounds.left && Bounds.top == Native->Bounds.top &&
      Bounds.right == Native->Bounds.right && Bounds.bottom == Native->Bounds.bottom)
    return;
  // Recorded before the report, so code called from Configured finds the new bounds in place.
  Native->Bounds = Bounds;
  FEvents->Configured(TopLevel, Bounds);
}

// Concerns hosted windows, where the owner can destroy the window under us. Gone keeps later calls
// off the dead id and makes the report happen once; the entry stays until DestroyNativeWindow
// removes it.
void TX11Backend::HandleDestroyed(const XDestroyWindowEvent& Destroyed) {
  const HWND TopLevel = HandleOf(Destroyed.window);
  TNative* Native = NativeOf(TopLevel);
  if (Native == nullptr || !Native->Hosted || Native->Gone) return;
  Native->Gone = true;
  Native->Mapped = false;
  FEvents->CloseRequested(TopLevel);
}

}  // namespace

// Returns null when no connection to a display can be opened, so callers must test the result
// before using it.
std::unique_ptr<TWindowSystemDriver> CreateX11Backend() {
  auto Connection = TX11Connection::Open();
  if (!Connection) return nullptr;
  return std::make_unique<TX11Backend>(std::move(Connection));
}

}  // namespace platform::x11
