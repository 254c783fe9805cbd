#pragma once
// Stores rows of decoded indices, one byte a pixel, into the rows of a
// bottom-up DIB as they complete: in order or in the four-pass interlace
// order; 8-bit rows copied, 1- and 4-bit rows packed with the same bit
// arithmetic as storing each pixel into its byte in turn. Over pixels that
// may hold anything it writes every byte: row ends past the last pixel, and
// at the end the rows not reached, become zero.
#include <cstdint>

#include "lzw/DibRows.h"

class TRowWriter {
 public:
  // PixelMask bounds the indices to come; when they fit the DIB's pixels the
  // packing takes whole groups at a time.
  TRowWriter(const TDibRows& Rows, bool Interlaced, uint32_t PixelMask, void* Pixels, bool Zeroed);

  // Pixels a row takes from the decoded stream: a row of no pixels still ends
  // on its one pixel (and stores none).
  uint32_t RowLength() const { return FRowLength; }
  // Every row has been stored.
  bool Done() const { return FY >= FHeight; }

  // Stores RowLength values as the next row.
  void Write(const uint8_t* Values) {
    if (FWidth > 0) {
      uint8_t* const row = RowBytes();
      Pack(Values, FWidth, row);
      if (!FZeroed) ZeroFrom(row, FWidth);
    }
    Advance();
  }
  // Ends the picture, storing the first Count (< RowLength) values of the
  // next row; the rest of that row and the rows after it keep what they held
  // (zero), or become zero.
  void End(const uint8_t* Values, uint32_t Count);

 private:
  uint8_t* RowBytes() const { return FPixels + (static_cast<int64_t>(FHeight) - 1 - FY) * FRowSize; }
  void Advance();
  void Pack(const uint8_t* Values, int32_t Columns, uint8_t* Row) const;
  // Zeroes the bytes of Row after those that hold its first Columns pixels.
  void ZeroFrom(uint8_t* Row, int32_t Columns) const;

  uint8_t* FPixels;
  int64_t FRowSize;
  int32_t FWidth;
  int32_t FHeight;
  uint32_t FRowLength;
  uint16_t FBitCount;
  bool FInterlaced;
  bool FIndicesFit;   // every index fits the DIB's bits per pixel
  bool FZeroed;       // the pixels were zero to begin with
  int32_t FY = 0;
  uint16_t FPass = 0;
};
