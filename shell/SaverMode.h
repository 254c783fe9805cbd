#pragma once
// The choice between the saver and the configuration dialog.
#include <string>

// True when the first command-line parameter, upper-cased (ASCII a to z
// only), is "/S" as a whole.
bool IsSaverParameter(const std::string& FirstParameter);
