/*
 * Caches one handle, made on demand and deleted on change or destruction.
 */
#include "platform/classes/GraphicsObject.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/GdiTypes.h"

TGraphicsObject::~TGraphicsObject() { FreeCachedHandle(); }

void TGraphicsObject::Changed() {
  // Freed first, so a handler that asks for the handle gets a new one.
  FreeCachedHandle();
  if (FOnChange) FOnChange(this);
}

HGDIOBJ TGraphicsObject::CachedHandle() {
  if (FHandle == nullptr) FHandle = MakeHandle();
  return FHandle;
}

void TGraphicsObject::FreeCachedHandle() {
  if (FHandle == nullptr) return;
  DeleteObject(FHandle);
  FHandle = nullptr;
}
