/*
 * Works out the bits of a colour table, from 1 to 8 (5 colours need 3), and grows the screen to
 * its frames' far edges, at most 65535.
 */
#include "tools/plumavex-gif/Animation.h"

#include <algorithm>

int TableBits(size_t Count) {
  int Bits = 1;
  while (Bits < 8 && (size_t{1} << Bits) < Count) ++Bits;
  return Bits;
}

void FitScreen(TAnimation& Animation) {
  for (const TAnimFrame& Frame : Animation.Frames) {
    Animation.Width = static_cast<uint16_t>(std::min(65535, std::max<int>(Animation.Width, Frame.Left + Frame.Width)));
    Animation.Height = static_cast<uint16_t>(std::min(65535, std::max<int>(Animation.Height, Frame.Top + Frame.Height)));
  }
}
