// Names that lead to things that are not files: a FIFO, a device, a
// directory, in place of the GIF or of the settings file. Each once locked
// the user out (an open that waited for a writer for good, a read that never
// ended). Now each is reported in a box, and once the boxes are closed the
// saver ends at a key and the dialog works.
#include <sys/stat.h>

#include <thread>

#include "tests/shell/ProgramSession.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace shelltest;

namespace {

class HostileFilesEndToEnd : public ProgramSession {};

struct THostileCase {
  const char* What;
  // Puts the hostile thing in place inside Scratch.
  void (*Make)(HostileFilesEndToEnd& Test, const fs::path& Scratch);
  int SaverBoxes;   // boxes before and while the saver screen shows
  int DialogBoxes;  // boxes before the dialog works
};

void MakeFifo(const fs::path& Path) { ASSERT_EQ(::mkfifo(Path.c_str(), 0600), 0) << Path; }

const THostileCase Cases[] = {
    // The dialog, created hidden, fails to open it; the saver screen fails again.
    {"fifo as the gif",
     [](HostileFilesEndToEnd& T, const fs::path& S) {
       MakeFifo(S / "pipe.gif");
       T.StoreName((S / "pipe.gif").string());
     },
     2, 1},
    {"directory as the gif",
     [](HostileFilesEndToEnd& T, const fs::path& S) {
       fs::create_directory(S / "folder.gif");
       T.StoreName((S / "folder.gif").string());
     },
     2, 1},
    {"fifo as the settings file", [](HostileFilesEndToEnd&, const fs::path& S) { MakeFifo(S / "config/plumavex.INI"); },
     1, 1},
    {"/dev/zero as the settings file",
     [](HostileFilesEndToEnd&, const fs::path& S) { fs::create_symlink("/dev/zero", S / "config/plumavex.INI"); }, 1,
     1},
    // Once read whole before any window: 5.6 s and 2 GB of memory.
    {"2 GB sparse settings file",
     [](HostileFilesEndToEnd& T, const fs::path& S) {
       T.StoreName("/no/such.gif");
       fs::resize_file(S / "config/plumavex.INI", std::uintmax_t{2} << 30);
     },
     1, 1},
    {"directory as the settings file",
     [](HostileFilesEndToEnd&, const fs::path& S) { fs::create_directory(S / "config/plumavex.INI"); }, 1, 1},
};

TEST_F(HostileFilesEndToEnd, TheSaverReportsThemAndEndsAtAKey) {
  for (const THostileCase& c : Cases) {
    SCOPED_TRACE(c.What);
    fs::remove_all(Scratch / "config");
    fs::create_directories(Scratch / "config");
    c.Make(*this, Scratch);
    auto saver = Start({"/S"});
    for (int box = 0; box < c.SaverBoxes; ++box) ASSERT_TRUE(CloseErrorBox()) << "box " << box;
    EXPECT_FALSE(support::WaitForWindow(*Server, "^ScrnFrm$", 5s).empty()) << "no saver screen";
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(support::VisibleWindows(*Server, "^Error$").empty()) << "one box too many";
    ASSERT_TRUE(saver->Running());
    Server->Run("xdotool key space");
    EXPECT_TRUE(EndsWithin(*saver, 1s)) << "the saver did not end within 1 s of the key";
  }
}

TEST_F(HostileFilesEndToEnd, TheDialogReportsThemAndWorks) {
  for (const THostileCase& c : Cases) {
    SCOPED_TRACE(c.What);
    fs::remove_all(Scratch / "config");
    fs::create_directories(Scratch / "config");
    c.Make(*this, Scratch);
    auto dialog = Start({});
    // Enter closes a box as well as a click does.
    for (int box = 0; box < c.DialogBoxes; ++box) {
      ASSERT_FALSE(support::WaitForWindow(*Server, "^Error$", 5s).empty()) << "box " << box;
      Server->Run("xdotool key Return");
      ASSERT_TRUE(WaitForNoWindow("^Error$", 3s)) << "box " << box;
    }
    const std::string window = WaitForDialog();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(support::VisibleWindows(*Server, "^Error$").empty()) << "one box too many";
    // The field takes a new name, and Exit ends the program.
    ClickIn(window, NameField);
    Server->Run("xdotool key ctrl+a type --delay 5 'x'");
    ClickIn(window, ExitButton);
    EXPECT_TRUE(EndsWithin(*dialog, 1s)) << "the dialog did not end within 1 s of Exit";
  }
}

}  // namespace
