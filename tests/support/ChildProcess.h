#pragma once
// Other programs a test runs: peers (xclip, xdotool, ImageMagick, giflib's
// tools), our own programs, an X server. Each is killed by its own id when
// its object goes, and every wait has a timeout, so a hung peer fails the
// test instead of blocking it.
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace support {

// True when Name is an executable on PATH.
bool ProgramInstalled(const std::string& Name);

struct TChildOptions {
  // The child's descriptor read through a pipe (its standard output unless
  // said otherwise); -1 sends its standard output to /dev/null.
  int OutputFd = STDOUT_FILENO;
  // Added to the environment the child inherits, or replacing a variable.
  std::map<std::string, std::string> Environment;
};

class TChildProcess {
 public:
  // Starts Arguments[0] found on PATH with standard input on /dev/null and
  // standard error shared with the test (its diagnostics land in the log).
  explicit TChildProcess(const std::vector<std::string>& Arguments, TChildOptions Options = {});
  ~TChildProcess();  // kills it when still running
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  pid_t Pid() const { return FPid; }
  bool Started() const { return FPid > 0; }
  // Reads what is there without waiting; true once the output is closed.
  bool ReadAvailable();
  const std::string& Output() const { return FOutput; }
  // The exit status (128 + signal when killed by one) once the program ends
  // within TimeoutMs, calling Idle between looks; nullopt while it runs on.
  std::optional<int> Wait(int TimeoutMs, const std::function<void()>& Idle = {});
  std::optional<int> Wait(std::chrono::milliseconds Timeout) { return Wait(static_cast<int>(Timeout.count())); }
  bool Running();
  void Kill();

 private:
  pid_t FPid = -1;
  int FOutputFd = -1;
  std::string FOutput;
  std::optional<int> FStatus;
};

struct TRunResult {
  int ExitStatus = -1;          // exit status; -1 when killed or not started
  std::vector<uint8_t> Output;  // standard output
  std::string Errors;           // standard error, when captured
  std::string Text() const { return {Output.begin(), Output.end()}; }
};

struct TRunOptions {
  std::vector<uint8_t> Input;  // standard input
  int TimeoutMs = 10000;       // then the program is killed
  // Without it standard output goes to /dev/null, for programs (xclip -i)
  // that leave a child behind holding it.
  bool CaptureOutput = true;
  // Standard error into Errors instead of the test's log.
  bool CaptureErrors = false;
  // Called while waiting, for a test that must keep its own X connection
  // served while the peer talks to it.
  std::function<void()> Idle;
};

// Runs Arguments to its end.
TRunResult RunProgram(const std::vector<std::string>& Arguments, const TRunOptions& Options);
TRunResult RunProgram(const std::vector<std::string>& Arguments, const std::vector<uint8_t>& Input = {},
                      int TimeoutMs = 10000, bool CaptureOutput = true, const std::function<void()>& Idle = {});

// RunProgram without input: the output when the program succeeded.
std::optional<std::string> RunCommand(const std::vector<std::string>& Arguments,
                                      const std::function<void()>& Idle = {}, int TimeoutMs = 10000);

// A shell command line (pipes, redirections) run to its end.
TRunResult RunShell(const std::string& CommandLine, const TRunOptions& Options);
TRunResult RunShell(const std::string& CommandLine, int TimeoutMs = 60000);

// Word quoted for a shell command line, whatever it holds.
std::string ShellQuote(const std::string& Word);

}  // namespace support
