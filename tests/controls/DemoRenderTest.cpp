#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/controls/Application.h"
#include "platform/controls/FormLayout.h"
#include "platform/controls/TabbedNotebook.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/x11/X11Factory.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/XServer.h"

// Renders resources/demo.layout under a private Xvfb: the X server's own
// pixels of the window are compared with the surface we painted and saved
// as a PNG (to $PLUMAVEX_DEMO_PNG when set, which is how
// docs/demo-controls.png is made).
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

TEST(DemoRender, ThroughTheX11Backend) {
  ASSERT_TRUE(support::Installed({"Xvfb", "import"}));
  support::TXvfbServer server(800, 600);
  ASSERT_TRUE(server.Running()) << "Xvfb could not be started";
  // Everything of ours lets go of the server before the server goes.
  struct TSession {
    support::TDisplayVariable Display;
    explicit TSession(const std::string& Name) : Display(Name) {
      ShutdownWindowSystem();
      if (auto Driver = platform::x11::CreateX11Backend()) InstallWindowSystemDriver(std::move(Driver));
    }
    ~TSession() {
      ResetApplication();
      ShutdownWindowSystem();
    }
  } session(server.DisplayName());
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
  const std::string grab = "import -display " + server.DisplayName() + " -window root -crop " + geometry + " ";
  TBitmapView view;
  ASSERT_TRUE(GetBitmapView(GetWindowSurface(form->Handle()), view));
  const std::string header = "P6\n" + std::to_string(view.Width) + " " + std::to_string(view.Height) + "\n255\n";

  // The server's pixels become the surface we painted once the window is
  // mapped and its first paint presented; a loaded machine takes a while.
  int differing = -1;
  for (int attempt = 0; attempt < 100 && differing != 0; ++attempt) {
    usleep(50000);
    Application->ProcessMessages();
    ASSERT_EQ(support::RunShell(grab + "+repage -depth 8 '" + ppm + "'").ExitStatus, 0);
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
  ASSERT_EQ(support::RunShell(grab + "+repage '" + png + "'").ExitStatus, 0);
  EXPECT_EQ(differing, 0);
}

}  // namespace
