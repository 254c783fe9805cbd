// What a save does with what it finds at the path: a regular file is
// replaced whole, a symbolic link is followed, a terminal or FIFO is written
// to directly, anything else is refused; and a save killed half-way leaves
// no file of its own behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"
#include "platform/kernel/ProfileFile.h"
#include "tests/support/ScratchDirectory.h"

namespace fs = std::filesystem;

namespace {

void SaveText(const std::string& Path, const std::string& Text) {
  SaveFileAtomically(Path, [&](TStream& Out) { Out.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size())); });
}

// Names in Dir other than those given.
std::vector<std::string> Others(const test::TScratchDirectory& Dir, std::set<std::string> Expected) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(Dir.Path()))
    if (!Expected.count(entry.path().filename().string())) found.push_back(entry.path().filename().string());
  return found;
}

}  // namespace

TEST(SaveTarget, ARegularFileIsReplacedAndKeepsItsPermissions) {
  test::TScratchDirectory dir;
  test::WriteFile(dir / "a.gif", "old content, longer than the new");
  ::chmod((dir / "a.gif").c_str(), 0640);
  SaveText(dir / "a.gif", "new");
  EXPECT_EQ(test::ReadFile(dir / "a.gif"), "new");
  struct stat info;
  ASSERT_EQ(::stat((dir / "a.gif").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_TRUE(Others(dir, {"a.gif"}).empty());
}

TEST(SaveTarget, ASymbolicLinkIsFollowedAndStaysALink) {
  test::TScratchDirectory dir;
  fs::create_directory(dir / "real");
  test::WriteFile(dir / "real/target.gif", "old");
  fs::create_symlink("real/target.gif", dir / "link.gif");
  fs::create_symlink("real/missing.gif", dir / "dangling.gif");
  SaveText(dir / "link.gif", "through the link");
  SaveText(dir / "dangling.gif", "made where the link points");
  EXPECT_TRUE(fs::is_symlink(dir / "link.gif"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.gif"));
  EXPECT_EQ(test::ReadFile(dir / "real/target.gif"), "through the link");
  EXPECT_EQ(test::ReadFile(dir / "real/missing.gif"), "made where the link points");
}

TEST(SaveTarget, AFifoIsWrittenToAndStaysAFifo) {
  test::TScratchDirectory dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = test::ReadFile(fifo); });
  SaveText(fifo, "through the pipe");
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(Others(dir, {"pipe"}).empty());
}

TEST(SaveTarget, ACharacterDeviceIsWrittenToAndStaysADevice) {
  SaveText("/dev/null", "nothing");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(SaveTarget, ADirectoryIsRefusedWithTheReason) {
  test::TScratchDirectory dir;
  fs::create_directory(dir / "folder.gif");
  try {
    SaveText(dir / "folder.gif", "x");
    FAIL() << "saved over a directory";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + (dir / "folder.gif") +
                               ": not a regular file, a character device or a FIFO");
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder.gif"));
}

TEST(SaveTarget, ASaveKilledHalfWayLeavesTheOldFileAndNoOtherFile) {
  test::TScratchDirectory dir;
  test::WriteFile(dir / "a.gif", "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SaveFileAtomically(dir / "a.gif", [](TStream& Out) {
      const std::string half(1 << 20, 'x');
      Out.WriteBuffer(half.data(), static_cast<int64_t>(half.size()));
      ::kill(::getpid(), SIGKILL);
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(test::ReadFile(dir / "a.gif"), "old");
  // With unnamed files (ext4, tmpfs, btrfs, xfs) nothing is left at all;
  // elsewhere only a file named for the killed process, which the next save removes.
  for (const std::string& left : Others(dir, {"a.gif"}))
    EXPECT_EQ(left.rfind(".plumavex-" + std::to_string(child) + "-", 0), 0u) << left;
  SaveText(dir / "b.gif", "next");
  EXPECT_EQ(Others(dir, {"a.gif", "b.gif"}), std::vector<std::string>{});
}

// Where a file system has no unnamed files, the file is named for its
// process; a name left by a process that is gone goes with the next save,
// for pictures and for the settings alike.
TEST(SaveTarget, AFileLeftByAGoneSaveIsRemovedByTheNext) {
  test::TScratchDirectory dir;
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string stale = ".plumavex-" + std::to_string(gone) + "-0-1";
  const std::string living = ".plumavex-" + std::to_string(::getppid()) + "-0-1";
  for (const std::string& name : {stale, living, std::string(".plumavex-other")}) test::WriteFile(dir / name, "x");
  SaveText(dir / "a.gif", "new");
  EXPECT_FALSE(fs::exists(dir / stale));
  EXPECT_TRUE(fs::exists(dir / living));
  EXPECT_TRUE(fs::exists(dir / ".plumavex-other"));

  test::WriteFile(dir / stale, "x");
  ASSERT_TRUE(WritePrivateProfileString("Config", "Gif", "a.gif", dir / "plumavex.INI"));
  EXPECT_FALSE(fs::exists(dir / stale));
  EXPECT_EQ(Others(dir, {"a.gif", "plumavex.INI", living, ".plumavex-other"}), std::vector<std::string>{});
}
