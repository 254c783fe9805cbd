#pragma once
// What lies beneath a control without a window: its parent's own surface and
// the windowless controls stacked below it.
#include "platform/classes/Canvas.h"

class TControl;

// Paints into Canvas the part of the control's parent that the control
// covers, as if the control were not there; the canvas origin stands for the
// control's top-left corner. A control without a parent gets nothing.
void PaintParentBackground(TControl& Control, TCanvas& Canvas);
