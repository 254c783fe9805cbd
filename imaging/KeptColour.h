#pragma once
// One colour kept exact through any reduction method: the transparent colour
// of a frame. Reduction methods map colours to their nearest entry (levels,
// mosaic, grey) or blend them into boxes (median cut), so the pixels of the
// transparent colour would come out as some visible colour, or share their
// entry with visible pixels. Marking them before and giving them one entry
// of their own after keeps the transparency whatever the method.
#include <cstdint>
#include <vector>

#include "platform/gdi/GdiTypes.h"

// 1 for each pixel of the 24-bit rows (bottom row first, blue-green-red)
// whose colour is Colour (0xRRGGBB), 0 for the others; row by row, Width each.
std::vector<uint8_t> MarkColour(int32_t Width, int32_t Height, const uint8_t* Rows24, uint32_t Colour);

// After a method wrote one index per pixel (rows of DIBRowBytes(Width * 8))
// and filled the 256-entry Table: the marked pixels get one entry that holds
// Colour and that no other pixel uses, and no other entry holds Colour. The
// entry is the one already holding Colour, else an unused one, else the one
// least used, whose pixels move to the entry nearest its colour. Nothing
// changes when no pixel is marked.
void KeepColourEntry(int32_t Width, int32_t Height, uint8_t* Indices, RGBQUAD* Table,
                     const std::vector<uint8_t>& Marked, uint32_t Colour);
