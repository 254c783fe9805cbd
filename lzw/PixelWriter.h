#pragma once
// Places decoded colour indices into the rows of a bottom-up DIB, row by row
// or in the four-pass interlace order. 8-bit rows are written in place; 1- and
// 4-bit rows are gathered one index per byte and packed when the row is done,
// with the same bit arithmetic as storing each pixel into its byte in turn.
#include <cstdint>
#include <vector>

#include "lzw/DibTypes.h"

class TPixelWriter {
 public:
  TPixelWriter(const BITMAPINFOHEADER& Header, bool Interlaced, void* Pixels);

  bool Done() const { return FY >= FHeight; }

  // Room for Count indices in the current row: the address to fill them at
  // (the caller writes them and then calls Advance), or nullptr when they
  // would cross the row's end or every row is written.
  uint8_t* Reserve(int32_t Count) {
    if (FX + Count > FWidth || FY >= FHeight) return nullptr;
    return FRow + FX;
  }
  void Advance(int32_t Count) {
    FX += Count;
    if (FX >= FWidth) EndRow();
  }

  // Stores indices across row ends, dropping what falls past the last row.
  void PutRun(const uint8_t* Values, int32_t Count);

  // Packs a row left unfinished (data that ran out, or a failure) into the DIB.
  void Flush();

 private:
  void EndRow();
  void PackRow(int32_t Columns);
  uint8_t* DibRow(int32_t Y) const;

  int32_t FWidth;
  int32_t FHeight;
  int32_t FX = 0;
  int32_t FY = 0;
  uint16_t FPass = 0;
  bool FInterlaced;
  uint16_t FBitCount;
  int64_t FRowSize;
  uint8_t* FPixels;
  bool FGathered;            // 1- and 4-bit rows, and rows of no pixels
  std::vector<uint8_t> FGather;
  uint8_t* FRow = nullptr;   // where index X of the current row goes
};
