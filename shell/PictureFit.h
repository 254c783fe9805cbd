#pragma once
// Where the display mode puts its picture in a window of any size.
#include "platform/classes/Graphics.h"

struct TPictureFit {
  TRect Bounds;        // in the window's client coordinates
  bool Scaled = false; // smaller than the picture
};

// Centred as the saver screen centres on the screen (division truncating
// toward zero); a picture wider or taller than the window is first scaled
// down to fit it, keeping its aspect, at least 1 x 1.
TPictureFit FitPicture(int PictureWidth, int PictureHeight, int WindowWidth, int WindowHeight);
