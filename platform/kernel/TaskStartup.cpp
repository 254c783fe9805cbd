/*
 * Keeps the program's arguments in one process-wide list and tells whether another instance holds
 * the lock. InitTask fills the list, so until it runs ParamCount gives 0 and ParamStr empty
 * strings. The lock path is worked out at the first HasPreviousInstance call, so later changes to
 * the environment do not move the lock.
 */
#include "platform/kernel/TaskStartup.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/kernel/InstanceLock.h"

namespace {

std::vector<std::string>& Parameters() {
  static std::vector<std::string> parameters;
  return parameters;
}

}  // namespace

void InitTask(int argc, char** argv) {
  std::vector<std::string>& parameters = Parameters();
  parameters.clear();
  for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) parameters.emplace_back(argv[i]);
}

int ParamCount() {
  const int count = static_cast<int>(Parameters().size());
  // An empty list gives 0 rather than -1; three stored strings give 2.
  return count > 0 ? count - 1 : 0;
}

std::string ParamStr(int Index) {
  const std::vector<std::string>& parameters = Parameters();
  if (Index < 0 || static_cast<size_t>(Index) >= parameters.size()) return {};
  return parameters[static_cast<size_t>(Index)];
}

std::string InstanceLockPath() {
  if (const char* overridden = std::getenv("PLUMAVEX_INSTANCE_LOCK"); overridden != nullptr && overridden[0] != '\0')
    return overridden;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative XDG_RUNTIME_DIR also falls back to /tmp.
  const std::string directory = runtime != nullptr && runtime[0] == '/' ? runtime : "/tmp";
  return directory + "/plumavex-" + std::to_string(::getuid()) + ".lock";
}

bool HasPreviousInstance() {
  // Never destroyed: the lock must outlive every form and static object.
  static const TInstanceLock* const lock = new TInstanceLock(InstanceLockPath());
  return lock->HeldElsewhere();
}
