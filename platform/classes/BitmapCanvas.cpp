/*
 * Builds a memory context with the bitmap and its palette selected when a handle is asked for, and
 * puts the old objects back before deleting that context.
 */
#include "platform/classes/BitmapCanvas.h"

#include "platform/classes/Bitmap.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Palettes.h"

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

void TBitmapCanvas::FreeContext() {
  if (FContext == nullptr) return;
  HDC context = FContext;
  // Comes first because the base class selects its stock objects into the context here, which must
  // still exist.
  SetHandle(nullptr);
  if (FOldBitmap != nullptr) SelectObject(context, FOldBitmap);
  if (FOldPalette != nullptr) SelectPalette(context, FOldPalette, true);
  DeleteDC(context);
  FContext = nullptr;
  FOldBitmap = nullptr;
  FOldPalette = nullptr;
}

void TBitmapCanvas::CreateHandle() {
  HDC context = CreateCompatibleDC(nullptr);
  if (context == nullptr) return;
  if (HBITMAP bitmap = FBitmap.Handle()) FOldBitmap = SelectObject(context, bitmap);
  if (HPALETTE palette = FBitmap.Palette()) {
    FOldPalette = SelectPalette(context, palette, true);
    RealizePalette(context);
  }
  FContext = context;
  SetHandle(context);
}
