/*
 * Runs a private X server for a test and inspects it through command-line tools. The constructor
 * starts Xvfb and waits for its display number, which later commands and child processes receive
 * as DISPLAY. Screenshots and window searches are shell commands whose output is parsed here, so
 * they depend on those tools being installed.
 */
#include "tests/support/XServer.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace support {

TXvfbServer::TXvfbServer(int Width, int Height, const std::vector<std::string>& ExtraArguments)
    : FWidth(Width), FHeight(Height) {
  // -displayfd makes the server pick a free display and write its number.
  // Not on its standard output: the server may later hand that descriptor
  // number to a client and block writing events into our pipe.
  constexpr int DisplayFd = 3;
  const std::string Screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
  // -noreset: otherwise the server starts afresh, pointer and all, whenever
  // its last client leaves, which every xdotool command does.
  std::vector<std::string> Arguments{"Xvfb", "-displayfd", std::to_string(DisplayFd), "-screen", "0", Screen,
                                     "-nolisten", "tcp", "-noreset"};
  // Added last, after the fixed options.
  Arguments.insert(Arguments.end(), ExtraArguments.begin(), ExtraArguments.end());
  FServer = std::make_unique<TChildProcess>(Arguments, TChildOptions{DisplayFd, {}});
  // Generous: eight servers may be starting on a loaded machine.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Ends early if the server exits. In that case, or after 30 seconds, the constructor returns
  // normally without having set FDisplay.
  while (std::chrono::steady_clock::now() < Deadline && FServer->Running()) {
    FServer->ReadAvailable();
    const std::string& Out = FServer->Output();
    // Waits for the newline because a read may deliver part of the number: "1" could still become
    // "12", which ends up as ":12".
    if (Out.find('\n') != std::string::npos) {
      FDisplay = ":" + Out.substr(0, Out.find('\n'));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TXvfbServer::~TXvfbServer() = default;

TRunResult TXvfbServer::Run(const std::string& CommandLine) const {
  // The shell applies this assignment to the first simple command only, not to later ones in a
  // pipeline or list.
  return RunShell("DISPLAY=" + FDisplay + " " + CommandLine);
}

std::unique_ptr<TChildProcess> TXvfbServer::Start(const std::vector<std::string>& Arguments,
                                                  TChildOptions Options) const {
  // Replaces a DISPLAY the caller may have put in Options, so the child connects to this server.
  Options.Environment["DISPLAY"] = FDisplay;
  return std::make_unique<TChildProcess>(Arguments, std::move(Options));
}

// Changes the variable for the whole process until the destructor puts it back. The old value is
// kept as optional, so a variable that was unset is unset again, not left empty.
TDisplayVariable::TDisplayVariable(const std::string& Display) {
  if (const char* Old = std::getenv("DISPLAY")) FSaved = Old;
  setenv("DISPLAY", Display.c_str(), 1);
}

TDisplayVariable::~TDisplayVariable() {
  if (FSaved) {
    setenv("DISPLAY", FSaved->c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

uint32_t TScreenShot::Pixel(int X, int Y) const {
  // Three bytes per pixel, row by row: at a width of 1024, pixel (2, 1) starts at (1024 + 2) * 3 =
  // 3078. Coordinates are not range checked.
  const size_t At = (static_cast<size_t>(Y) * Width + X) * 3;
  return (uint32_t{Rgb[At]} << 16) | (uint32_t{Rgb[At + 1]} << 8) | Rgb[At + 2];
}

TScreenShot CaptureScreen(const TXvfbServer& Server) {
  TScreenShot Shot;
  const TRunResult Raw = Server.Run("import -window root -depth 8 rgb:- 2>/dev/null");
  Shot.Width = Server.Width();
  Shot.Height = Server.Height();
  Shot.Rgb = Raw.Output;
  // The command's error output is discarded, so a failed capture shows up here as a wrong size. A
  // 1024 x 768 screen must give 2359296 bytes.
  if (Shot.Rgb.size() != static_cast<size_t>(Shot.Width) * Shot.Height * 3)
    throw std::runtime_error("screenshot has " + std::to_string(Shot.Rgb.size()) + " bytes");
  return Shot;
}

std::vector<std::string> VisibleWindows(const TXvfbServer& Server, const std::string& Pattern) {
  // Pattern is placed between single quotes for the shell, so it must not contain one itself.
  const TRunResult Found = Server.Run("xdotool search --onlyvisible --name '" + Pattern + "' 2>/dev/null");
  std::vector<std::string> Ids;
  std::istringstream Lines(Found.Text());
  for (std::string Id; std::getline(Lines, Id);)
    if (!Id.empty()) Ids.push_back(Id);
  return Ids;
}

std::string WaitForWindow(const TXvfbServer& Server, const std::string& Pattern, std::chrono::milliseconds Timeout) {
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  for (;;) {
    // The search comes before the deadline check, so a zero Timeout still looks once. An empty
    // string means that no window appeared in time.
    const std::vector<std::string> Ids = VisibleWindows(Server, Pattern);
    if (!Ids.empty()) return Ids.front();
    if (std::chrono::steady_clock::now() >= Deadline) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace support
