/*
 * Gives the depth of a bitmap's handle, or bdUnknown when none is allocated.
 */
#include "imaging/PixelFormats.h"
#include "platform/classes/Bitmap.h"

TBitmapDepth GetBitmapDepth(const TBitmap& Bitmap) {
  return Bitmap.HandleAllocated() ? GetBitmapDepth(Bitmap.Handle()) : bdUnknown;
}
