#include "imaging/QualityReduction.h"

#include <algorithm>
#include <array>
#include <barrier>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "imaging/PixelFormats.h"
#include "platform/kernel/ByteBlock.h"

namespace {

// Histogram cells per channel: 64 where the picture is large enough to pay
// for the 11 MB of summed tables, else 32 (0.1 to 0.4 dB less on small
// photographs, a tenth of their time).
constexpr int FineLevels = 64;
constexpr int CoarseLevels = 32;
constexpr int64_t FinePixels = 1 << 20;
constexpr int KMeansPasses = 3;


// The summed moments of the histogram: count, channel sums and the sum of
// squares, each a 3-D prefix sum so any box's total takes eight reads. The
// five tables are one block of at least a huge page (11 MB at 64 levels,
// 1.4 MB at 32): zeroing them page by page would cost hundreds to thousands
// of page faults.
constexpr size_t HugePageBytes = size_t{2} << 20;
struct TMoments {
  int Levels;
  int Side;  // with the zero border of the summed tables
  size_t Cells;
  TByteBlock Block;
  int64_t *W, *R, *G, *B;
  double* Q;
  explicit TMoments(int CellsPerChannel)
      : Levels(CellsPerChannel),
        Side(Levels + 1),
        Cells(static_cast<size_t>(Side) * Side * Side),
        Block(std::max(Cells * (4 * sizeof(int64_t) + sizeof(double)), HugePageBytes)) {
    std::memset(Block.Data(), 0, Cells * (4 * sizeof(int64_t) + sizeof(double)));
    W = reinterpret_cast<int64_t*>(Block.Data());
    R = W + Cells;
    G = R + Cells;
    B = G + Cells;
    Q = reinterpret_cast<double*>(B + Cells);
  }
  int Cell(int R, int G, int B) const { return (R * Side + G) * Side + B; }
};

struct TBox {
  int R0, R1, G0, G1, B0, B1;  // exclusive low, inclusive high, in cell units
};

template <typename T>
T Volume(const TBox& C, const T* V, const TMoments& M) {
  return V[M.Cell(C.R1, C.G1, C.B1)] - V[M.Cell(C.R1, C.G1, C.B0)] - V[M.Cell(C.R1, C.G0, C.B1)] + V[M.Cell(C.R1, C.G0, C.B0)] -
         V[M.Cell(C.R0, C.G1, C.B1)] + V[M.Cell(C.R0, C.G1, C.B0)] + V[M.Cell(C.R0, C.G0, C.B1)] - V[M.Cell(C.R0, C.G0, C.B0)];
}

struct TSums {
  int64_t W = 0, R = 0, G = 0, B = 0;
};

TSums BoxSums(const TBox& C, const TMoments& M) {
  return {Volume(C, M.W, M), Volume(C, M.R, M), Volume(C, M.G, M), Volume(C, M.B, M)};
}

double Variance(const TBox& C, const TMoments& M) {
  const TSums S = BoxSums(C, M);
  if (S.W == 0) return 0;
  const double Squares = static_cast<double>(S.R) * S.R + static_cast<double>(S.G) * S.G + static_cast<double>(S.B) * S.B;
  return Volume(C, M.Q, M) - Squares / static_cast<double>(S.W);
}

void Accumulate(TMoments& M) {
  const auto Cell = [&M](int R, int G, int B) { return M.Cell(R, G, B); };
  for (int R = 1; R < M.Side; ++R)
    for (int G = 1; G < M.Side; ++G)
      for (int B = 1; B < M.Side; ++B) {
        const int At = Cell(R, G, B);
        const auto Sum = [&](auto* V) {
          V[At] += V[Cell(R - 1, G, B)] + V[Cell(R, G - 1, B)] + V[Cell(R, G, B - 1)] - V[Cell(R - 1, G - 1, B)] -
                   V[Cell(R - 1, G, B - 1)] - V[Cell(R, G - 1, B - 1)] + V[Cell(R - 1, G - 1, B - 1)];
        };
        Sum(M.W);
        Sum(M.R);
        Sum(M.G);
        Sum(M.B);
        Sum(M.Q);
      }
}

// The box cut at Axis position P: the lower half (P inclusive).
TBox LowerPart(TBox C, int Axis, int P) {
  (Axis == 0 ? C.R1 : Axis == 1 ? C.G1 : C.B1) = P;
  return C;
}
TBox UpperPart(TBox C, int Axis, int P) {
  (Axis == 0 ? C.R0 : Axis == 1 ? C.G0 : C.B0) = P;
  return C;
}

double SplitScore(const TSums& S) {
  if (S.W == 0) return -1;
  return (static_cast<double>(S.R) * S.R + static_cast<double>(S.G) * S.G + static_cast<double>(S.B) * S.B) /
         static_cast<double>(S.W);
}

// Cuts Box where the two parts' summed squared means grow most; false when
// it holds a single cell along every axis.
bool Cut(TBox& Box, TBox& Other, const TMoments& M) {
  const TSums Whole = BoxSums(Box, M);
  double Best = -1;
  int BestAxis = -1;
  int BestAt = 0;
  for (int Axis = 0; Axis < 3; ++Axis) {
    const int Low = Axis == 0 ? Box.R0 : Axis == 1 ? Box.G0 : Box.B0;
    const int High = Axis == 0 ? Box.R1 : Axis == 1 ? Box.G1 : Box.B1;
    for (int P = Low + 1; P < High; ++P) {
      const TSums Lower = BoxSums(LowerPart(Box, Axis, P), M);
      const TSums Upper{Whole.W - Lower.W, Whole.R - Lower.R, Whole.G - Lower.G, Whole.B - Lower.B};
      if (Lower.W == 0 || Upper.W == 0) continue;
      const double Score = SplitScore(Lower) + SplitScore(Upper);
      if (Score > Best) {
        Best = Score;
        BestAxis = Axis;
        BestAt = P;
      }
    }
  }
  if (BestAxis < 0) return false;
  Other = UpperPart(Box, BestAxis, BestAt);
  Box = LowerPart(Box, BestAxis, BestAt);
  return true;
}

struct TColorF {
  double R, G, B;
};

// The palette's nearest entry to a colour, searched among the entries that
// can be nearest anywhere in the colour's cell of a grid (those
// whose least distance to the cell is within the smallest greatest
// distance of any entry), nearest to the cell first, so the search stops
// at the first entry whose least distance is no better than the best found.
// A cell's candidates are found the first time a colour falls in it, or
// beforehand for the cells a picture's colours fall in: a grid of 8 cells a
// side costs less to fill, one of 16 less to search.
class TNearest {
 public:
  TNearest(const std::vector<TColorF>& Palette, int GridBits)
      : FGridBits(GridBits), FCellBits(8 - GridBits), FCellSide(1 << FCellBits), FCells(size_t{1} << (3 * GridBits)) {
    if (Palette.size() > 256) throw std::logic_error("a palette of more than 256 colours");
    for (size_t K = 0; K < Palette.size(); ++K) {
      const TEntry E{static_cast<int>(std::lround(Palette[K].R)), static_cast<int>(std::lround(Palette[K].G)),
                     static_cast<int>(std::lround(Palette[K].B)), static_cast<int>(K)};
      FEntries.push_back(E);
      FChannels[0].push_back(E.R);
      FChannels[1].push_back(E.G);
      FChannels[2].push_back(E.B);
    }
  }
  // R, G and B from 0 to 255.
  int Find(int R, int G, int B) {
    std::vector<TCandidate>& Cell = FCells[CellOf(R, G, B)];
    if (Cell.empty()) Cell = Candidates(R >> FCellBits, G >> FCellBits, B >> FCellBits);
    return Search(Cell, R, G, B);
  }
  // The same without filling a cell, for threads that share the search: the
  // cells their colours fall in are prepared first.
  int FindPrepared(int R, int G, int B) const {
    const std::vector<TCandidate>& Cell = FCells[CellOf(R, G, B)];
    if (Cell.empty()) return Search(Candidates(R >> FCellBits, G >> FCellBits, B >> FCellBits), R, G, B);
    return Search(Cell, R, G, B);
  }
  size_t CellCount() const { return FCells.size(); }
  size_t CellOf(int R, int G, int B) const {
    return static_cast<size_t>((R >> FCellBits) << (2 * FGridBits) | (G >> FCellBits) << FGridBits | (B >> FCellBits));
  }
  void Prepare(size_t Cell) {
    const int Side = 1 << FGridBits;
    const int R = static_cast<int>(Cell >> (2 * FGridBits)), G = static_cast<int>(Cell >> FGridBits) & (Side - 1),
              B = static_cast<int>(Cell) & (Side - 1);
    if (FCells[Cell].empty()) FCells[Cell] = Candidates(R, G, B);
  }

 private:
  struct TEntry {
    int R, G, B, Index;
  };
  struct TCandidate {
    int Least;  // the entry's least squared distance to the cell
    int Entry;
  };
  int Search(const std::vector<TCandidate>& Cell, int R, int G, int B) const {
    int Best = 0;
    int BestDistance = 1 << 30;
    for (const TCandidate& C : Cell) {
      if (C.Least >= BestDistance) break;
      const TEntry& E = FEntries[static_cast<size_t>(C.Entry)];
      const int D = (E.R - R) * (E.R - R) + (E.G - G) * (E.G - G) + (E.B - B) * (E.B - B);
      if (D < BestDistance) {
        BestDistance = D;
        Best = E.Index;
      }
    }
    return Best;
  }
  // The entries whose least squared distance to the cell is within the
  // smallest greatest distance of any entry, nearest first. Distances are
  // worked out a channel array at a time, through the processor's vector
  // lanes.
  std::vector<TCandidate> Candidates(int CellR, int CellG, int CellB) const {
    const size_t Count = FEntries.size();
    const int Low[3] = {CellR * FCellSide, CellG * FCellSide, CellB * FCellSide};
    int32_t Least[256] = {}, Greatest[256] = {};
    for (int C = 0; C < 3; ++C) {
      const int32_t* V = FChannels[C].data();
      const int32_t From = Low[C], To = Low[C] + FCellSide - 1;
      for (size_t K = 0; K < Count; ++K) {
        const int32_t Near = std::max(std::max(From - V[K], V[K] - To), 0);
        const int32_t Far = std::max(V[K] - From, To - V[K]);
        Least[K] += Near * Near;
        Greatest[K] += Far * Far;
      }
    }
    int32_t Limit = 1 << 30;
    for (size_t K = 0; K < Count; ++K) Limit = std::min(Limit, Greatest[K]);
    std::vector<TCandidate> Found;
    for (size_t K = 0; K < Count; ++K)
      if (Least[K] <= Limit) Found.push_back({Least[K], static_cast<int>(K)});
    std::sort(Found.begin(), Found.end(), [](const TCandidate& A, const TCandidate& B) { return A.Least < B.Least; });
    return Found;
  }
  int FGridBits;
  int FCellBits;
  int FCellSide;
  std::vector<TEntry> FEntries;
  std::vector<int32_t> FChannels[3];  // the entries' red, green and blue levels
  std::vector<std::vector<TCandidate>> FCells;
};

// The k-means passes search once per histogram cell, the mapping once per
// colour of the picture.
constexpr int CoarseGrid = 3;
constexpr int FineGrid = 4;

struct TCellMean {
  TColorF Mean;
  double Weight;
};

// Moves each colour to the mean of the cells nearest to it.
void RefineByKMeans(std::vector<TColorF>& Palette, const std::vector<TCellMean>& Cells) {
  for (int Pass = 0; Pass < KMeansPasses; ++Pass) {
    TNearest Nearest(Palette, CoarseGrid);
    std::vector<TColorF> Sum(Palette.size(), TColorF{0, 0, 0});
    std::vector<double> Weight(Palette.size(), 0);
    for (const TCellMean& Cell : Cells) {
      const int K = Nearest.Find(static_cast<int>(std::lround(Cell.Mean.R)), static_cast<int>(std::lround(Cell.Mean.G)),
                                 static_cast<int>(std::lround(Cell.Mean.B)));
      Sum[K].R += Cell.Mean.R * Cell.Weight;
      Sum[K].G += Cell.Mean.G * Cell.Weight;
      Sum[K].B += Cell.Mean.B * Cell.Weight;
      Weight[K] += Cell.Weight;
    }
    for (size_t K = 0; K < Palette.size(); ++K)
      if (Weight[K] > 0) Palette[K] = {Sum[K].R / Weight[K], Sum[K].G / Weight[K], Sum[K].B / Weight[K]};
  }
}

std::vector<TColorF> ChoosePalette(const TMoments& M, int Colors) {
  std::vector<TBox> Boxes{{0, M.Levels, 0, M.Levels, 0, M.Levels}};
  std::vector<double> Spread{Variance(Boxes[0], M)};
  while (static_cast<int>(Boxes.size()) < Colors) {
    const size_t Next = static_cast<size_t>(std::max_element(Spread.begin(), Spread.end()) - Spread.begin());
    if (Spread[Next] <= 0) break;
    TBox Other{};
    if (!Cut(Boxes[Next], Other, M)) {
      Spread[Next] = 0;
      continue;
    }
    Boxes.push_back(Other);
    Spread[Next] = Variance(Boxes[Next], M);
    Spread.push_back(Variance(Other, M));
  }
  std::vector<TColorF> Palette;
  for (const TBox& Box : Boxes) {
    const TSums S = BoxSums(Box, M);
    if (S.W == 0) continue;
    const double W = static_cast<double>(S.W);
    Palette.push_back({static_cast<double>(S.R) / W, static_cast<double>(S.G) / W, static_cast<double>(S.B) / W});
  }
  return Palette;
}

// The picture's colours when there are no more than Colors of them.
std::vector<TColorF> ExactColors(int32_t Width, int32_t Height, const uint8_t* Source, ptrdiff_t SourceStride, int Colors) {
  std::vector<uint32_t> Seen;
  constexpr size_t Slots = 1024;
  std::vector<uint32_t> Table(Slots, 0xFFFFFFFF);
  for (int32_t Y = 0; Y < Height; ++Y) {
    const uint8_t* Row = Source + Y * SourceStride;
    for (int32_t X = 0; X < Width; ++X) {
      const uint32_t Key = static_cast<uint32_t>(Row[X * 3]) | static_cast<uint32_t>(Row[X * 3 + 1]) << 8 |
                           static_cast<uint32_t>(Row[X * 3 + 2]) << 16;
      size_t Slot = (Key * 2654435761u) >> 22;
      while (Table[Slot] != 0xFFFFFFFF && Table[Slot] != Key) Slot = (Slot + 1) & (Slots - 1);
      if (Table[Slot] == Key) continue;
      if (static_cast<int>(Seen.size()) == Colors) return {};
      Table[Slot] = Key;
      Seen.push_back(Key);
    }
  }
  std::vector<TColorF> Palette;
  for (uint32_t Key : Seen)
    Palette.push_back({static_cast<double>(Key >> 16 & 0xFF), static_cast<double>(Key >> 8 & 0xFF), static_cast<double>(Key & 0xFF)});
  return Palette;
}

// The pixels into the histogram's cells. Each helper reads every pixel but
// counts only those whose red cell is its own, so a cell's sums grow in
// pixel order, exactly as one pass would, without a table a helper.
void CountPixels(TMoments& M, int32_t Width, int32_t Height, const uint8_t* Source, ptrdiff_t SourceStride) {
  const int Shift = M.Levels == FineLevels ? 2 : 3;
  const size_t Pixels = static_cast<size_t>(Width) * static_cast<size_t>(Height);
  const int Helpers = static_cast<int>(std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, Pixels / 500000 + 1}));
  std::array<int, 256> Owner{};  // the helper that counts a red level
  for (int R = 0; R < 256; ++R) Owner[static_cast<size_t>(R)] = (R >> Shift) % Helpers;
  const auto Count = [&](int Own) {
    for (int32_t Y = 0; Y < Height; ++Y) {
      const uint8_t* Row = Source + Y * SourceStride;
      for (int32_t X = 0; X < Width; ++X) {
        const int B = Row[X * 3], G = Row[X * 3 + 1], R = Row[X * 3 + 2];
        if (Owner[static_cast<size_t>(R)] != Own) continue;
        const int At = M.Cell((R >> Shift) + 1, (G >> Shift) + 1, (B >> Shift) + 1);
        ++M.W[At];
        M.R[At] += R;
        M.G[At] += G;
        M.B[At] += B;
        M.Q[At] += R * R + G * G + B * B;
      }
    }
  };
  std::vector<std::thread> Threads;
  for (int K = 1; K < Helpers; ++K) Threads.emplace_back(Count, K);
  Count(0);
  for (std::thread& Thread : Threads) Thread.join();
}

// Wu's cuts of the picture's histogram, refined by k-means.
std::vector<TColorF> ChoosePaletteOf(int32_t Width, int32_t Height, const uint8_t* Source, ptrdiff_t SourceStride,
                                     int Colors) {
  TMoments M(int64_t{Width} * Height >= FinePixels ? FineLevels : CoarseLevels);
  CountPixels(M, Width, Height, Source, SourceStride);
  std::vector<TCellMean> Cells;
  for (size_t At = 0; At < M.Cells; ++At)
    if (M.W[At] > 0) {
      const double W = static_cast<double>(M.W[At]);
      Cells.push_back({{static_cast<double>(M.R[At]) / W, static_cast<double>(M.G[At]) / W, static_cast<double>(M.B[At]) / W}, W});
    }
  Accumulate(M);
  std::vector<TColorF> Palette = ChoosePalette(M, Colors);
  if (Palette.empty()) Palette.push_back({0, 0, 0});
  RefineByKMeans(Palette, Cells);
  return Palette;

}

// Rows First to Last (exclusive) as their nearest entries. Photographs
// repeat colours along a row; a small cache of exact colours saves most
// searches.
void MapRows(int32_t Width, int32_t First, int32_t Last, const TQualityRows& Rows, const TNearest& Nearest) {
  constexpr size_t CacheSize = 1 << 16;
  std::vector<uint32_t> CacheKey(CacheSize, 0xFFFFFFFF);
  std::vector<uint8_t> CacheIndex(CacheSize);
  for (int32_t Y = First; Y < Last; ++Y) {
    const uint8_t* Row = Rows.Source + Y * Rows.SourceStride;
    uint8_t* To = Rows.Indices + Y * Rows.IndexStride;
    for (int32_t X = 0; X < Width; ++X) {
      const uint32_t Key = static_cast<uint32_t>(Row[X * 3]) | static_cast<uint32_t>(Row[X * 3 + 1]) << 8 |
                           static_cast<uint32_t>(Row[X * 3 + 2]) << 16;
      const size_t Slot = (Key * 2654435761u) >> 16 & (CacheSize - 1);
      if (CacheKey[Slot] != Key) {
        CacheKey[Slot] = Key;
        CacheIndex[Slot] = static_cast<uint8_t>(Nearest.FindPrepared(Row[X * 3 + 2], Row[X * 3 + 1], Row[X * 3]));
      }
      To[X] = CacheIndex[Slot];
    }
  }
}

// The grid cells the colours of rows First to Last (exclusive) fall in.
void MarkCells(int32_t Width, int32_t First, int32_t Last, const TQualityRows& Rows, const TNearest& Nearest,
               std::vector<uint8_t>& Marks) {
  for (int32_t Y = First; Y < Last; ++Y) {
    const uint8_t* Row = Rows.Source + Y * Rows.SourceStride;
    for (int32_t X = 0; X < Width; ++X) Marks[Nearest.CellOf(Row[X * 3 + 2], Row[X * 3 + 1], Row[X * 3])] = 1;
  }
}

// Every pixel as its nearest entry, bands of rows shared out among the
// processors (a tenth of a megapixel each at least), over one search whose
// cells the bands first mark and then prepare together. Which band maps a
// pixel never changes its index.
void MapRowsInBands(int32_t Width, int32_t Height, const TQualityRows& Rows, const std::vector<TColorF>& Palette) {
  const size_t Pixels = static_cast<size_t>(Width) * static_cast<size_t>(Height);
  const int32_t Bands = static_cast<int32_t>(
      std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, Pixels / 100000 + 1, static_cast<size_t>(Height)}));
  TNearest Nearest(Palette, FineGrid);
  std::vector<std::vector<uint8_t>> Marks(static_cast<size_t>(Bands), std::vector<uint8_t>(Nearest.CellCount()));
  std::barrier Together(Bands);
  const auto Band = [&](int32_t K) {
    const int32_t First = static_cast<int32_t>(int64_t{Height} * K / Bands);
    const int32_t Last = static_cast<int32_t>(int64_t{Height} * (K + 1) / Bands);
    MarkCells(Width, First, Last, Rows, Nearest, Marks[static_cast<size_t>(K)]);
    Together.arrive_and_wait();
    for (size_t Cell = static_cast<size_t>(K); Cell < Nearest.CellCount(); Cell += static_cast<size_t>(Bands))
      for (const std::vector<uint8_t>& Marked : Marks)
        if (Marked[Cell]) {
          Nearest.Prepare(Cell);
          break;
        }
    Together.arrive_and_wait();
    MapRows(Width, First, Last, Rows, Nearest);
  };
  std::vector<std::thread> Helpers;
  for (int32_t K = 1; K < Bands; ++K) Helpers.emplace_back(Band, K);
  Band(0);
  for (std::thread& Helper : Helpers) Helper.join();
}

// Every pixel as its nearest entry of Palette (rounded to whole levels), or
// dithered; fills ColorTable and returns the number of entries.
int MapToPalette(int32_t Width, int32_t Height, const TQualityRows& Rows, std::vector<TColorF> Palette,
                 RGBQUAD* ColorTable, bool Dither) {
  std::memset(ColorTable, 0, sizeof(RGBQUAD) * 256);
  std::vector<std::array<int, 3>> Entries;
  for (size_t K = 0; K < Palette.size(); ++K) {
    const int R = std::clamp(static_cast<int>(std::lround(Palette[K].R)), 0, 255);
    const int G = std::clamp(static_cast<int>(std::lround(Palette[K].G)), 0, 255);
    const int B = std::clamp(static_cast<int>(std::lround(Palette[K].B)), 0, 255);
    ColorTable[K] = RGBQUAD{static_cast<uint8_t>(B), static_cast<uint8_t>(G), static_cast<uint8_t>(R), 0};
    Entries.push_back({R, G, B});
    Palette[K] = {static_cast<double>(R), static_cast<double>(G), static_cast<double>(B)};
  }
  if (!Dither) {
    MapRowsInBands(Width, Height, Rows, Palette);
    return static_cast<int>(Palette.size());
  }

  TNearest Nearest(Palette, FineGrid);
  // Floyd-Steinberg: 7/16 ahead, 3/16, 5/16 and 1/16 on the next row, in
  // sixteenths kept per channel for this row and the next.
  std::vector<int> ThisError((static_cast<size_t>(Width) + 2) * 3, 0), NextError(ThisError.size(), 0);
  for (int32_t Y = 0; Y < Height; ++Y) {
    const uint8_t* Row = Rows.Source + Y * Rows.SourceStride;
    uint8_t* Out = Rows.Indices + Y * Rows.IndexStride;
    std::fill(NextError.begin(), NextError.end(), 0);
    for (int32_t X = 0; X < Width; ++X) {
      int Want[3];
      for (int C = 0; C < 3; ++C)
        Want[C] = std::clamp(Row[X * 3 + 2 - C] + ThisError[(static_cast<size_t>(X) + 1) * 3 + C] / 16, 0, 255);
      const int K = Nearest.Find(Want[0], Want[1], Want[2]);
      Out[X] = static_cast<uint8_t>(K);
      for (int C = 0; C < 3; ++C) {
        const int Error = Want[C] - Entries[K][C];
        const size_t At = (static_cast<size_t>(X) + 1) * 3 + C;
        ThisError[At + 3] += Error * 7;
        NextError[At - 3] += Error * 3;
        NextError[At] += Error * 5;
        NextError[At + 3] += Error;
      }
    }
    std::swap(ThisError, NextError);
  }
  return static_cast<int>(Palette.size());
}

}  // namespace

int ReduceByQuality(int32_t Width, int32_t Height, const TQualityRows& Rows, RGBQUAD* ColorTable, int Colors, bool Dither) {
  Colors = std::clamp(Colors, 1, 256);
  std::vector<TColorF> Palette = ExactColors(Width, Height, Rows.Source, Rows.SourceStride, Colors);
  if (Palette.empty()) Palette = ChoosePaletteOf(Width, Height, Rows.Source, Rows.SourceStride, Colors);
  return MapToPalette(Width, Height, Rows, Palette, ColorTable, Dither);
}

namespace {

// The indices of rows reduced in place: made apart, as a row's indices
// would overwrite pixels a band on another processor has still to read,
// then laid over the rows.
template <typename TReduce>
void OverRows(int32_t Width, int32_t Height, uint8_t* Buffer, TReduce Reduce) {
  const ptrdiff_t SourceRow = static_cast<ptrdiff_t>(DIBRowBytes(static_cast<uint32_t>(Width) * 24));
  const size_t TargetRow = DIBRowBytes(static_cast<uint32_t>(Width) * 8);
  std::vector<uint8_t> Indices(static_cast<size_t>(Width) * static_cast<size_t>(std::max(Height, 0)));
  Reduce(TQualityRows{Buffer, SourceRow, Indices.data(), Width});
  for (int32_t Y = 0; Y < Height; ++Y)
    std::memcpy(Buffer + static_cast<size_t>(Y) * TargetRow, Indices.data() + static_cast<size_t>(Y) * static_cast<size_t>(Width),
                static_cast<size_t>(Width));
}

}  // namespace

int ReduceByQuality(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable, int Colors, bool Dither) {
  int Made = 0;
  OverRows(Width, Height, Buffer, [&](const TQualityRows& Rows) { Made = ReduceByQuality(Width, Height, Rows, ColorTable, Colors, Dither); });
  return Made;
}

void MapToColorTable(int32_t Width, int32_t Height, uint8_t* Buffer, const RGBQUAD* ColorTable, int Colors, bool Dither) {
  std::vector<TColorF> Palette;
  for (int K = 0; K < std::clamp(Colors, 1, 256); ++K)
    Palette.push_back({static_cast<double>(ColorTable[K].rgbRed), static_cast<double>(ColorTable[K].rgbGreen),
                       static_cast<double>(ColorTable[K].rgbBlue)});
  RGBQUAD Table[256];
  OverRows(Width, Height, Buffer, [&](const TQualityRows& Rows) { MapToPalette(Width, Height, Rows, Palette, Table, Dither); });
}
