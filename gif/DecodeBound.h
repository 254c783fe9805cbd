#pragma once
// The memory bound on bitmaps made from GIF pictures: a frame's decoded
// bitmap, a composed logical screen, and the decoded frames a picture keeps.
// A file of a few bytes may claim 65535 x 65535 pixels; a bitmap that would
// pass the bound is refused before anything is allocated.
#include <cstdint>

// 128 M pixels, the area limit ImageMagick ships with.
constexpr uint64_t DefaultGIFPixelBound = 128'000'000;

// The bound in pixels, for the whole process (DefaultGIFPixelBound until set).
uint64_t GIFPixelBound();
// Pixels of 0 mean no bound at all.
void SetGIFPixelBound(uint64_t Pixels);

// Decoded frames a picture keeps, in pixels (a byte each at 8 bits): past
// this, decoding a frame lets go of others first (never the current one), so
// a long animation plays in bounded memory. Unlike the bound it refuses
// nothing: a frame that cannot fit in it decodes all the same.
constexpr uint64_t DefaultKeptDecodedPixels = 64ull * 1024 * 1024;
uint64_t KeptDecodedPixelLimit();
// Pixels of 0 mean no limit but the bound.
void SetKeptDecodedPixelLimit(uint64_t Pixels);

// Whether a Width x Height bitmap stays within the bound.
bool WithinGIFPixelBound(uint64_t Width, uint64_t Height);
// Raises EInvalidGraphicOperation "GIF image is too large to decode" unless
// a Width x Height bitmap stays within the bound.
void CheckGIFPixelBound(uint64_t Width, uint64_t Height);
