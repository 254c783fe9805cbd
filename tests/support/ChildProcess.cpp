/*
 * Runs other programs by fork and exec, in two ways. TChildProcess keeps a program running beside
 * the test and collects its output through a non-blocking pipe whenever it is polled or waited
 * for. RunProgram feeds a program its input, gathers its output until the pipes close or time runs
 * out, and returns the result; RunCommand and RunShell are built on it. Both ways share the
 * child-side helpers and the translation of wait statuses.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace support {

namespace {

using TClock = std::chrono::steady_clock;

// Maps a signal to 128 plus its number, so SIGTERM, number 15, gives 143 and cannot be taken for
// success.
int ExitStatusOf(int WaitStatus) {
  if (WIFEXITED(WaitStatus)) return WEXITSTATUS(WaitStatus);
  return WIFSIGNALED(WaitStatus) ? 128 + WTERMSIG(WaitStatus) : -1;
}

// Runs in the forked child and never returns. It leaves with _exit, because exit would run the
// test's own exit handlers and flush its copied stdio buffers a second time; 127 is the shell's
// status for a command not found.
[[noreturn]] void ExecOrDie(const std::vector<std::string>& Arguments) {
  std::vector<char*> Argv;
  for (const std::string& A : Arguments) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  execvp(Argv[0], Argv.data());
  _exit(127);
}

// In the child: a test that crashes leaves no server or xclip behind.
void DieWithParent() { prctl(PR_SET_PDEATHSIG, SIGTERM); }

}  // namespace

bool ProgramInstalled(const std::string& Name) {
  const char* Path = std::getenv("PATH");
  const std::string Dirs = Path != nullptr ? Path : "/usr/bin:/bin";
  size_t Start = 0;
  // Walks the colon-separated entries: in "/usr/bin:/bin" the first ends at 8 and the next starts
  // at 9. Empty entries are skipped, and the last one has no colon after it, which ends the loop.
  while (Start <= Dirs.size()) {
    const size_t End = Dirs.find(':', Start);
    const std::string Dir = Dirs.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
    if (!Dir.empty() && access((Dir + "/" + Name).c_str(), X_OK) == 0) return true;
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  return false;
}

TChildProcess::TChildProcess(const std::vector<std::string>& Arguments, TChildOptions Options) {
  int Pipe[2] = {-1, -1};
  // When no pipe can be made nothing is forked, and FPid stays -1, so Started is false.
  if (Options.OutputFd >= 0 && pipe(Pipe) != 0) return;
  FPid = fork();
  if (FPid == 0) {
    DieWithParent();
    for (const auto& [Name, Value] : Options.Environment) setenv(Name.c_str(), Value.c_str(), 1);
    const int Null = open("/dev/null", O_RDWR);
    dup2(Null, STDIN_FILENO);
    dup2(Null, STDOUT_FILENO);
    // Comes after standard output went to /dev/null, so with OutputFd 1 the pipe replaces it, and
    // with another descriptor standard output stays silent. A pipe end that already has the number
    // OutputFd must not be closed, as it is now the child's output.
    if (Options.OutputFd >= 0) {
      dup2(Pipe[1], Options.OutputFd);
      if (Pipe[0] != Options.OutputFd) close(Pipe[0]);
      if (Pipe[1] != Options.OutputFd) close(Pipe[1]);
    }
    ExecOrDie(Arguments);
  }
  if (Options.OutputFd < 0) return;
  // The parent gives up its write end, otherwise reading would never reach the end of the output.
  close(Pipe[1]);
  if (FPid < 0) {
    close(Pipe[0]);
    return;
  }
  FOutputFd = Pipe[0];
  // Lets ReadAvailable return at once when the pipe is empty.
  fcntl(FOutputFd, F_SETFL, O_NONBLOCK);
}

TChildProcess::~TChildProcess() {
  // The child is ended and reaped before its pipe is closed.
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
    // A read of 0 means that every write end is closed; FOutputFd becomes -1 so that later calls
    // answer true without reading. An empty but open pipe gives an error instead and ends in
    // false.
    if (Got == 0) {
      close(FOutputFd);
      FOutputFd = -1;
      return true;
    }
    return false;
  }
}

std::optional<int> TChildProcess::Wait(int TimeoutMs, const std::function<void()>& Idle) {
  const auto Deadline = TClock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!FStatus && FPid > 0) {
    // Draining the pipe on each round keeps a child with much output from blocking on a full pipe
    // and so never ending.
    ReadAvailable();
    int Status = 0;
    if (waitpid(FPid, &Status, WNOHANG) == FPid) {
      FStatus = ExitStatusOf(Status);
      break;
    }
    // Tested after waitpid, so a timeout of 0 still looks once, which is how Running uses it.
    if (TClock::now() >= Deadline) return std::nullopt;
    if (Idle) {
      Idle();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // What the program wrote before it ended; a grandchild (xclip's) may hold
  // the pipe open, so this waits no longer than the deadline either.
  while (!ReadAvailable() && TClock::now() < Deadline) {
    if (Idle) {
      Idle();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return FStatus;
}

bool TChildProcess::Running() { return FPid > 0 && !Wait(0); }

void TChildProcess::Kill() {
  // With FStatus set the child has been reaped and its id may belong to another process, so no
  // signal is sent. This also makes repeated calls harmless.
  if (FPid <= 0 || FStatus) return;
  kill(FPid, SIGTERM);
  int Status = 0;
  waitpid(FPid, &Status, 0);
  FStatus = ExitStatusOf(Status);
}

// Each failure before the program runs closes the descriptors opened so far and returns the
// default result, with ExitStatus -1.
TRunResult RunProgram(const std::vector<std::string>& Arguments, const TRunOptions& Options) {
  TRunResult Result;
  int In[2], Out[2], Err[2] = {-1, -1};
  if (pipe(In) != 0) return Result;
  if (pipe(Out) != 0) {
    close(In[0]), close(In[1]);
    return Result;
  }
  if (Options.CaptureErrors && pipe(Err) != 0) {
    close(In[0]), close(In[1]), close(Out[0]), close(Out[1]);
    return Result;
  }
  const pid_t Pid = fork();
  if (Pid == 0) {
    DieWithParent();
    dup2(In[0], STDIN_FILENO);
    dup2(Options.CaptureOutput ? Out[1] : open("/dev/null", O_WRONLY), STDOUT_FILENO);
    if (Options.CaptureErrors) {
      dup2(Err[1], STDERR_FILENO);
      close(Err[0]), close(Err[1]);
    }
    // The child must drop its copy of In[1] in particular: while it held the write end, it would
    // never see the end of its own input.
    close(In[0]), close(In[1]), close(Out[0]), close(Out[1]);
    ExecOrDie(Arguments);
  }
  close(In[0]);
  close(Out[1]);
  if (Options.CaptureErrors) close(Err[1]);
  if (Pid < 0) {
    close(In[1]), close(Out[0]);
    if (Options.CaptureErrors) close(Err[0]);
    return Result;
  }
  // Small inputs fit the pipe; the peers read all of theirs before writing.
  signal(SIGPIPE, SIG_IGN);
  size_t Written = 0;
  const std::vector<uint8_t>& Input = Options.Input;
  while (Written < Input.size()) {
    const ssize_t N = write(In[1], Input.data() + Written, Input.size() - Written);
    // With SIGPIPE ignored, writing to a program that has closed its input fails here instead of
    // killing the test; the rest of the input is dropped.
    if (N <= 0) break;
    Written += static_cast<size_t>(N);
  }
  // Closing the write end tells the program that its input is complete.
  close(In[1]);
  const std::function<void()>& Idle = Options.Idle;
  const auto Deadline = TClock::now() + std::chrono::milliseconds(Options.TimeoutMs);
  // Both outputs are read as they come, so a program that fills one pipe
  // while the test waits on the other does not stall.
  pollfd Fds[2] = {{Out[0], POLLIN, 0}, {Options.CaptureErrors ? Err[0] : -1, POLLIN, 0}};
  bool TimedOut = false;
  // A finished stream gets descriptor -1, which poll passes over, and the loop ends when both are
  // -1. Without CaptureErrors the second one is -1 from the start.
  while (Fds[0].fd >= 0 || Fds[1].fd >= 0) {
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    if (Left <= 0) {
      TimedOut = true;
      break;
    }
    if (Idle) Idle();
    // With Idle the wait is cut to 5 ms so that it is called often; without it poll may sleep for
    // all the time left. A timeout or an interruption goes back to the deadline test.
    if (poll(Fds, 2, Idle ? std::min<int>(static_cast<int>(Left), 5) : static_cast<int>(Left)) <= 0) continue;
    for (pollfd& Fd : Fds) {
      if (Fd.fd < 0 || Fd.revents == 0) continue;
      uint8_t Buffer[65536];
      const ssize_t N = read(Fd.fd, Buffer, sizeof Buffer);
      // A hang-up also sets revents, and the read then returns 0, which closes the stream.
      if (N <= 0) {
        close(Fd.fd);
        Fd.fd = -1;
      } else if (&Fd == &Fds[0]) {
        Result.Output.insert(Result.Output.end(), Buffer, Buffer + N);
      } else {
        Result.Errors.append(reinterpret_cast<const char*>(Buffer), static_cast<size_t>(N));
      }
    }
  }
  for (const pollfd& Fd : Fds)
    if (Fd.fd >= 0) close(Fd.fd);
  if (TimedOut) kill(Pid, SIGKILL);
  int Status = 0;
  // With Idle, WNOHANG returns 0 while the program lives, and the body runs. Without it waitpid
  // blocks and does not return 0, so the empty Idle is never called.
  while (waitpid(Pid, &Status, Idle ? WNOHANG : 0) == 0) {
    Idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A timeout reports -1 rather than the 137 that SIGKILL would give.
  Result.ExitStatus = TimedOut ? -1 : ExitStatusOf(Status);
  return Result;
}

TRunResult RunProgram(const std::vector<std::string>& Arguments, const std::vector<uint8_t>& Input, int TimeoutMs,
                      bool CaptureOutput, const std::function<void()>& Idle) {
  // The values fill TRunOptions in the order of its fields, so a reordering there must be followed
  // here; the false leaves standard error in the test's log.
  return RunProgram(Arguments, TRunOptions{Input, TimeoutMs, CaptureOutput, false, Idle});
}

std::optional<std::string> RunCommand(const std::vector<std::string>& Arguments, const std::function<void()>& Idle,
                                      int TimeoutMs) {
  const TRunResult Result = RunProgram(Arguments, {}, TimeoutMs, true, Idle);
  // A failing status, a timeout (-1) and a program that could not be executed (127) all come back
  // as nullopt.
  if (Result.ExitStatus != 0) return std::nullopt;
  return Result.Text();
}

TRunResult RunShell(const std::string& CommandLine, const TRunOptions& Options) {
  return RunProgram({"/bin/sh", "-c", CommandLine}, Options);
}

TRunResult RunShell(const std::string& CommandLine, int TimeoutMs) {
  TRunOptions Options;
  Options.TimeoutMs = TimeoutMs;
  return RunShell(CommandLine, Options);
}

// Inside single quotes only the quote itself is special, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. An empty word becomes '', which still
// counts as an argument.
std::string ShellQuote(const std::string& Word) {
  std::string Quoted = "'";
  for (const char C : Word) Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Quoted + "'";
}

}  // namespace support
