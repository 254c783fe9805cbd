#pragma once
// The one place where an exception that leaves a handler, a paint or a timer
// tick ends: the application's error box. Window procedures call it so no
// exception ever passes back through the window system.
#include <exception>
#include <functional>

void ReportException(const std::exception& E) noexcept;
// Runs Action; an exception it raises is reported (also one that is not a
// std::exception), never passed on.
void RunReported(const std::function<void()>& Action) noexcept;
