#pragma once
// TFrameComposer: the logical screen of the frame shown, kept between paints,
// and, when the screen is see-through, the mask of what no frame covers.
// Showing the frame after it costs one frame's disposal and drawing instead
// of a recomposition from the last clearing frame, so a tick costs the same
// at frame 1 and at frame 99; anything else (a jump, another picture, a
// change of the image's own frame index, palette or screen size) composes
// afresh. The screen is the one ComposeFrame would make, pixel for pixel.
#include <cstdint>
#include <memory>

#include "animator/LogicalScreen.h"
#include "gif/GIFImg.h"
#include "platform/classes/Bitmap.h"
#include "platform/gdi/GdiTypes.h"

class TFrameComposer {
 public:
  TFrameComposer();
  ~TFrameComposer();
  TFrameComposer(const TFrameComposer&) = delete;
  TFrameComposer& operator=(const TFrameComposer&) = delete;

  // The screen after frame Index of Image, as ComposeFrame makes it, valid
  // until the next call or Reset. PictureVersion must change whenever the
  // picture does. TransparentColor as ComposeFrame sets it. On a failure the
  // kept screen is dropped and the error passes on.
  TBitmap& Compose(TGIFImage& Image, int Index, uint32_t PictureVersion, TColor& TransparentColor);
  // As Compose, but where an opaque frame covers the whole screen the
  // frame's own bitmap comes back in place of the screen, which is then
  // not drawn: drawn with the same raster operation, it gives the screen's
  // pixels, and a full-screen animation is converted once per tick, straight
  // into wherever it is shown. Valid until the next call or Reset.
  TBitmap& ComposeForDrawing(TGIFImage& Image, int Index, uint32_t PictureVersion, TColor& TransparentColor);
  // Whether the last ComposeForDrawing handed out such a frame's bitmap:
  // the screen of that frame is then the same at every showing of it.
  bool HandsOutWholeFrame() const { return FWholeFrame != nullptr; }
  // The part of the screen that composing frame Index would change from the
  // screen of the last Compose: empty for the same frame, the shown frame's
  // disposal and the next frame's place for the next one, all of it for
  // anything else. Decodes nothing.
  TRect ChangeTo(TGIFImage& Image, int Index, uint32_t PictureVersion);
  // Forgets the kept screen; the next Compose starts afresh.
  void Reset();
  // Hands the screen of the last Compose over to the caller; the composer
  // starts afresh next time.
  std::unique_ptr<TBitmap> TakeScreen();
  // Where the screen of the last Compose shows through: monochrome, the
  // screen's size, white where no frame has drawn (or a disposal has
  // cleared). Null when the screen is opaque (its deciding frame has no
  // transparent pixels). Valid as long as the screen.
  TBitmap* Uncovered() const { return FBackground.SeeThrough ? FUncovered.get() : nullptr; }
  // Hands that mask over (null for an opaque screen), like TakeScreen.
  std::unique_ptr<TBitmap> TakeUncovered();

  // How the last Compose got its screen (for tests and benchmarks).
  enum TComposeStep : uint8_t { cpFresh, cpSame, cpNext };
  TComposeStep LastStep() const { return FLastStep; }

 private:
  struct TKey {
    const TGIFImage* Image = nullptr;
    uint32_t PictureVersion = 0;
    int16_t ImageFrameIndex = 0;
    HPALETTE Palette = nullptr;
    int Width = 0;
    int Height = 0;
    int Count = 0;
    bool operator==(const TKey&) const = default;
  };

  TKey KeyOf(TGIFImage& Image, uint32_t PictureVersion);
  bool Keeps(const TKey& Key, TGIFImage& Image, int Index) const;
  void Advance(TGIFImage& Image, int Index, uint32_t PictureVersion, TColor& TransparentColor);
  void ComposeFresh(TGIFImage& Image, int Last);
  bool CoversScreenOpaquely(TGIFFrame& Frame);
  // Draws the frame the screen was left to into the screen itself.
  void DrawWholeFrame();
  void ComposeNext(TGIFImage& Image);
  void DisposeShown(TGIFImage& Image);
  void DrawShown(TGIFImage& Image, int Index);
  void SavePatch(const TRect& Rect);
  void RestorePatch();
  void FillWithBackground(const TRect& Rect);
  TRect ClipToScreen(const TRect& Rect) const;

  std::unique_ptr<TBitmap> FScreen;
  std::unique_ptr<TBitmap> FUncovered;
  std::unique_ptr<TBitmap> FPatch;  // the screen under the shown frame before it was drawn
  std::unique_ptr<TBitmap> FUncoveredPatch;  // the mask there, likewise
  TRect FPatchRect;                 // where FPatch belongs; empty when none is kept
  // The shown frame, opaque and covering the screen, not yet drawn into
  // FScreen (whose pixels are stale meanwhile); null when FScreen is true.
  TGIFFrame* FWholeFrame = nullptr;
  TKey FKey;
  bool FValid = false;
  int FShown = -1;
  TScreenBackground FBackground;
  TComposeStep FLastStep = cpFresh;
};
