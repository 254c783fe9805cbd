#include "platform/user/x11/X11Factory.h"

namespace platform::x11 {

std::unique_ptr<TWindowSystemDriver> CreateX11Backend() { return nullptr; }

}  // namespace platform::x11
