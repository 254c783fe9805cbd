/*
 * Folds case, then compares exactly: "/s" matches, "/s1" does not.
 */
#include "shell/SaverMode.h"
#include "platform/kernel/AsciiCase.h"

bool IsSaverParameter(const std::string& FirstParameter) {
  return AsciiUpperCase(FirstParameter) == "/S";
}
