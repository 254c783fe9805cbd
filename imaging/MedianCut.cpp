/*
 * Quantises a picture by sorting its pixels into 4096 cells, 16 steps per channel, and cutting the
 * set of used cells into boxes. TMedianCut holds all working state, and its steps build on one
 * another: count, first box, cuts, colour table, indices. Cells are linked into one list per box,
 * and a cut only relinks them. BuildColorTable stores each box's number in its cells, which
 * WriteIndices then looks up through the cell codes saved while counting.
 */
#include "imaging/MedianCut.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "imaging/HugeBlock.h"
#include "imaging/PixelFormats.h"

namespace {

constexpr int CellCount = 4096;
constexpr int MaxBoxes = 256;
enum TChannel { chRed = 0, chGreen = 1, chBlue = 2 };

struct TCell {
  uint8_t Nibble[3];  // red, green, blue
  uint8_t PaletteIndex;
  uint32_t PixelCount;
  TCell* Next;
};

// Low and Extent are on the 0 to 255 scale, a nibble times 16. They follow the cuts and are not
// shrunk to the cells actually present. Head starts the list of the box's cells, each of which
// belongs to one box.
struct TBox {
  uint8_t Low[3];
  uint8_t Extent[3];
  uint32_t CellCount;
  uint32_t PixelTotal;
  TCell* Head;
};

// The top four bits of each channel, red highest. Red 200, green 100, blue 50 give 12, 6, 3 and so
// 12 * 256 + 6 * 16 + 3 = 3171. The TMedianCut constructor splits codes the same way.
uint16_t CellCode(const uint8_t* Pixel) {
  return static_cast<uint16_t>((Pixel[2] >> 4) * 256 + (Pixel[1] >> 4) * 16 + (Pixel[0] >> 4));
}

// The sort the cut depends on, equal keys included: insertion below 8 cells
// (a cell moves left past keys greater than or equal to its own, so among
// equal keys the later one ends first), else a partition around the key of
// the middle cell.
void SortCells(TCell** Cells, int Count, int Channel) {
  auto key = [Channel](const TCell* Cell) { return Cell->Nibble[Channel]; };
  if (Count < 8) {
    for (int k = 1; k < Count; ++k) {
      TCell* moving = Cells[k];
      int j = k;
      while (j > 0 && key(Cells[j - 1]) >= key(moving)) {
        Cells[j] = Cells[j - 1];
        --j;
      }
      Cells[j] = moving;
    }
    return;
  }
  // The pivot is a key present in the range, so neither scan below runs off the ends. Keys equal
  // to it stop both scans and are swapped too.
  const uint8_t pivot = key(Cells[Count / 2]);
  int i = 0;
  int j = Count - 1;
  for (;;) {
    while (key(Cells[i]) < pivot) ++i;
    while (key(Cells[j]) > pivot) --j;
    if (i >= j) break;
    std::swap(Cells[i], Cells[j]);
    ++i;
    --j;
  }
  // Both parts hold at least one cell, so the recursion ends.
  SortCells(Cells, i, Channel);
  SortCells(Cells + i, Count - i, Channel);
}

class TMedianCut {
 public:
  TMedianCut(int32_t Width, int32_t Height) : FWidth(Width), FHeight(Height) {
    for (int code = 0; code < CellCount; ++code) {
      FCells[code] = {{static_cast<uint8_t>(code >> 8), static_cast<uint8_t>((code >> 4) & 15),
                       static_cast<uint8_t>(code & 15)},
                      0, 0, nullptr};
    }
  }

  void CountPixels(const uint8_t* Source, uint16_t* Codes) {
    const uint32_t rowBytes = DIBRowBytes(static_cast<uint32_t>(FWidth) * 24);
    for (int32_t y = 0; y < FHeight; ++y) {
      const uint8_t* pixel = Source + static_cast<size_t>(y) * rowBytes;
      uint16_t* code = Codes + static_cast<size_t>(y) * static_cast<size_t>(FWidth);
      for (int32_t x = 0; x < FWidth; ++x, pixel += 3) {
        code[x] = CellCode(pixel);
        ++FCells[code[x]].PixelCount;
      }
    }
  }

  // Call once, after CountPixels: only cells with pixels are linked, in code order, and the last
  // one ends the list because the constructor set Next to null.
  void MakeFirstBox() {
    TBox& box = FBoxes[0];
    box = {{0, 0, 0}, {255, 255, 255}, 0, static_cast<uint32_t>(FWidth) * static_cast<uint32_t>(FHeight),
           nullptr};
    TCell** tail = &box.Head;
    for (TCell& cell : FCells) {
      if (cell.PixelCount == 0) continue;
      *tail = &cell;
      tail = &cell.Next;
      ++box.CellCount;
    }
    FBoxCount = 1;
  }

  void CutBoxes(int Colors) {
    while (FBoxCount < Colors) {
      int channel = 0;
      TBox* box = ChooseBox(channel);
      // No box holds two cells any more, so the picture has fewer used cells than Colors.
      if (box == nullptr) break;
      SortBox(*box, channel);
      Split(*box, channel);
    }
  }

  void BuildColorTable(int Colors, RGBQUAD* ColorTable) {
    for (int i = FBoxCount; i < Colors; ++i) ColorTable[i] = {0, 0, 0, 0};
    for (int i = 0; i < FBoxCount; ++i) {
      const TBox& box = FBoxes[i];
      // The first box of a picture without pixels is empty; the mean below would divide by zero.
      if (box.CellCount == 0) continue;
      uint32_t sum[3] = {0, 0, 0};
      for (TCell* cell = box.Head; cell != nullptr; cell = cell->Next) {
        cell->PaletteIndex = static_cast<uint8_t>(i);
        for (int c = 0; c < 3; ++c) sum[c] += cell->Nibble[c];
      }
      // The mean over distinct cells, not weighted by their pixel counts.
      uint8_t mean[3];
      // A nibble stands for 16 times its value, and 15 is added once per sum, not per cell. One
      // cell of nibble 15 gives 255, the largest result; nibbles 2 and 4 give (96 + 15) / 2 = 55.
      for (int c = 0; c < 3; ++c) mean[c] = static_cast<uint8_t>((16 * sum[c] + 15) / box.CellCount);
      if (mean[chRed] <= 16 && mean[chGreen] <= 16 && mean[chBlue] <= 16)
        ColorTable[i] = {0, 0, 0, 0};
      else
        ColorTable[i] = {mean[chBlue], mean[chGreen], mean[chRed], 0};
    }
  }

  void WriteIndices(const uint16_t* Codes, uint8_t* Destination) const {
    const uint32_t rowBytes = DIBRowBytes(static_cast<uint32_t>(FWidth) * 8);
    // Clears the bytes past Width in each row as well. The source may be lost here, which is why
    // the pixels are read from Codes.
    std::fill_n(Destination, static_cast<size_t>(rowBytes) * static_cast<size_t>(FHeight), uint8_t{0});
    for (int32_t y = 0; y < FHeight; ++y) {
      uint8_t* target = Destination + static_cast<size_t>(y) * rowBytes;
      const uint16_t* code = Codes + static_cast<size_t>(y) * static_cast<size_t>(FWidth);
      for (int32_t x = 0; x < FWidth; ++x) target[x] = FCells[code[x]].PaletteIndex;
    }
  }

  int BoxCount() const { return FBoxCount; }

 private:
  // The largest extent over the boxes that hold more than one cell; boxes in
  // creation order, channels red, green, blue; the first one found wins a tie.
  TBox* ChooseBox(int& Channel) {
    TBox* chosen = nullptr;
    // Starting below 0 lets a box of extent 0 be chosen while it still has cells to part.
    int largest = -1;
    for (int i = 0; i < FBoxCount; ++i) {
      TBox& box = FBoxes[i];
      if (box.CellCount <= 1) continue;
      for (int c = 0; c < 3; ++c) {
        if (box.Extent[c] > largest) {
          largest = box.Extent[c];
          chosen = &box;
          Channel = c;
        }
      }
    }
    return chosen;
  }

  // Sorts through the shared FSortArea, then relinks the list in the new order. The box must hold
  // at least one cell; ChooseBox returns only boxes with two or more.
  void SortBox(TBox& Box, int Channel) {
    int n = 0;
    for (TCell* cell = Box.Head; cell != nullptr; cell = cell->Next) FSortArea[n++] = cell;
    SortCells(FSortArea, n, Channel);
    for (int k = 0; k + 1 < n; ++k) FSortArea[k]->Next = FSortArea[k + 1];
    FSortArea[n - 1]->Next = nullptr;
    Box.Head = FSortArea[0];
  }

  // The lower part takes cells while it stays within half the pixels and at
  // least one cell is left for the upper part.
  void Split(TBox& Box, int Channel) {
    const uint32_t half = Box.PixelTotal / 2;
    // The first cell goes to the lower part even when it alone exceeds half. With pixel counts 3,
    // 4, 2, 5 half is 7: the lower part takes 3 and 4, then stops, as 9 would be too many.
    TCell* lastLower = Box.Head;
    uint32_t lowerCells = 1;
    uint32_t lowerPixels = lastLower->PixelCount;
    while (lastLower->Next->Next != nullptr && lowerPixels + lastLower->Next->PixelCount <= half) {
      lastLower = lastLower->Next;
      lowerPixels += lastLower->PixelCount;
      ++lowerCells;
    }
    TCell* firstUpper = lastLower->Next;
    lastLower->Next = nullptr;

    TBox& upper = FBoxes[FBoxCount];
    // The copy hands on the bounds of the two channels that are not cut.
    upper = Box;
    upper.Head = firstUpper;
    upper.CellCount = Box.CellCount - lowerCells;
    upper.PixelTotal = 0;
    for (TCell* cell = firstUpper; cell != nullptr; cell = cell->Next) upper.PixelTotal += cell->PixelCount;
    Box.CellCount = lowerCells;
    Box.PixelTotal = lowerPixels;

    // The old top is read before Box.Extent changes. From Low 0 and Extent 255, with nibbles 5 and
    // 9 at the cut, the lower box gets extent 80, the upper one low 144 and extent 111.
    const int top = Box.Low[Channel] + Box.Extent[Channel];
    upper.Low[Channel] = static_cast<uint8_t>(16 * firstUpper->Nibble[Channel]);
    upper.Extent[Channel] = static_cast<uint8_t>(top - upper.Low[Channel]);
    Box.Extent[Channel] = static_cast<uint8_t>(16 * lastLower->Nibble[Channel] - Box.Low[Channel]);
    ++FBoxCount;
  }

  int32_t FWidth;
  int32_t FHeight;
  TCell FCells[CellCount];
  TBox FBoxes[MaxBoxes];
  TCell* FSortArea[CellCount];
  int FBoxCount = 0;
};

}  // namespace

void MedianCut(const BITMAPINFOHEADER& Header, const uint8_t* Source, uint8_t* Destination, int& Colors,
               RGBQUAD* ColorTable) {
  if (Header.biBitCount != 24) throw std::logic_error("MedianCut reads 24-bit pictures only");
  if (Colors > MaxBoxes) throw std::logic_error("MedianCut makes at most 256 colours");
  const int32_t width = Header.biWidth;
  const int32_t height = Header.biHeight;
  auto work = std::make_unique<TMedianCut>(width, height);
  // Two bytes for each pixel's cell code; the product is formed in 64 bits so that THugeBlock can
  // refuse a size too large.
  THugeBlock codes(int64_t{2} * width * height);
  auto* codeImage = reinterpret_cast<uint16_t*>(codes.Data());
  work->CountPixels(Source, codeImage);
  work->MakeFirstBox();
  work->CutBoxes(Colors);
  work->BuildColorTable(Colors, ColorTable);
  work->WriteIndices(codeImage, Destination);
  Colors = work->BoxCount();
}
