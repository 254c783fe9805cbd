#pragma once
// The picture framework's clipboard-format registry: which graphic class
// reads clipboard data of a format number. The numbers of named formats come
// from the program's format table (ClipboardAccess.h); the
// standard bitmap format (TBitmap) is there from the first look-up.
#include <cstdint>
#include <vector>

#include "platform/classes/Graphic.h"

// A second registration of a format replaces the first.
void RegisterClipboardFormat(uint32_t Format, TGraphicFactory Factory);
// Null when the format is not registered.
const TGraphicFactory* FindClipboardFormat(uint32_t Format);
bool SupportsClipboardFormat(uint32_t Format);
// Every registered format number, in registration order (the order a paste
// should try them in).
std::vector<uint32_t> ClipboardFormats();
