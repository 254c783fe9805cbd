// Program entry: the saver with "/S", the screen-saver daemon's display mode
// with -root, -window-id or XSCREENSAVER_WINDOW, the configuration dialog
// otherwise; on the X11 backend with FreeType text.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "imaging/NotImplemented.h"
#include "platform/controls/Application.h"
#include "platform/controls/MessageDialog.h"
#include "platform/freetype/FreeTypeGlyphs.h"
#include "platform/kernel/TaskStartup.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/x11/X11Factory.h"
#include "shell/DisplayMode.h"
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
  SetWindowSystemFactory(platform::x11::CreateX11Backend);
  if (std::shared_ptr<TGlyphSource> Glyphs = platform::freetype::CreateFreeTypeGlyphSource()) SetGlyphSource(Glyphs);

  // The screen-saver daemon's display mode runs beside any other copy: it
  // draws into the window it is given and takes no instance lock.
  std::optional<TDisplayModeOptions> displayMode;
  try {
    displayMode = DisplayModeOptions(std::vector<std::string>(argv + 1, argv + argc), std::getenv("XSCREENSAVER_WINDOW"));
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (displayMode) return RunDisplayMode(*displayMode);

  // Before the instance lock: a start that can show nothing must not keep
  // every later start from showing something.
  if (!InitWindowSystem()) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "plumavex: cannot open display \"%s\"\n", display != nullptr ? display : "");
    return 1;
  }
  if (HasPreviousInstance()) return 0;

  SetNotImplementedHandler(ShowNotImplemented);
  CreateProgramForms(ParamStr(1));
  Application->Run();
  Application->DestroyForms();
  ShutdownWindowSystem();
  return 0;
}
