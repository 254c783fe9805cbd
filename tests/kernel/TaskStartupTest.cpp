/*
 * Checks what a process settles as it starts: its parameters, taken over from main's arguments,
 * and whether another instance already holds the lock file. The lock cases contend for one file in
 * a scratch directory, first within this process, then against shell children running flock(1) and
 * forked children. Cases that ask HasPreviousInstance steer it to that file through the
 * environment, which a forked child inherits.
 */
#include "platform/kernel/TaskStartup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/kernel/InstanceLock.h"
#include "tests/support/EnvironmentOverride.h"
#include "tests/support/ScratchDirectory.h"

namespace {

TEST(TaskStartup, ParametersComeFromMainsArguments) {
  char program[] = "/usr/bin/plumavex";
  char first[] = "/s";
  char second[] = "ignored";
  char* argv[] = {program, first, second, nullptr};
  InitTask(3, argv);
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(0), "/usr/bin/plumavex");
  EXPECT_EQ(ParamStr(1), "/s");
  EXPECT_EQ(ParamStr(2), "ignored");
  EXPECT_EQ(ParamStr(3), "");
  EXPECT_EQ(ParamStr(-1), "");

  // The array still holds "/s" at index 1, so the empty answer shows that the count bounds the
  // lookup, not the closing null pointer.
  InitTask(1, argv);
  EXPECT_EQ(ParamCount(), 0);
  EXPECT_EQ(ParamStr(1), "");
  InitTask(0, nullptr);
  EXPECT_EQ(ParamCount(), 0);
  EXPECT_EQ(ParamStr(0), "");
}

TEST(TaskStartup, LockLivesInTheRuntimeDirectoryPerUser) {
  // A value inherited from the caller's environment would replace the computed path, as the last
  // case shows, so it is taken out first.
  test::TEnvironmentOverride noOverride("PLUMAVEX_INSTANCE_LOCK", nullptr);
  const std::string perUser = "/plumavex-" + std::to_string(::getuid()) + ".lock";
  {
    test::TEnvironmentOverride runtime("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(InstanceLockPath(), "/run/user/4242" + perUser);
  }
  test::TEnvironmentOverride runtime("XDG_RUNTIME_DIR", nullptr);
  EXPECT_EQ(InstanceLockPath(), "/tmp" + perUser);
  test::TEnvironmentOverride overridden("PLUMAVEX_INSTANCE_LOCK", "/x/test.lock");
  EXPECT_EQ(InstanceLockPath(), "/x/test.lock");
}

// Runs Command through the shell (a child process) and gives its exit status.
int RunChild(const std::string& Command) {
  const int status = std::system(Command.c_str());
  // A shell ended by a signal gives -1, which no real exit status (0 to 255) can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstanceLockTest : public ::testing::Test {
 protected:
  // Must stay declared before FLockPath, whose initializer uses it: members are initialized in
  // declaration order.
  test::TScratchDirectory FScratch;
  std::string FLockPath = FScratch / "plumavex.lock";
};

TEST_F(InstanceLockTest, SecondHolderSeesTheFirst) {
  TInstanceLock first(FLockPath);
  EXPECT_TRUE(first.Acquired());
  EXPECT_FALSE(first.HeldElsewhere());
  {
    // Conflicts even within one process, because a flock lock belongs to the open file, not to the
    // process.
    TInstanceLock second(FLockPath);
    EXPECT_FALSE(second.Acquired());
    EXPECT_TRUE(second.HeldElsewhere());
  }
}

TEST_F(InstanceLockTest, ReleasedWhenTheHolderGoes) {
  { TInstanceLock first(FLockPath); }
  TInstanceLock again(FLockPath);
  EXPECT_TRUE(again.Acquired());
}

TEST_F(InstanceLockTest, ChildProcessSeesTheLockHeld) {
  TInstanceLock lock(FLockPath);
  ASSERT_TRUE(lock.Acquired());
  // flock(1) from util-linux exits 1 when it cannot take the lock at once.
  EXPECT_EQ(RunChild("flock -n -E 17 '" + FLockPath + "' true"), 17);
}

TEST_F(InstanceLockTest, ChildProcessesDoNotInheritTheLock) {
  TInstanceLock lock(FLockPath);
  ASSERT_TRUE(lock.Acquired());
  // A child that kept the descriptor would keep the lock after we end; it
  // would show in the child's own descriptor table.
  const std::string listing = FScratch / "fds";
  RunChild("ls -l /proc/self/fd/ > '" + listing + "' 2>&1");
  const std::string fds = test::ReadFile(listing);
  // Proves that ls really produced a listing; an empty file would pass the next check without
  // showing anything.
  EXPECT_NE(fds.find("total"), std::string::npos) << fds;
  EXPECT_EQ(fds.find(FLockPath), std::string::npos) << fds;
}

TEST_F(InstanceLockTest, LockHeldByAnotherProcessIsSeen) {
  // A child takes the lock and holds it until we close its input pipe.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    TInstanceLock held(FLockPath);
    const char answer = held.Acquired() ? 'y' : 'n';
    // Sent after the lock attempt, so the parent's read doubles as the signal that the child has
    // finished trying.
    if (::write(ready[1], &answer, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char answer = 0;
  // With the parent's write end closed, a child that dies early makes this return 0 instead of
  // blocking forever.
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(answer, 'y');
  {
    TInstanceLock mine(FLockPath);
    EXPECT_TRUE(mine.HeldElsewhere());
  }
  ::kill(child, SIGKILL);
  // Waiting for the killed child ensures its descriptors are closed, and the lock with them,
  // before the next attempt.
  int status = 0;
  ::waitpid(child, &status, 0);
  TInstanceLock afterwards(FLockPath);
  EXPECT_TRUE(afterwards.Acquired());
}

TEST_F(InstanceLockTest, SymbolicLinkIsNotTrusted) {
  const std::string victim = FScratch / "victim";
  test::WriteFile(victim, "data");
  std::filesystem::create_symlink(victim, FLockPath);
  TInstanceLock lock(FLockPath);
  EXPECT_FALSE(lock.Acquired());
  // A refused link is a third outcome: not acquired, yet no sign of another instance.
  EXPECT_FALSE(lock.HeldElsewhere());
  EXPECT_EQ(test::ReadFile(victim), "data");
}

TEST_F(InstanceLockTest, UnusableLockPlaceMeansNoPreviousInstance) {
  TInstanceLock lock(FScratch / "missing-dir/plumavex.lock");
  EXPECT_FALSE(lock.Acquired());
  EXPECT_FALSE(lock.HeldElsewhere());
}

// HasPreviousInstance keeps its first answer for the process, so each case
// asks it in a fresh child and reports through the exit status.
int ExitStatusOf(const std::function<int()>& Body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  // _exit keeps the child from running the test's destructors, which would clean up state the
  // parent still uses. Expectations failing in the child would not reach the parent, so Body
  // reports by number.
  if (child == 0) ::_exit(Body());
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(InstanceLockTest, FirstInstanceTakesTheLockForItsWholeLife) {
  test::TEnvironmentOverride lockPath("PLUMAVEX_INSTANCE_LOCK", FLockPath);
  const std::string probe = "flock -n -E 17 '" + FLockPath + "' true";
  EXPECT_EQ(ExitStatusOf([&] {
              if (HasPreviousInstance()) return 1;
              if (RunChild(probe) != 17) return 2;
              // Status 3 means the process mistook its own lock for another's.
              return HasPreviousInstance() ? 3 : 0;
            }),
            0);
}

TEST_F(InstanceLockTest, SecondInstanceFindsThePreviousOne) {
  test::TEnvironmentOverride lockPath("PLUMAVEX_INSTANCE_LOCK", FLockPath);
  TInstanceLock running(FLockPath);
  ASSERT_TRUE(running.Acquired());
  EXPECT_EQ(ExitStatusOf([] { return HasPreviousInstance() ? 0 : 1; }), 0);
}

}  // namespace
