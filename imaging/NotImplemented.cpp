/*
 * Holds one replaceable hook for the message and ends the reported operation by aborting once that
 * hook returns.
 */
#include "imaging/NotImplemented.h"

#include <cstdio>

#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"

namespace {

void PrintToStderr(const std::string& Message) { std::fprintf(stderr, "%s\n", Message.c_str()); }

TNotImplementedHandler NotImplementedHandler = PrintToStderr;

}  // namespace

TNotImplementedHandler SetNotImplementedHandler(TNotImplementedHandler Handler) {
  const TNotImplementedHandler previous = NotImplementedHandler;
  // Null becomes the default here, so the pointer can be called unchecked.
  NotImplementedHandler = Handler != nullptr ? Handler : PrintToStderr;
  return previous;
}

void ReportNotImplemented() {
  NotImplementedHandler(PlatformText::SNotImplemented);
  Abort();
}
