#pragma once
// Writing the tool's animation as a GIF file, optimised or as it stands.
#include <string>

#include "tools/plumavex-gif/Animation.h"
#include "tools/plumavex-gif/ToolOptions.h"

// Applies Options and writes Animation to File ("-" for standard output);
// the exit status, failures reported.
int WriteAnimationFile(TAnimation& Animation, const TAnimationOptions& Options, const std::string& File);
