/*
 * Starts programs with fork and exec and collects their exit status in three ways: run to the end
 * with input and output through pipes, left running and polled, or an Xvfb whose display is put
 * into DISPLAY. In each, the child goes straight to ExecOrDie, so no second copy of the test runs
 * on after fork. Where pipes are used, both sides close the ends they do not need, because a
 * reader sees the end of the data only once every copy of the write end is closed.
 */
#include "tests/gif/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace test {

namespace {

using TClock = std::chrono::steady_clock;

// Does not come back: when execvp fails, for example because the program is not installed, the
// child ends with 127, so callers see 127 and not -1. _exit leaves out the exit handlers and stdio
// buffers copied from the parent.
[[noreturn]] void ExecOrDie(const std::vector<std::string>& Argv) {
  std::vector<char*> args;
  for (const std::string& a : Argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

int ExitStatusOf(int WaitStatus) { return WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : -1; }

}  // namespace

TRunResult RunProgram(const std::vector<std::string>& Argv, const std::vector<uint8_t>& Input, int TimeoutMs,
                      bool CaptureOutput) {
  TRunResult result;
  int in[2], out[2];
  if (pipe(in) != 0) return result;
  if (pipe(out) != 0) {
    close(in[0]), close(in[1]);
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(CaptureOutput ? out[1] : open("/dev/null", O_WRONLY), 1);
    // The child must drop its own copy of in[1], or its standard input would never end.
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    ExecOrDie(Argv);
  }
  close(in[0]);
  close(out[1]);
  if (pid < 0) {
    close(in[1]), close(out[0]);
    return result;
  }
  // Small inputs fit the pipe; the peers read all of theirs before writing.
  size_t written = 0;
  // Without this, a program that closes its input early would end the test by SIGPIPE; now write
  // fails and the loop stops.
  signal(SIGPIPE, SIG_IGN);
  while (written < Input.size()) {
    const ssize_t n = write(in[1], Input.data() + written, Input.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  close(in[1]);
  const auto deadline = TClock::now() + std::chrono::milliseconds(TimeoutMs);
  pollfd fd{out[0], POLLIN, 0};
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    uint8_t buffer[65536];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.Output.insert(result.Output.end(), buffer, buffer + n);
  }
  close(out[0]);
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  result.Status = timedOut ? -1 : ExitStatusOf(status);
  return result;
}

TChildProcess::TChildProcess(const std::vector<std::string>& Argv) {
  FPid = fork();
  if (FPid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    ExecOrDie(Argv);
  }
}

TChildProcess::~TChildProcess() {
  // A stored status means the child is already reaped, and its id may by now belong to another
  // process.
  if (FPid > 0 && !FStatus) {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
}

// waitpid hands out a child's status once, so FStatus keeps it for later calls. The status is
// polled every 20 ms; a TimeoutMs of 0 asks once without sleeping, which Running relies on.
std::optional<int> TChildProcess::Wait(int TimeoutMs) {
  const auto deadline = TClock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!FStatus && FPid > 0) {
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      FStatus = ExitStatusOf(status);
      break;
    }
    if (TClock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return FStatus;
}

bool TChildProcess::Running() { return FPid > 0 && !Wait(0); }

TVirtualDisplay::TVirtualDisplay() {
  int fds[2];
  if (pipe(fds) != 0) return;
  FPid = fork();
  if (FPid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    ExecOrDie({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "640x480x24"});
  }
  // With the parent's copy closed, read returns 0 if Xvfb dies early, and the loop below ends at
  // once.
  close(fds[1]);
  if (FPid < 0) {
    close(fds[0]);
    return;
  }
  // Xvfb writes the display number it chose once it accepts clients.
  std::string number;
  pollfd fd{fds[0], POLLIN, 0};
  while (poll(&fd, 1, 15000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return;
  FName = ":" + number;
  if (const char* old = std::getenv("DISPLAY")) FOldDisplay = old;
  setenv("DISPLAY", FName.c_str(), 1);
}

TVirtualDisplay::~TVirtualDisplay() {
  if (FOldDisplay)
    setenv("DISPLAY", FOldDisplay->c_str(), 1);
  else
    unsetenv("DISPLAY");
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
}

}  // namespace test
