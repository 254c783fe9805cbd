/*
 * Creates the X11 backend and, if that succeeds, hands its ownership over as the installed window
 * system driver.
 */
#include "tools/plumavex-gif/Display.h"

#include "platform/user/WindowSystem.h"
#include "platform/user/x11/X11Factory.h"

bool ConnectToDisplay() {
  std::unique_ptr<TWindowSystemDriver> Display = platform::x11::CreateX11Backend();
  if (!Display) return false;
  InstallWindowSystemDriver(std::move(Display));
  return true;
}
