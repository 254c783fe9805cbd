#pragma once
// The DIB information header the codec reads its width, height and bit count
// from; the raster layer owns its definition.
#include "platform/gdi/Gdi.h"
