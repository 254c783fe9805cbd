#pragma once
// The pieces both ways of composing a GIF's logical screen share: the
// background a screen starts from, which frames clear it, where a frame lies
// and how it is drawn. ComposeFrame builds a screen from scratch with them;
// TFrameComposer carries one screen on from frame to frame.
#include "gif/GIFImg.h"
#include "platform/classes/Bitmap.h"
#include "platform/classes/Canvas.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiTypes.h"

// How a composed screen is filled before any frame is drawn.
struct TScreenBackground {
  TColor Brush = 0;                 // palette-relative, for the screen's brush
  TColor Transparent = NoColor;     // the screen's transparent colour, NoColor for none
  // The deciding frame has transparent pixels (by index or colour): the
  // screen is shown through the mask of what no frame has covered.
  bool SeeThrough = false;
};

// The image's palette selected (as foreground) and realised in a screen's
// canvas for the guard's life; the palette it replaced comes back after.
class TScreenPalette {
 public:
  TScreenPalette(TCanvas& Canvas, HPALETTE Palette);
  ~TScreenPalette();
  TScreenPalette(const TScreenPalette&) = delete;
  TScreenPalette& operator=(const TScreenPalette&) = delete;

 private:
  HDC FDC = nullptr;
  HPALETTE FPrevious = nullptr;
};

// The background decided by the image's own current frame (the first frame
// when that index is out of range): its transparent colour as Canvas shows
// it, else the image's background colour when some frame is transparent,
// else the system window colour.
TScreenBackground ChooseScreenBackground(TGIFImage& Image, TCanvas& Canvas);

// The frame's origin with its decoded width and height.
TRect FrameRect(TGIFFrame& Frame);
// Restore-to-background at the logical screen's full size; the origin is not looked at.
bool IsFullScreenClearing(TGIFFrame& Frame, const TGIFImage& Image);
// The last frame before Last (not frame 0) that clears the whole screen, else 0.
int ClearingStart(TGIFImage& Image, int Last);
// The frame drawn onto Screen, clipped to it, its transparent pixels leaving
// what lies beneath. Uncovered, when given (monochrome, the screen's size,
// white where no frame has drawn yet), turns black where the frame draws.
void DrawScreenFrame(TBitmap& Screen, TBitmap* Uncovered, TGIFFrame& Frame);
// Makes Mask a monochrome bitmap of the screen's size, all white: nothing covered yet.
void ResetUncovered(TBitmap& Mask, int Width, int Height);
// The frame index actually composed for a requested Index: Count - 1 at most, 0 at least.
int LastComposedFrame(const TGIFImage& Image, int Index);
// Disposal values 3 to 7 leave no trace of their frame.
inline bool LeavesNoTrace(uint8_t DisposalMethod) { return DisposalMethod >= dmRestorePrevious; }
