#pragma once
// The clipboard commands' window system: the X11 backend, chosen here so the
// other commands run without a display.

// Connects to the X display; false when none can be opened.
bool ConnectToDisplay();
