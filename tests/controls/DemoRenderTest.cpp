#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/controls/Application.h"
#include "platform/controls/FormLayout.h"
#include "platform/controls/TabbedNotebook.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/headless/HeadlessBackend.h"

// Renders resources/demo.layout: on the headless backend its surface is
// written as a PPM next to the tests; under a private Xvfb the X server's
// own pixels of the window are saved as a PNG (to $PLUMAVEX_DEMO_PNG when
// set, which is how docs/demo-controls.png is made) and compared with the
// surface we painted.
namespace {

std::string ReadFile(const std::string& Name) {
  std::ifstream file(Name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string DemoLayout() { return ReadFile(std::string(PLUMAVEX_SOURCE_DIR) + "/resources/demo.layout"); }

class TDemoForm : public TForm {
 public:
  explicit TDemoForm(TComponent* AOwner) : TForm(AOwner) {
    RegisterHandler("Edit1Change", [](TObject*) {});
    RegisterHandler("ButtonClick", [](TObject*) {});
    LoadFormLayout(*this, DemoLayout());
  }
};

void WritePPM(HBITMAP Surface, const std::string& Name) {
  TBitmapView view;
  ASSERT_TRUE(GetBitmapView(Surface, view));
  std::ofstream out(Name, std::ios::binary);
  out << "P6\n" << view.Width << " " << view.Height << "\n255\n";
  for (int y = 0; y < view.Height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(view.Row(y));
    for (int x = 0; x < view.Width; ++x) {
      const char rgb[3] = {static_cast<char>(row[x] >> 16), static_cast<char>(row[x] >> 8),
                           static_cast<char>(row[x])};
      out.write(rgb, 3);
    }
  }
}

// The demo form, shown with the focus on the edit, painted.
TDemoForm* ShowDemo() {
  TDemoForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  form->FindComponent("Edit1");
  if (auto* edit = dynamic_cast<TWinControl*>(form->FindComponent("Edit1"))) edit->SetFocus();
  Application->ProcessMessages();
  return form;
}

TEST(DemoRender, HeadlessSurface) {
  platform::headless::InstallHeadlessBackend(800, 600);
  ResetApplication();
  TDemoForm* form = ShowDemo();
  WritePPM(GetWindowSurface(form->Handle()), std::string(PLUMAVEX_BINARY_DIR) + "/demo-controls-headless.ppm");
  ResetApplication();
}

// A private X server for the test's lifetime.
class TXvfb {
 public:
  TXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    FPid = fork();
    if (FPid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    std::string number;
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) FDisplay = ":" + number;
  }
  ~TXvfb() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
  }
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;
  const std::string& Display() const { return FDisplay; }

 private:
  pid_t FPid = -1;
  std::string FDisplay;
};

bool HaveProgram(const char* Name) {
  return std::system((std::string("command -v ") + Name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(DemoRender, ThroughTheX11Backend) {
  if (!HaveProgram("Xvfb") || !HaveProgram("import")) GTEST_SKIP() << "Xvfb or ImageMagick missing";
  TXvfb server;
  ASSERT_FALSE(server.Display().empty());
  // Everything of ours lets go of the server before the server goes.
  struct TSession {
    std::string SavedDisplay;
    explicit TSession(const std::string& Display) {
      const char* old = std::getenv("DISPLAY");
      SavedDisplay = old != nullptr ? old : "";
      setenv("DISPLAY", Display.c_str(), 1);
      ShutdownWindowSystem();
      InitWindowSystem();
    }
    ~TSession() {
      ResetApplication();
      ShutdownWindowSystem();
      if (SavedDisplay.empty()) {
        unsetenv("DISPLAY");
      } else {
        setenv("DISPLAY", SavedDisplay.c_str(), 1);
      }
    }
  } session(server.Display());
  ASSERT_EQ(CurrentWindowSystemDriver().Name(), "x11");
  ResetApplication();
  TDemoForm* form = ShowDemo();
  RECT bounds{};
  GetWindowRect(form->Handle(), &bounds);
  const std::string png = std::getenv("PLUMAVEX_DEMO_PNG") != nullptr ? std::getenv("PLUMAVEX_DEMO_PNG")
                                                                      : std::string(PLUMAVEX_BINARY_DIR) + "/demo-controls.png";
  const std::string ppm = std::string(PLUMAVEX_BINARY_DIR) + "/demo-controls-x11.ppm";
  const std::string geometry = std::to_string(form->Width()) + "x" + std::to_string(form->Height()) + "+" +
                               std::to_string(bounds.left) + "+" + std::to_string(bounds.top);
  const std::string grab = "import -display " + server.Display() + " -window root -crop " + geometry + " ";
  TBitmapView view;
  ASSERT_TRUE(GetBitmapView(GetWindowSurface(form->Handle()), view));
  const std::string header = "P6\n" + std::to_string(view.Width) + " " + std::to_string(view.Height) + "\n255\n";

  // The server's pixels become the surface we painted once the window is
  // mapped and its first paint presented; a loaded machine takes a while.
  int differing = -1;
  for (int attempt = 0; attempt < 100 && differing != 0; ++attempt) {
    usleep(50000);
    Application->ProcessMessages();
    ASSERT_EQ(std::system((grab + "+repage -depth 8 '" + ppm + "'").c_str()), 0);
    const std::string shot = ReadFile(ppm);
    ASSERT_EQ(shot.compare(0, header.size(), header), 0) << shot.substr(0, 20);
    differing = 0;
    for (int y = 0; y < view.Height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(view.Row(y));
      for (int x = 0; x < view.Width; ++x) {
        const size_t at = header.size() + (static_cast<size_t>(y) * view.Width + x) * 3;
        const uint32_t pixel = uint32_t{static_cast<uint8_t>(shot[at])} << 16 |
                               uint32_t{static_cast<uint8_t>(shot[at + 1])} << 8 | static_cast<uint8_t>(shot[at + 2]);
        if (pixel != (row[x] & 0xFFFFFF)) ++differing;
      }
    }
  }
  ASSERT_EQ(std::system((grab + "+repage '" + png + "'").c_str()), 0);
  EXPECT_EQ(differing, 0);
}

}  // namespace
