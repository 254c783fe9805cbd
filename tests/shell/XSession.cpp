/*
 * Starts an Xvfb server and programs that use it, and looks at the result through command-line
 * clients. The server's constructor returns only once the display number has arrived or the start
 * has failed, so Running should be checked before Display is used. Programs are spawned with that
 * display in their environment, while the screenshot and window searches go through TXServer::Run,
 * which puts it in front of a shell command. Waiting is done by polling against a steady-clock
 * deadline.
 */
#include "tests/shell/XSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace shelltest {
namespace {

using namespace std::chrono_literals;

// The pointers lead into the strings of Words, which must stay alive and unchanged while the array
// is in use. The closing null is what marks the end for the spawn call.
std::vector<char*> ArgvOf(std::vector<std::string>& Words) {
  std::vector<char*> argv;
  for (std::string& w : Words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return argv;
}

// Returns the child's id, or -1 when it could not be started. The program is looked up on PATH.
pid_t Spawn(std::vector<std::string> Words, const std::map<std::string, std::string>& Environment,
            posix_spawn_file_actions_t* Actions) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Inherited entries that Environment redefines are left out, so that each such name occurs
    // once: with DISPLAY=:0 inherited and DISPLAY=:5 given, only the latter is passed on.
    if (Environment.count(name) == 0) env.push_back(entry);
  }
  for (const auto& [name, value] : Environment) env.push_back(name + "=" + value);
  std::vector<char*> argv = ArgvOf(Words);
  std::vector<char*> envp = ArgvOf(env);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], Actions, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

}  // namespace

TCommandResult RunCommand(const std::string& CommandLine) {
  TCommandResult result;
  FILE* pipe = ::popen(CommandLine.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, n);
  const int status = ::pclose(pipe);
  // A command ended by a signal has no exit status of its own and reports -1, the same as when
  // popen fails.
  result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TXServer::TXServer(int Width, int Height, const std::vector<std::string>& ExtraArguments)
    : FWidth(Width), FHeight(Height) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The read end may be descriptor 3 itself: close it before 3 is taken.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // -noreset: otherwise the server starts afresh, pointer and all, whenever
  // its last client leaves, which every xdotool command does.
  const std::string screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
  std::vector<std::string> words{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  words.insert(words.end(), ExtraArguments.begin(), ExtraArguments.end());
  FPid = Spawn(words, {}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // Xvfb writes its display number and a newline to descriptor 3 once it is ready, so this read
  // also waits for the start. The parent's write end has to be closed by now, or a server that
  // dies early would never bring the end of the pipe and the loop would hang.
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) {
    if (FPid > 0) ::kill(FPid, SIGTERM);
    FPid = -1;
    return;
  }
  // The number 7 becomes the display name ":7".
  FDisplay = ":" + number;
}

TXServer::~TXServer() {
  if (FPid <= 0) return;
  ::kill(FPid, SIGTERM);
  ::waitpid(FPid, nullptr, 0);
}

TCommandResult TXServer::Run(const std::string& CommandLine) const {
  // The assignment is a shell prefix, so it applies to the first simple command of CommandLine and
  // not to later ones after a pipe or semicolon.
  return RunCommand("DISPLAY=" + FDisplay + " " + CommandLine);
}

uint32_t TScreenShot::Pixel(int X, int Y) const {
  // Rows follow each other without padding, three bytes a pixel: in a shot 10 wide, pixel (2, 1)
  // starts at (1 * 10 + 2) * 3 = 36. X and Y are not checked against the size.
  const size_t at = (static_cast<size_t>(Y) * Width + X) * 3;
  return (uint32_t{Rgb[at]} << 16) | (uint32_t{Rgb[at + 1]} << 8) | Rgb[at + 2];
}

TScreenShot CaptureScreen(const TXServer& Server) {
  TScreenShot shot;
  const TCommandResult raw = Server.Run("import -window root -depth 8 rgb:- 2>/dev/null");
  shot.Width = Server.Width();
  shot.Height = Server.Height();
  shot.Rgb.assign(raw.Output.begin(), raw.Output.end());
  // The import command's exit status is not looked at; a failed or partial capture shows here by
  // its length. A 640x480 screen must give 921600 bytes.
  if (shot.Rgb.size() != static_cast<size_t>(shot.Width) * shot.Height * 3)
    throw std::runtime_error("screenshot has " + std::to_string(shot.Rgb.size()) + " bytes");
  return shot;
}

TProgram::TProgram(const TXServer& Server, const std::vector<std::string>& Arguments,
                   const std::map<std::string, std::string>& Environment) {
  std::map<std::string, std::string> env = Environment;
  // Set after the copy, so the server's display wins over a DISPLAY in Environment.
  env["DISPLAY"] = Server.Display();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  FPid = Spawn(Arguments, env, &actions);
  posix_spawn_file_actions_destroy(&actions);
}

TProgram::~TProgram() {
  // Running reaps a child that has already ended, so the signal goes only to a process id that
  // still belongs to this child.
  if (Running()) {
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
  }
}

std::optional<int> TProgram::WaitForExit(std::chrono::milliseconds Timeout) {
  const auto deadline = std::chrono::steady_clock::now() + Timeout;
  // Once FStatus is set the child has been reaped and its id may be reused, so later calls return
  // the stored value without another waitpid. A program that never started gives nothing at once.
  while (!FStatus && FPid > 0) {
    int status = 0;
    const pid_t done = ::waitpid(FPid, &status, WNOHANG);
    if (done == FPid) {
      // Death by a signal is reported as a shell does: SIGKILL, number 9, gives 137.
      FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    // Tested after the look at the child, so a Timeout of 0 still polls once; Running relies on
    // this.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(20ms);
  }
  return FStatus;
}

bool TProgram::Running() { return FPid > 0 && !WaitForExit(0ms); }

std::vector<std::string> VisibleWindows(const TXServer& Server, const std::string& Pattern) {
  // Pattern stands between single quotes in the shell command, so it must not contain one itself.
  const TCommandResult found = Server.Run("xdotool search --onlyvisible --name '" + Pattern + "' 2>/dev/null");
  std::vector<std::string> ids;
  std::istringstream lines(found.Output);
  for (std::string id; std::getline(lines, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

std::string WaitForWindow(const TXServer& Server, const std::string& Pattern, std::chrono::milliseconds Timeout) {
  const auto deadline = std::chrono::steady_clock::now() + Timeout;
  for (;;) {
    const std::vector<std::string> ids = VisibleWindows(Server, Pattern);
    if (!ids.empty()) return ids.front();
    // The deadline is tested after a search, so at least one search is made even with a Timeout of
    // 0.
    if (std::chrono::steady_clock::now() >= deadline) return {};
    std::this_thread::sleep_for(50ms);
  }
}

}  // namespace shelltest
