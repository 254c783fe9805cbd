#pragma once
// TScreenCache: the screens that whole opaque frames show, converted once
// into display-held bitmaps (server pixmaps on X) and shown from there at
// every later tick, so a tick costs the display one copy and the client no
// conversion. Its budget counts what the display holds for it, not the
// client's memory. Once the budget is spent, or the display refuses a
// bitmap, the frames left over are drawn as before: a loop larger than the
// budget does not evict and refill at every tick. A frame's copy is made at
// its second showing, so the first frame of a picture reaches the screen as
// soon as before and a picture shown once costs the display nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/gdi/GdiTypes.h"
#include "platform/user/WindowSystem.h"

class TScreenCache {
 public:
  // Enough for a 1920 x 1080 loop of 32 frames.
  static constexpr size_t DefaultBudget = size_t{256} << 20;

  size_t Budget() const { return FBudget; }
  // A smaller budget lets go of everything held, so it holds at once.
  void SetBudget(size_t Bytes);
  size_t Used() const { return FUsed; }
  size_t Count() const { return FScreens.size(); }

  // The display-held screen of frame Index for the picture as of
  // PictureVersion and Palette: Draw paints it into a 32-bit context of
  // Width x Height (CreateDisplayBitmap) when it is asked for the second
  // time. Null before that, when the budget has no room, when the display
  // refused one (not asked again for this picture), or when the display
  // holds no such bitmaps.
  std::shared_ptr<TDisplayBitmap> Screen(uint32_t PictureVersion, HPALETTE Palette, int Index, int Width, int Height,
                                         const std::function<void(HDC)>& Draw);
  // Lets go of every screen held.
  void Clear();

 private:
  size_t FBudget = DefaultBudget;
  size_t FUsed = 0;
  uint32_t FPictureVersion = 0;
  HPALETTE FPalette = nullptr;
  bool FRefused = false;
  std::map<int, std::shared_ptr<TDisplayBitmap>> FScreens;
  std::set<int> FAskedOnce;
};
