#pragma once
// The X11 backend's factory, free of X11 types so entry points can call it.
#include <memory>
#include <string>

#include "platform/user/WindowSystem.h"

namespace platform::x11 {

// Null when no display can be opened (DISPLAY unset or refused).
std::unique_ptr<TWindowSystemDriver> CreateX11Backend();

}  // namespace platform::x11
