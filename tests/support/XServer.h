#pragma once
// A private X server for a test, and what a test asks of it as another X
// client would: run a peer against it, list its windows, read its screen.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace support {

// Xvfb on a display it picks itself (-displayfd), for the life of the object.
class TXvfbServer {
 public:
  // ExtraArguments go to the server as they are ("-extension", "MIT-SHM" turns one off).
  TXvfbServer(int Width, int Height, const std::vector<std::string>& ExtraArguments = {});
  ~TXvfbServer();
  TXvfbServer(const TXvfbServer&) = delete;
  TXvfbServer& operator=(const TXvfbServer&) = delete;

  bool Running() const { return !FDisplay.empty(); }
  const std::string& DisplayName() const { return FDisplay; }
  pid_t Pid() const { return FServer ? FServer->Pid() : -1; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // A shell command line with this server as its display.
  TRunResult Run(const std::string& CommandLine) const;
  // A program with this server as its display.
  std::unique_ptr<TChildProcess> Start(const std::vector<std::string>& Arguments, TChildOptions Options = {}) const;

 private:
  std::unique_ptr<TChildProcess> FServer;
  std::string FDisplay;
  int FWidth;
  int FHeight;
};

// Points DISPLAY somewhere for the life of the object, then puts it back.
class TDisplayVariable {
 public:
  explicit TDisplayVariable(const std::string& Display);
  ~TDisplayVariable();
  TDisplayVariable(const TDisplayVariable&) = delete;
  TDisplayVariable& operator=(const TDisplayVariable&) = delete;

 private:
  std::optional<std::string> FSaved;
};

// The root window as RGB bytes, top row first (ImageMagick's import).
struct TScreenShot {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;
  uint32_t Pixel(int X, int Y) const;  // 0xRRGGBB
};
TScreenShot CaptureScreen(const TXvfbServer& Server);

// The ids of the visible windows whose name matches Pattern (a regex), through xdotool.
std::vector<std::string> VisibleWindows(const TXvfbServer& Server, const std::string& Pattern);
// Waits until such a window shows; its id, or empty after Timeout.
std::string WaitForWindow(const TXvfbServer& Server, const std::string& Pattern, std::chrono::milliseconds Timeout);

}  // namespace support
