/*
 * Plays an animation's frames onto one kept screen of 32-bit pixels, in which 0 marks a pixel with
 * nothing on it. Show must be called for frames 0, 1, 2 and so on, once each, because it first
 * disposes of the frame before and then draws over what remains. The screen it returns is the
 * working one, which the next call changes.
 */
#include "tools/plumavex-gif/Composer.h"

#include <algorithm>
#include <stdexcept>

TComposer::TComposer(const TAnimation& Animation)
    : FAnimation(Animation), FScreen(size_t{Animation.Width} * Animation.Height, 0) {}

void TComposer::Dispose(const TAnimFrame& Frame) {
  const int Right = std::min<int>(Frame.Left + Frame.Width, FAnimation.Width);
  const int Bottom = std::min<int>(Frame.Top + Frame.Height, FAnimation.Height);
  if (Frame.Disposal == 2) {
    for (int Y = Frame.Top; Y < Bottom; ++Y)
      std::fill(FScreen.begin() + Y * FAnimation.Width + Frame.Left, FScreen.begin() + Y * FAnimation.Width + Right, 0u);
  } else if (Frame.Disposal == 3) {
    // FSaved holds the screen as Show found it just before drawing this same frame.
    FScreen = FSaved;
  }
}

const TScreen& TComposer::Show(size_t K) {
  if (K != FNext || K >= FAnimation.Frames.size()) throw std::logic_error("frames are composed in order");
  if (K > 0) Dispose(FAnimation.Frames[K - 1]);
  const TAnimFrame& Frame = FAnimation.Frames[K];
  // Must come after the previous frame's disposal and before any drawing.
  if (Frame.Disposal == 3) FSaved = FScreen;
  // All 256 entries exist, so an index beyond the frame's table still reads a valid colour.
  std::vector<uint32_t> Colors(256, ScreenPixel(TRgb{}));
  for (size_t C = 0; C < Frame.Colors.size() && C < 256; ++C) Colors[C] = ScreenPixel(Frame.Colors[C]);
  if (Frame.Transparent >= 0) Colors[static_cast<size_t>(Frame.Transparent)] = 0;
  const int Right = std::min<int>(Frame.Left + Frame.Width, FAnimation.Width);
  const int Bottom = std::min<int>(Frame.Top + Frame.Height, FAnimation.Height);
  for (int Y = Frame.Top; Y < Bottom; ++Y) {
    const uint8_t* Row = Frame.Indices.data() + static_cast<size_t>(Y - Frame.Top) * Frame.Width;
    uint32_t* Out = FScreen.data() + static_cast<size_t>(Y) * FAnimation.Width;
    for (int X = Frame.Left; X < Right; ++X) {
      const uint8_t Index = Row[X - Frame.Left];
      if (static_cast<int>(Index) != Frame.Transparent) Out[X] = Colors[Index];
    }
  }
  ++FNext;
  return FScreen;
}
