/*
 * Resolves system colours: -6 becomes index 6 - 1 = 5.
 */
#include "platform/classes/Graphics.h"

TColor ColorToRGB(TColor Color) {
  if (Color < 0) return static_cast<TColor>(GetSysColor(-Color - 1));
  return Color;
}
