#pragma once
// What the entry point does before the message loop, in a library so the
// tests run the same steps the program does.
#include <string>

// The classes the stored layouts name, registered before any form is read.
void RegisterProgramClasses();

// Both forms, the one the mode shows first created first, so it becomes the
// main form: the saver screen for "/S", the configuration dialog otherwise.
void CreateProgramForms(const std::string& FirstParameter);
