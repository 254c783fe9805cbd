// Plumavex under the desktop's real screen-saver daemon (xscreensaver from
// Debian) on Xvfb: a home folder whose daemon settings list only Plumavex
// with a test GIF, the daemon started, activated and deactivated by
// xscreensaver-command, the screen read as the X server shows it.
//
// The daemon launches no display mode as root ("running as root: not
// launching hacks"), so as root the test runs it as an unprivileged user of
// its own; the X server takes that user's connection through -ac.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "tests/shell/FramedPicture.h"
#include "tests/shell/XPeer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/XServer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace shelltest;

namespace {

constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;
const fs::path TestGif = fs::path(PLUMAVEX_SOURCE_DIR) / "tests" / "shell" / "fixtures" / "framed-200x150.gif";
// Centred on the screen as the saver screen centres.
constexpr TBox Centred{ScreenWidth / 2 - 100, ScreenHeight / 2 - 75, 200, 150};
const char* const DaemonUser = "plumavex-saver";

struct TAccount {
  uid_t Uid;
  gid_t Gid;
};

// Who runs the daemon: ourselves, or as root an unprivileged user made once.
std::optional<TAccount> DaemonAccount(std::string& Problem) {
  if (::geteuid() != 0) return TAccount{::getuid(), ::getgid()};
  if (::getpwnam(DaemonUser) == nullptr) {
    const support::TRunResult made = support::RunProgram(
        {"useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", DaemonUser});
    // Another test may have made it meanwhile; getpwnam decides.
    if (::getpwnam(DaemonUser) == nullptr) {
      Problem = "useradd " + std::string(DaemonUser) + " failed with status " + std::to_string(made.ExitStatus);
      return std::nullopt;
    }
  }
  const passwd* entry = ::getpwnam(DaemonUser);
  return TAccount{entry->pw_uid, entry->pw_gid};
}

// The ids of the processes whose program is Program.
std::vector<pid_t> ProcessesRunning(const fs::path& Program) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline");
    std::string first;
    std::getline(in, first, '\0');
    if (first == Program.string()) found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

// Ended: gone, or a zombie nobody has reaped yet (in a container the
// daemon's orphans go to a first process that may never reap).
bool Ended(pid_t Pid) {
  std::ifstream in("/proc/" + std::to_string(Pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return true;
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// Shared-memory segments that the process Pid made and that still exist.
int SegmentsMadeBy(pid_t Pid) {
  std::ifstream in("/proc/sysvipc/shm");
  std::string line;
  std::getline(in, line);  // the heading
  int count = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long key, id, perms, size, creator;
    if (fields >> key >> id >> perms >> size >> creator && creator == Pid) ++count;
  }
  return count;
}

class DaemonEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(support::Installed({"Xvfb", "xscreensaver", "xscreensaver-command"}));
    std::string problem;
    const std::optional<TAccount> account = DaemonAccount(problem);
    ASSERT_TRUE(account) << problem;
    Account = *account;

    Server = std::make_unique<support::TXvfbServer>(ScreenWidth, ScreenHeight, std::vector<std::string>{"-ac"});
    ASSERT_TRUE(Server->Running()) << "Xvfb did not start";
    Peer = std::make_unique<TXPeer>(Server->DisplayName());
    ASSERT_TRUE(Peer->Connected());

    std::string pattern = (fs::temp_directory_path() / "plumavex-daemon-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Home = pattern;
    Program = Home / "plumavex";
    fs::copy_file(PLUMAVEX_PROGRAM, Program);
    fs::copy_file(TestGif, Home / "test.gif");
    // Only Plumavex, nothing that would get in the way of reading the screen.
    std::ofstream(Home / ".xscreensaver") << "mode:\tone\n"
                                          << "selected:\t0\n"
                                          << "timeout:\t0:30:00\n"
                                          << "cycle:\t0:30:00\n"
                                          << "lock:\tFalse\n"
                                          << "fade:\tFalse\n"
                                          << "unfade:\tFalse\n"
                                          << "splash:\tFalse\n"
                                          << "programs:\t" << Program.string() << " --root --gif "
                                          << (Home / "test.gif").string() << " \\n\n";
    fs::permissions(Home, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    for (const auto& entry : fs::recursive_directory_iterator(Home))
      ASSERT_EQ(::chown(entry.path().c_str(), Account.Uid, Account.Gid), 0);
    ASSERT_EQ(::chown(Home.c_str(), Account.Uid, Account.Gid), 0);
    StartDaemon();
    ASSERT_GT(Daemon, 0);
  }

  void TearDown() override {
    if (Daemon > 0) {
      ::kill(-Daemon, SIGTERM);
      ::waitpid(Daemon, nullptr, 0);
    }
    for (pid_t left : ProcessesRunning(Program)) ::kill(left, SIGKILL);
    Peer.reset();
    Server.reset();
    std::error_code ignored;
    fs::remove_all(Home, ignored);
  }

  // The daemon as its user, in a process group of its own so that it and
  // whatever it starts end with the test.
  void StartDaemon() {
    const std::string home = "HOME=" + Home.string();
    const std::string display = "DISPLAY=" + Server->DisplayName();
    const std::string log = (Home / "daemon.log").string();
    Daemon = ::fork();
    if (Daemon != 0) return;
    ::setpgid(0, 0);
    FILE* out = std::freopen(log.c_str(), "w", stderr);
    if (out != nullptr) ::dup2(::fileno(stderr), STDOUT_FILENO);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(Account.Gid) != 0 || ::setuid(Account.Uid) != 0))
      ::_exit(126);
    if (::chdir(Home.c_str()) != 0) ::_exit(126);
    const char* argv[] = {"xscreensaver", "-no-splash", "-verbose", nullptr};
    const char* envp[] = {home.c_str(), display.c_str(), "PATH=/usr/bin:/bin", nullptr};
    ::execve("/usr/bin/xscreensaver", const_cast<char**>(argv), const_cast<char**>(envp));
    ::_exit(127);
  }

  support::TRunResult Command(const std::string& Verb) {
    return Server->Run("xscreensaver-command " + Verb + " 2>&1");
  }

  std::string DaemonLog() {
    std::ifstream in(Home / "daemon.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Waits until the centred picture shows with its field in Colour.
  bool WaitForField(uint32_t Colour, std::string& Problem) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      const support::TScreenShot shot = Peer->Capture(0, 0, ScreenWidth, ScreenHeight);
      Problem = FramedPictureProblem(shot, Centred, 10);
      if (Problem.empty() && FieldColour(shot, Centred) == Colour) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  TAccount Account{};
  std::unique_ptr<support::TXvfbServer> Server;
  std::unique_ptr<TXPeer> Peer;
  fs::path Home;
  fs::path Program;
  pid_t Daemon = -1;
};

TEST_F(DaemonEndToEnd, ActivationPlaysTheGifAndDeactivationEndsTheMode) {
  // The daemon answers once it has settled on the display.
  support::TRunResult activated;
  const auto ready = std::chrono::steady_clock::now() + 15s;
  do {
    activated = Command("-activate");
    if (activated.ExitStatus == 0) break;
    std::this_thread::sleep_for(100ms);
  } while (std::chrono::steady_clock::now() < ready);
  ASSERT_EQ(activated.ExitStatus, 0) << activated.Text() << DaemonLog();

  std::string problem;
  EXPECT_TRUE(WaitForField(Red, problem)) << "first frame: " << problem << "\n" << DaemonLog();
  EXPECT_TRUE(WaitForField(Blue, problem)) << "second frame: " << problem << "\n" << DaemonLog();
  const std::vector<pid_t> modes = ProcessesRunning(Program);
  ASSERT_EQ(modes.size(), 1u) << DaemonLog();
  const pid_t mode = modes.front();

  const support::TRunResult deactivated = Command("-deactivate");
  ASSERT_EQ(deactivated.ExitStatus, 0) << deactivated.Text();
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!Ended(mode) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(Ended(mode)) << "the display mode still runs 2 s after deactivation\n" << DaemonLog();
  EXPECT_TRUE(ProcessesRunning(Program).empty() || Ended(ProcessesRunning(Program).front()));
  EXPECT_EQ(SegmentsMadeBy(mode), 0) << "shared memory left behind";
  EXPECT_EQ(DaemonLog().find("plumavex:"), std::string::npos) << "the mode complained:\n" << DaemonLog();
}

}  // namespace
