#pragma once
// The logical screen of a GIF picture after one of its frames, composed from
// scratch: background, then every frame from the last full-screen clearing
// one onward with its disposal applied, then the frame itself.
#include <memory>

#include "gif/GIFImg.h"
#include "platform/classes/Bitmap.h"

// A new ScreenWidth x ScreenHeight bitmap; TransparentColor becomes the
// screen's transparent colour when the deciding frame has one (and is left
// as it was otherwise). Frames that fail to decode pass their error on.
std::unique_ptr<TBitmap> ComposeFrame(TGIFImage& Image, int Index, TColor& TransparentColor);
