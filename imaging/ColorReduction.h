#pragma once
// Turning any bitmap into a DIB file image of a requested depth, reducing its
// colours to at most 256 when 8 bits are asked for.
#include <cstdint>
#include <memory>
#include <optional>

#include "imaging/PixelFormats.h"
#include "platform/classes/Stream.h"

class TBitmap;

enum TReductionMethod : uint8_t {
  rmFrequency = 0,
  rmMedianCut = 1,
  rmLevels784 = 2,
  rmLevels666 = 3,
  rmChannelMosaic = 4,
  rmGrey = 5,
  // Not among the model's own six: Wu's cuts refined by k-means, without
  // dithering (imaging/QualityReduction.h).
  rmQuality = 6,
};

// The method frame encoding uses for bitmaps deeper than 8 bits.
extern TReductionMethod DefaultReductionMethod;

// A new stream, at position 0, holding one complete DIB file image of the
// bitmap at Depth. A bitmap already at Depth is saved as it is (unless the
// method is rmGrey); 1 and 4 bits are left to the raster layer's mapping;
// 8 bits run Method over a 24-bit capture. Failures: EInvalidGraphic for a
// bitmap without handle; an unsupported depth reports "Function not yet
// implemented" and aborts silently (EAbort); EOutOfMemory when a block
// cannot be had.
std::unique_ptr<TMemoryStream> BitmapToDIBStream(TBitmap& Bitmap, TBitmapDepth Depth, TReductionMethod Method);
// The same, with the pixels of KeepColour (0xRRGGBB, a frame's transparent
// colour) given one entry of their own at 8 bits, whatever the method.
std::unique_ptr<TMemoryStream> BitmapToDIBStream(TBitmap& Bitmap, TBitmapDepth Depth, TReductionMethod Method,
                                                 std::optional<uint32_t> KeepColour);

// The depth from a colour count (2, 16, 256, more), with DefaultReductionMethod.
std::unique_ptr<TMemoryStream> BitmapToDIBStreamForColors(TBitmap& Bitmap, int Colors);
