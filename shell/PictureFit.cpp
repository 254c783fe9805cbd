/*
 * Shrinks an oversized picture by its tighter axis, then centres the result. A picture that
 * already fits keeps its own size.
 */
#include "shell/PictureFit.h"

#include <algorithm>
#include <cstdint>

TPictureFit FitPicture(int PictureWidth, int PictureHeight, int WindowWidth, int WindowHeight) {
  TPictureFit fit;
  int width = PictureWidth;
  int height = PictureHeight;
  // A zero or negative size skips the scaling, so neither division below meets a zero divisor.
  if (PictureWidth > 0 && PictureHeight > 0 && WindowWidth > 0 && WindowHeight > 0 &&
      (PictureWidth > WindowWidth || PictureHeight > WindowHeight)) {
    fit.Scaled = true;
    // Compare the aspects in 64 bits: 1920 x 1080 against a window of the
    // same order would overflow 32.
    const int64_t pictureByWindowHeight = int64_t{PictureWidth} * WindowHeight;
    const int64_t windowByPictureHeight = int64_t{WindowWidth} * PictureHeight;
    // 400 x 100 in 200 x 200: 80000 >= 20000, so the width becomes 200 and the height 100 * 200 /
    // 400 = 50.
    if (pictureByWindowHeight >= windowByPictureHeight) {
      width = WindowWidth;
      height = static_cast<int>(int64_t{PictureHeight} * WindowWidth / PictureWidth);
    } else {
      height = WindowHeight;
      width = static_cast<int>(int64_t{PictureWidth} * WindowHeight / PictureHeight);
    }
    // 1000 x 1 in 100 x 100 divides down to height 0; this keeps one row.
    width = std::max(width, 1);
    height = std::max(height, 1);
  }
  const int left = WindowWidth / 2 - width / 2;
  const int top = WindowHeight / 2 - height / 2;
  fit.Bounds = TRect{left, top, left + width, top + height};
  return fit;
}
