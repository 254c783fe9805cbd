// Program entry: the saver with "/S", the configuration dialog otherwise, on
// the X11 backend with FreeType text.
#include <cstdio>
#include <cstdlib>

#include "imaging/NotImplemented.h"
#include "platform/controls/Application.h"
#include "platform/controls/MessageDialog.h"
#include "platform/freetype/FreeTypeGlyphs.h"
#include "platform/kernel/TaskStartup.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/x11/X11Factory.h"
#include "shell/Startup.h"

namespace {

// The imaging unit's answer to a request it cannot serve: the information box.
void ShowNotImplemented(const std::string& Message) {
  MessageDlg(Message, mtInformation, MsgDlgButtons(mbOK));
}

}  // namespace

int main(int argc, char** argv) {
  InitTask(argc, argv);
  RegisterProgramClasses();

  if (HasPreviousInstance()) return 0;

  std::unique_ptr<TWindowSystemDriver> Display = platform::x11::CreateX11Backend();
  if (!Display) {
    std::fprintf(stderr, "plumavex: no X display can be opened (DISPLAY is \"%s\")\n",
                 std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "");
    return 1;
  }
  InstallWindowSystemDriver(std::move(Display));
  if (std::shared_ptr<TGlyphSource> Glyphs = platform::freetype::CreateFreeTypeGlyphSource()) SetGlyphSource(Glyphs);
  SetNotImplementedHandler(ShowNotImplemented);
  CreateProgramForms(ParamStr(1));
  Application->Run();
  Application->DestroyForms();
  ShutdownWindowSystem();
  return 0;
}
