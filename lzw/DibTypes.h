#pragma once
// The DIB information header the codec reads its width, height and bit count
// from: the raster layer's plain types only, none of its functions.
#include "platform/gdi/GdiTypes.h"
