#pragma once
// Other programs the X11 tests talk to: a private Xvfb, xdotool, xclip.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace usertest {

bool ProgramInstalled(const std::string& Name);

class TChildProcess {
 public:
  // Starts Arguments[0] found on PATH; what it writes to descriptor
  // OutputFd (its standard output unless said otherwise) is read through a
  // pipe, everything else goes to /dev/null.
  explicit TChildProcess(const std::vector<std::string>& Arguments, int OutputFd = STDOUT_FILENO);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  pid_t Pid() const { return FPid; }
  // Reads what is there without waiting; true once the output is closed.
  bool ReadAvailable();
  const std::string& Output() const { return FOutput; }
  // Waits for the exit, calling Idle between looks; the exit status, or
  // nullopt when TimeoutMs passed (the process is then killed).
  std::optional<int> Wait(int TimeoutMs, const std::function<void()>& Idle = {});
  void Kill();

 private:
  pid_t FPid = -1;
  int FOutputFd = -1;
  std::string FOutput;
  bool FExited = false;
  int FStatus = 0;
};

// Runs a command to its end while Idle keeps our own connection served.
std::optional<std::string> RunCommand(const std::vector<std::string>& Arguments, const std::function<void()>& Idle = {},
                                      int TimeoutMs = 10000);

// A private X server on a free display, for the life of the object.
class TXvfbServer {
 public:
  // ExtraArguments go to the server as they are ("-extension", "MIT-SHM" turns one off).
  TXvfbServer(int Width, int Height, const std::vector<std::string>& ExtraArguments = {});
  ~TXvfbServer();
  const std::string& DisplayName() const { return FDisplay; }
  bool Running() const { return !FDisplay.empty(); }

 private:
  std::unique_ptr<TChildProcess> FServer;
  std::string FDisplay;
};

}  // namespace usertest
