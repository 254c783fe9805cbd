#pragma once
// The settings file's one value, for the parts of the program that read it
// without the dialog.
#include <string>

// The stored name of the GIF file to play; empty when none is stored.
std::string StoredGifName();
