#pragma once
// The display mode: drawing into a window that the desktop's screen-saver
// daemon (or its settings program's preview) hands over, in place of a
// screen of our own. The daemon owns input, unblanking and locking, so the
// mode grabs nothing, hides no cursor, watches no input and takes no
// instance lock. It ends on SIGTERM or SIGINT, or when its window goes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TDisplayModeOptions {
  uint64_t HostWindow = 0;  // a window id, or HostRootWindow
  std::string GifFile;      // from --gif; empty: the settings file's choice
  std::vector<std::string> UnknownArguments;
};

// The options when the parameters (without the program name) or the
// daemon's variable (XSCREENSAVER_WINDOW, null when unset) ask for the
// display mode: -root, --root, -window-id ID, --window-id ID, or the variable
// set. Nothing otherwise, and for "/S" first, which stays the saver. The
// variable names the window wherever -root is given; -window-id wins over
// both. Raises std::invalid_argument, with the line to print, for an id that
// is not one or a missing value.
std::optional<TDisplayModeOptions> DisplayModeOptions(const std::vector<std::string>& Parameters,
                                                      const char* DaemonWindow);

// A window id written in decimal or with 0x in hexadecimal; nothing for
// anything else, zero, or more than 32 bits.
std::optional<uint64_t> ParseWindowId(const std::string& Text);

// Runs the mode until it is told to end; the program's exit status.
int RunDisplayMode(const TDisplayModeOptions& Options);
