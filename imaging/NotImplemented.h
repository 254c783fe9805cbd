#pragma once
// How the imaging unit turns down a request it cannot serve. The user is told
// "Function not yet implemented" by a hook, then the operation ends with the
// silent abort (EAbort). The imaging unit sits below the controls layer, so it
// cannot show the message dialog itself: the application layer installs a hook
// that restores the default cursor and shows the information box with one OK
// button. Without a hook the text goes to stderr.
#include <string>

using TNotImplementedHandler = void (*)(const std::string& Message);

// Returns the previous hook; null restores the stderr default.
TNotImplementedHandler SetNotImplementedHandler(TNotImplementedHandler Handler);

[[noreturn]] void ReportNotImplemented();
