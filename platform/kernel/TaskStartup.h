#pragma once
// The start-up data of a task: its command-line parameters and whether
// another instance of the program already runs.
#include <string>

// Records main's arguments for ParamCount and ParamStr.
void InitTask(int argc, char** argv);

// The number of parameters after the program name.
int ParamCount();

// Parameter Index: 0 is the program name as started, 1 to ParamCount() the
// parameters; any other index gives the empty string.
std::string ParamStr(int Index);

// The instance lock: $PLUMAVEX_INSTANCE_LOCK when set (tests only, so that
// they never meet a real running saver), else plumavex-<uid>.lock in
// $XDG_RUNTIME_DIR, or in /tmp when that is unset.
std::string InstanceLockPath();

// True when another process of this program holds the instance lock. The
// first call tries to take the lock; when it succeeds the lock is held for
// the rest of the process's life. Later calls repeat the first answer.
bool HasPreviousInstance();
