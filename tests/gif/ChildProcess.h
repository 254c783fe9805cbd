#pragma once
// Running peer programs (Xvfb, xclip, our own tool) from tests, with
// timeouts, so a hung peer fails the test instead of blocking it.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace test {

struct TRunResult {
  int Status = -1;             // exit status; -1 when killed or not started
  std::vector<uint8_t> Output; // standard output
};

// Runs Argv to its end with Input on standard input; kills it after TimeoutMs.
// Without CaptureOutput its standard output goes to /dev/null, for programs
// (xclip -i) that leave a child behind holding it.
TRunResult RunProgram(const std::vector<std::string>& Argv, const std::vector<uint8_t>& Input = {},
                      int TimeoutMs = 10000, bool CaptureOutput = true);

// A program left running; killed (by its own id) when the object goes.
class TChildProcess {
 public:
  explicit TChildProcess(const std::vector<std::string>& Argv);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // The exit status once the program ends within TimeoutMs; nullopt otherwise.
  std::optional<int> Wait(int TimeoutMs);
  bool Running();

 private:
  pid_t FPid = -1;
  std::optional<int> FStatus;
};

// An Xvfb of our own on a display number it picks itself; DISPLAY names it
// while the object lives.
class TVirtualDisplay {
 public:
  TVirtualDisplay();
  ~TVirtualDisplay();
  TVirtualDisplay(const TVirtualDisplay&) = delete;
  TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

  bool Started() const { return !FName.empty(); }
  const std::string& Name() const { return FName; }

 private:
  pid_t FPid = -1;
  std::string FName;
  std::optional<std::string> FOldDisplay;
};

}  // namespace test
