/*
 * Starts other programs with one descriptor piped back, collects what they write there and sees
 * them to their end. The constructor forks, ReadAvailable drains the pipe into FOutput, and Wait
 * alternates draining with looks for the exit. RunCommand wraps one such run, while TXvfbServer
 * keeps its child alive and reads only until the display number is in. Once a child has been
 * reaped, FExited keeps Kill from signalling a process id that may belong to another process by
 * then.
 */
#include "tests/user/ChildProcess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace usertest {

namespace {

// The steady clock keeps deadlines in place when the system's time is set.
uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

bool ProgramInstalled(const std::string& Name) {
  const char* Path = std::getenv("PATH");
  std::string Dirs = Path != nullptr ? Path : "/usr/bin:/bin";
  size_t Start = 0;
  while (Start <= Dirs.size()) {
    const size_t End = Dirs.find(':', Start);
    // For "/usr/bin:/bin" the colon is at 8, so the first turn takes 8 characters and the next
    // starts at 9 and runs to the end. Empty entries are passed over.
    const std::string Dir = Dirs.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
    if (!Dir.empty() && access((Dir + "/" + Name).c_str(), X_OK) == 0) return true;
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  return false;
}

TChildProcess::TChildProcess(const std::vector<std::string>& Arguments, int OutputFd) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return;
  FPid = fork();
  if (FPid == 0) {
    // A test that crashes leaves no server or xclip behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int Null = open("/dev/null", O_RDWR);
    dup2(Null, STDIN_FILENO);
    dup2(Null, STDOUT_FILENO);
    dup2(Null, STDERR_FILENO);
    // This comes after the /dev/null copies, which would otherwise replace the pipe on a standard
    // descriptor.
    dup2(Pipe[1], OutputFd);
    // The pipe may itself have been given OutputFd's number. With ends 3 and 4 and OutputFd 3, the
    // copy has put the writing end on 3, so only 4 may be closed.
    if (Pipe[0] != OutputFd) close(Pipe[0]);
    if (Pipe[1] != OutputFd) close(Pipe[1]);
    std::vector<char*> Argv;
    for (const std::string& A : Arguments) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    execvp(Argv[0], Argv.data());
    // _exit leaves out the test program's exit handlers and buffered output, which the fork
    // copied.
    _exit(127);
  }
  // While the parent held a writing end, the pipe would never report its end.
  close(Pipe[1]);
  FOutputFd = Pipe[0];
  fcntl(FOutputFd, F_SETFL, O_NONBLOCK);
}

TChildProcess::~TChildProcess() {
  Kill();
  if (FOutputFd >= 0) close(FOutputFd);
}

bool TChildProcess::ReadAvailable() {
  if (FOutputFd < 0) return true;
  char Buffer[65536];
  for (;;) {
    const ssize_t Got = read(FOutputFd, Buffer, sizeof Buffer);
    if (Got > 0) {
      FOutput.append(Buffer, static_cast<size_t>(Got));
      continue;
    }
    if (Got == 0) {
      close(FOutputFd);
      FOutputFd = -1;
      return true;
    }
    return false;
  }
}

std::optional<int> TChildProcess::Wait(int TimeoutMs, const std::function<void()>& Idle) {
  const uint64_t Deadline = NowMs() + static_cast<uint64_t>(TimeoutMs);
  while (!FExited) {
    // Draining on every turn keeps a child that writes a lot from blocking on a full pipe and
    // never exiting.
    ReadAvailable();
    int Status = 0;
    if (waitpid(FPid, &Status, WNOHANG) == FPid) {
      FExited = true;
      // Death by a signal becomes -1, which no exit status can be.
      FStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
      break;
    }
    if (NowMs() >= Deadline) {
      Kill();
      return std::nullopt;
    }
    if (Idle) {
      Idle();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Output may still be in the pipe after the exit, so reading goes on until it closes.
  while (!ReadAvailable()) {
    if (Idle) Idle();
  }
  return FStatus;
}

void TChildProcess::Kill() {
  // kill takes 0 and -1 as groups of processes, so an id that is not positive must not reach it.
  if (FPid <= 0 || FExited) return;
  kill(FPid, SIGTERM);
  int Status = 0;
  waitpid(FPid, &Status, 0);
  FExited = true;
  FStatus = -1;
}

std::optional<std::string> RunCommand(const std::vector<std::string>& Arguments, const std::function<void()>& Idle,
                                      int TimeoutMs) {
  TChildProcess Child(Arguments);
  auto Status = Child.Wait(TimeoutMs, Idle);
  if (!Status || *Status != 0) return std::nullopt;
  return Child.Output();
}

TXvfbServer::TXvfbServer(int Width, int Height, const std::vector<std::string>& ExtraArguments) {
  // -displayfd makes the server pick a free display and write its number.
  // Not on its standard output: the server may later hand that descriptor
  // number to a client and block writing events into our pipe.
  constexpr int DisplayFd = 3;
  const std::string Screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
  std::vector<std::string> Arguments{"Xvfb", "-displayfd", std::to_string(DisplayFd), "-screen", "0", Screen,
                                     "-nolisten", "tcp", "-noreset"};
  Arguments.insert(Arguments.end(), ExtraArguments.begin(), ExtraArguments.end());
  FServer = std::make_unique<TChildProcess>(Arguments, DisplayFd);
  const uint64_t Deadline = NowMs() + 10000;
  while (NowMs() < Deadline) {
    FServer->ReadAvailable();
    const std::string& Out = FServer->Output();
    // The newline shows that the number is complete: "1" might be the start of "12", which becomes
    // ":12". If time runs out, FDisplay stays empty and Running is false.
    if (Out.find('\n') != std::string::npos) {
      FDisplay = ":" + Out.substr(0, Out.find('\n'));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TXvfbServer::~TXvfbServer() = default;

}  // namespace usertest
