/*
 * Keeps display-held screens by frame index for one picture version and palette at a time, and
 * drops them all when either changes. A null result tells the caller to draw the frame itself.
 */
#include "animator/ScreenCache.h"

void TScreenCache::SetBudget(size_t Bytes) {
  if (Bytes < FBudget) Clear();
  FBudget = Bytes;
  FRefused = false;
}

void TScreenCache::Clear() {
  FScreens.clear();
  FAskedOnce.clear();
  FUsed = 0;
  FRefused = false;
}

std::shared_ptr<TDisplayBitmap> TScreenCache::Screen(uint32_t PictureVersion, HPALETTE Palette, int Index, int Width,
                                                     int Height, const std::function<void(HDC)>& Draw) {
  if (PictureVersion != FPictureVersion || Palette != FPalette) {
    Clear();
    FPictureVersion = PictureVersion;
    FPalette = Palette;
  }
  auto It = FScreens.find(Index);
  if (It != FScreens.end()) {
    if (It->second->Alive() && It->second->Width() == Width && It->second->Height() == Height) return It->second;
    FUsed -= It->second->Bytes();
    FScreens.erase(It);
  }
  const size_t Bytes = static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4;
  if (FRefused || Width <= 0 || Height <= 0 || Bytes > FBudget - FUsed) return nullptr;
  // insert reports true only for a new index. The index stays in the set, so a screen erased above
  // as dead or wrongly sized is remade in this same call.
  if (FAskedOnce.insert(Index).second) return nullptr;
  std::shared_ptr<TDisplayBitmap> Made = CreateDisplayBitmap(Width, Height, Draw);
  if (!Made) {
    FRefused = true;
    return nullptr;
  }
  FScreens[Index] = Made;
  FUsed += Bytes;
  return Made;
}
