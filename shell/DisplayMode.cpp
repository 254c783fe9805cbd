/*
 * Decides from the command line and the daemon's variable whether to draw into a foreign window,
 * and then does so until told to stop. Parsing touches no display and reports bad input by
 * throwing; running opens the window system, binds a screen to the host window, picks a picture
 * and enters the message loop. Signals only set a flag, which a timer inside that loop turns into
 * an ordinary close. Failure to open the display or create the window ends the run with status 1,
 * while a bad GIF only falls back to the built-in animation.
 */
#include "shell/DisplayMode.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "imaging/NotImplemented.h"
#include "platform/classes/Exceptions.h"
#include "platform/controls/Application.h"
#include "platform/pack/FrameTimer.h"
#include "platform/user/WindowSystem.h"
#include "shell/DisplayScreen.h"
#include "shell/FileExtension.h"
#include "shell/SaverMode.h"
#include "shell/Settings.h"

namespace {

// X resource ids fit in 32 bits. Checking against this after each digit also keeps the 64-bit
// accumulator from overflowing.
constexpr uint64_t LargestWindowId = 0xFFFFFFFF;

// How often the mode looks whether a signal asked it to end: the loop sleeps
// in the window system's wait, which a signal does not end.
constexpr uint16_t SignalCheckMs = 100;

// This is the type the language lets a signal handler write. It is set once and not cleared again.
volatile std::sig_atomic_t EndRequested = 0;

// Does nothing but set the flag, because window system calls, allocation and stdio are not allowed
// in a signal handler.
extern "C" void RequestEnd(int) { EndRequested = 1; }

void WatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = RequestEnd;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// Nobody is there to close a box: every report is one line on stderr.
void Report(const std::string& Line) { std::fprintf(stderr, "plumavex: %s\n", Line.c_str()); }

// Prefers the platform exception's own message and falls back to what() for standard exceptions.
std::string MessageOf(const std::exception& E) {
  const auto* exception = dynamic_cast<const Exception*>(&E);
  return exception != nullptr ? exception->Message() : std::string(E.what());
}

// The value of an option given as "--name value" or "--name=value".
bool TakeValue(const std::vector<std::string>& Parameters, size_t& Index, const std::string& Name,
               std::string& Value) {
  const std::string& parameter = Parameters[Index];
  // "--gif=" matches with an empty value and does not throw; for a window id the empty text is
  // refused later by ParseWindowId.
  if (parameter.rfind(Name + "=", 0) == 0) {
    Value = parameter.substr(Name.size() + 1);
    return true;
  }
  if (parameter != Name) return false;
  if (Index + 1 >= Parameters.size()) throw std::invalid_argument("plumavex: " + Name + " needs a value");
  // Advancing Index makes the caller's loop skip the value. The next argument is taken whatever it
  // looks like, so "--gif -root" names a file called "-root".
  Value = Parameters[++Index];
  return true;
}

uint64_t WindowIdOrThrow(const std::string& Text, const std::string& From) {
  if (auto id = ParseWindowId(Text)) return *id;
  throw std::invalid_argument("plumavex: " + From + " is not a window id: '" + Text + "'");
}

// The GIF file's name: --gif, else the settings file's choice when it passes
// the saver's test of names. Empty for the built-in animation.
std::string NameToPlay(const TDisplayModeOptions& Options) {
  // A name from the command line skips the test of names; if it cannot be loaded, Play raises the
  // error.
  if (!Options.GifFile.empty()) return Options.GifFile;
  std::string stored;
  try {
    stored = StoredGifName();
  } catch (const std::exception& e) {
    Report("cannot read the settings: " + MessageOf(e) + "; playing the built-in animation");
    return {};
  }
  if (stored.empty()) return {};
  // "a.gif" has only five characters and is refused here, while "ab.gif" passes.
  if (!IsLoadableGifName(stored)) {
    Report("'" + stored + "' is not a GIF file name; playing the built-in animation");
    return {};
  }
  return stored;
}

}  // namespace

// "0x1A" gives 1 * 16 + 10 = 26. A bare "0x" is too short to count as hexadecimal and then fails
// on the "x" as a decimal digit. Signs and blanks are refused too.
std::optional<uint64_t> ParseWindowId(const std::string& Text) {
  const bool hex = Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
  const size_t first = hex ? 2 : 0;
  if (Text.size() <= first) return std::nullopt;
  uint64_t value = 0;
  for (size_t i = first; i < Text.size(); ++i) {
    const char c = Text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    if (value > LargestWindowId) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return value;
}

std::optional<TDisplayModeOptions> DisplayModeOptions(const std::vector<std::string>& Parameters,
                                                      const char* DaemonWindow) {
  if (!Parameters.empty() && IsSaverParameter(Parameters[0])) return std::nullopt;
  TDisplayModeOptions options;
  bool asked = false;
  std::optional<uint64_t> windowId;
  for (size_t i = 0; i < Parameters.size(); ++i) {
    const std::string& parameter = Parameters[i];
    std::string value;
    // The empty body still reaches asked = true below; the window itself is chosen after the loop.
    if (parameter == "-root" || parameter == "--root") {
      // The root window, unless the daemon's variable names another.
    } else if (TakeValue(Parameters, i, "-window-id", value) || TakeValue(Parameters, i, "--window-id", value)) {
      // parameter still refers to the option even when TakeValue has moved i on to the value, so
      // the error names the spelling used. If the option is repeated, the last one wins.
      windowId = WindowIdOrThrow(value, parameter.rfind("--", 0) == 0 ? "--window-id" : "-window-id");
    } else if (TakeValue(Parameters, i, "--gif", value)) {
      options.GifFile = value;
      // Skips asked, so --gif alone does not select this mode.
      continue;
    } else {
      options.UnknownArguments.push_back(parameter);
      continue;
    }
    asked = true;
  }
  // A variable that is set but empty counts as unset.
  const bool daemon = DaemonWindow != nullptr && *DaemonWindow != '\0';
  if (!asked && !daemon) return std::nullopt;
  // With an explicit id the daemon's variable is not parsed at all, so a malformed one cannot
  // raise an error.
  if (windowId) {
    options.HostWindow = *windowId;
  } else if (daemon) {
    options.HostWindow = WindowIdOrThrow(DaemonWindow, "XSCREENSAVER_WINDOW");
  } else {
    options.HostWindow = HostRootWindow;
  }
  return options;
}

int RunDisplayMode(const TDisplayModeOptions& Options) {
  // Installed first, so a signal during startup is remembered and acted on at the first timer
  // tick.
  WatchEndSignals();
  for (const std::string& argument : Options.UnknownArguments) Report("ignoring the argument '" + argument + "'");

  if (!InitWindowSystem()) {
    const char* display = std::getenv("DISPLAY");
    Report(std::string("no X display can be opened (DISPLAY is \"") + (display != nullptr ? display : "") + "\")");
    return 1;
  }
  SetNotImplementedHandler(Report);
  Application->SetOnException([](const std::exception& E) { Report(MessageOf(E)); });

  TDisplayScreen* screen = nullptr;
  Application->CreateForm(screen);
  // The host has to be set before Handle() is called, which is where a window that cannot be had
  // shows up as an exception.
  screen->SetHostWindow(Options.HostWindow);
  try {
    screen->Handle();
  } catch (const std::exception& e) {
    Report(MessageOf(e));
    Application->DestroyForms();
    ShutdownWindowSystem();
    return 1;
  }

  if (const std::string name = NameToPlay(Options); !name.empty()) {
    try {
      // Play reads the file aside before replacing the picture, so after a failure the built-in
      // animation is still intact.
      screen->Play(name);
    } catch (const std::exception& e) {
      Report("cannot play " + name + ": " + MessageOf(e) + "; playing the built-in animation");
    }
  }

  // The screen is passed as the timer's owner, so the timer is not deleted here.
  auto* watch = new TFrameTimer(screen);
  watch->SetInterval(SignalCheckMs);
  watch->SetOnTimer([screen](TObject*) {
    // Closing happens here, in the message loop, where window calls are allowed; a signal waits
    // about 100 ms at most while the loop is idle.
    if (EndRequested) screen->Close();
  });

  Application->Run();
  // The forms go before the window system, since their windows depend on it.
  Application->DestroyForms();
  ShutdownWindowSystem();
  return 0;
}
