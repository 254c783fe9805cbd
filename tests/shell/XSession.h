#pragma once
// A real X server for end-to-end tests: Xvfb started by the test, the
// program under test run as a child process, and xdotool, xmessage and
// ImageMagick's import as the other clients a user would have.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace shelltest {

// Runs a shell command line; its standard output, and its exit status.
struct TCommandResult {
  int ExitStatus = -1;
  std::string Output;
};
TCommandResult RunCommand(const std::string& CommandLine);

class TXServer {
 public:
  // ExtraArguments go to Xvfb as they stand ("-ac" lets other users in).
  TXServer(int Width, int Height, const std::vector<std::string>& ExtraArguments = {});
  ~TXServer();
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;
  bool Running() const { return FPid > 0; }
  pid_t Pid() const { return FPid; }
  const std::string& Display() const { return FDisplay; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // A command with this server as its display.
  TCommandResult Run(const std::string& CommandLine) const;

 private:
  pid_t FPid = -1;
  std::string FDisplay;
  int FWidth;
  int FHeight;
};

// The screen as RGB bytes, top row first.
struct TScreenShot {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;
  uint32_t Pixel(int X, int Y) const;  // 0xRRGGBB
};
TScreenShot CaptureScreen(const TXServer& Server);

// A child process with its own environment additions.
class TProgram {
 public:
  TProgram(const TXServer& Server, const std::vector<std::string>& Arguments,
           const std::map<std::string, std::string>& Environment);
  ~TProgram();  // kills it when still running
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;
  // The exit status once it ended within Timeout; nothing while it runs on.
  std::optional<int> WaitForExit(std::chrono::milliseconds Timeout);
  bool Running();
  pid_t Pid() const { return FPid; }

 private:
  pid_t FPid = -1;
  std::optional<int> FStatus;
};

// The ids of the visible windows whose name matches Pattern (a regex).
std::vector<std::string> VisibleWindows(const TXServer& Server, const std::string& Pattern);
// Waits until such a window shows; its id, or empty after Timeout.
std::string WaitForWindow(const TXServer& Server, const std::string& Pattern, std::chrono::milliseconds Timeout);

}  // namespace shelltest
