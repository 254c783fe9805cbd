#pragma once
// The software raster graphics layer: bitmaps of 1, 4, 8, 24 and 32 bits,
// device contexts, palettes, brushes, pens, fonts, raster operations and
// text. The names at this boundary are the classic raster API's, so the
// layers above read like the code they were written as. Each concern has
// its header, which the engine's own files include; this one brings them
// all, for programs that use the layer as a whole.
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Palettes.h"
#include "platform/gdi/Text.h"
