#include "tools/plumavex-gif/Optimizer.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "tools/plumavex-gif/ColorIndex.h"
#include "tools/plumavex-gif/Composer.h"

namespace {

struct TArea {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // Right and Bottom exclusive
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  void Add(int X, int Y) {
    if (Empty()) {
      *this = {X, Y, X + 1, Y + 1};
      return;
    }
    Left = std::min(Left, X);
    Top = std::min(Top, Y);
    Right = std::max(Right, X + 1);
    Bottom = std::max(Bottom, Y + 1);
  }
  TArea United(const TArea& Other) const {
    if (Empty()) return Other;
    if (Other.Empty()) return *this;
    return {std::min(Left, Other.Left), std::min(Top, Other.Top), std::max(Right, Other.Right), std::max(Bottom, Other.Bottom)};
  }
};

TRgb RgbOf(uint32_t Pixel) {
  return {static_cast<uint8_t>(Pixel >> 16), static_cast<uint8_t>(Pixel >> 8), static_cast<uint8_t>(Pixel)};
}

// Opaque colours and their indices; the transparent index is each frame's
// choice. A colour it does not hold (only when a frame shows more than a
// table can hold) takes its nearest entry.
class TPalette {
 public:
  explicit TPalette(const std::vector<uint32_t>& Colors) {
    for (uint32_t C : Colors) {
      if (FColors.size() == 256) break;
      FIndex.Insert(C, static_cast<uint32_t>(FColors.size()));
      FColors.push_back(C);
    }
  }
  size_t Size() const { return FColors.size(); }
  bool Holds(uint32_t Pixel) const {
    const uint32_t Found = FIndex.Find(Pixel);
    return Found != TColorIndex::Missing && Found < FColors.size() && FColors[Found] == Pixel;
  }
  uint8_t Index(uint32_t Pixel) {
    const uint32_t Found = FIndex.Find(Pixel);
    if (Found != TColorIndex::Missing) return static_cast<uint8_t>(Found);
    return static_cast<uint8_t>(FIndex.Insert(Pixel, Nearest(Pixel)));
  }
  std::vector<TRgb> Table() const {
    std::vector<TRgb> Table;
    for (uint32_t C : FColors) Table.push_back(RgbOf(C));
    return Table;
  }
  // One more entry, for a transparent index no colour can spare.
  int AddSlot() {
    FColors.push_back(0);
    return static_cast<int>(FColors.size() - 1);
  }

 private:
  uint8_t Nearest(uint32_t Pixel) const {
    const TRgb P = RgbOf(Pixel);
    int Best = 0;
    int BestDistance = 1 << 30;
    for (size_t K = 0; K < FColors.size(); ++K) {
      const TRgb C = RgbOf(FColors[K]);
      const int D = (C.R - P.R) * (C.R - P.R) + (C.G - P.G) * (C.G - P.G) + (C.B - P.B) * (C.B - P.B);
      if (D < BestDistance) {
        BestDistance = D;
        Best = static_cast<int>(K);
      }
    }
    return static_cast<uint8_t>(Best);
  }
  std::vector<uint32_t> FColors;
  TColorIndex FIndex;
};

// The first frame's whole table in its own order (a source already ordered
// for short codes stays so), then every other colour the frames' pixels use.
std::vector<uint32_t> ColorsInUse(const TAnimation& Source) {
  std::vector<uint32_t> Colors;
  std::unordered_map<uint32_t, bool> Seen;
  for (const TRgb& C : Source.Frames.front().Colors)
    if (Seen.emplace(ScreenPixel(C), true).second) Colors.push_back(ScreenPixel(C));
  for (const TAnimFrame& Frame : Source.Frames) {
    bool Used[256] = {};
    for (uint8_t Index : Frame.Indices) Used[Index] = true;
    for (int K = 0; K < 256; ++K) {
      if (!Used[K] || K == Frame.Transparent) continue;
      const uint32_t Pixel = ScreenPixel(static_cast<size_t>(K) < Frame.Colors.size() ? Frame.Colors[K] : TRgb{});
      if (Seen.emplace(Pixel, true).second) Colors.push_back(Pixel);
    }
  }
  return Colors;
}

// The first frame with the table the most frames share.
const TAnimFrame& MostSharedTable(const TAnimation& Source) {
  std::unordered_map<std::string, size_t> Frames;
  size_t Best = 0, BestCount = 0;
  for (size_t K = 0; K < Source.Frames.size(); ++K) {
    const std::vector<TRgb>& Colors = Source.Frames[K].Colors;
    const std::string Key(reinterpret_cast<const char*>(Colors.data()), Colors.size() * sizeof(TRgb));
    const size_t Count = ++Frames[Key];
    if (Count > BestCount) {
      BestCount = Count;
      Best = K;
    }
  }
  // The first frame holding the winning table.
  const std::vector<TRgb>& Winner = Source.Frames[Best].Colors;
  for (const TAnimFrame& Frame : Source.Frames)
    if (Frame.Colors == Winner) return Frame;
  return Source.Frames[Best];
}

// What one frame's area holds: the colours its changed pixels need, those
// of its unchanged ones, and whether some pixel must be transparent.
struct TAreaColors {
  std::vector<uint32_t> Changed;
  std::vector<uint32_t> Unchanged;   // not among Changed
  bool AnyClear = false;
  bool AnyUnchanged = false;
};

class TFrameBuilder {
 public:
  TFrameBuilder(int Level, const TAnimation& Source, TPalette* Shared)
      : FLevel(Level), FWidth(Source.Width), FShared(Shared) {}

  // The frame that turns Before into Screen within Area. Unchanged pixels
  // are free at level 2: the writer may store them as the transparent index.
  TAnimFrame Build(const TScreen& Screen, const TScreen& Before, TArea Area) const {
    if (Area.Empty()) Area = {0, 0, 1, 1};
    const TAreaColors Colors = ColorsOf(Screen, Before, Area);
    TPalette Own({});
    int Transparent = -1;
    bool Free = false;
    TPalette& Palette = Choose(Colors, Screen, Area, Own, Transparent, Free);
    TAnimFrame Frame;
    Frame.Left = static_cast<uint16_t>(Area.Left);
    Frame.Top = static_cast<uint16_t>(Area.Top);
    Frame.Width = static_cast<uint16_t>(Area.Right - Area.Left);
    Frame.Height = static_cast<uint16_t>(Area.Bottom - Area.Top);
    Frame.Disposal = 1;
    const size_t Count = size_t{Frame.Width} * Frame.Height;
    Frame.Indices.resize(Count);
    if (Free) Frame.Free.assign(Count, 0);
    bool AnyFree = false;
    bool AnyClear = false;
    size_t Out = 0;
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
      const size_t Row = static_cast<size_t>(Y) * static_cast<size_t>(FWidth);
      for (int X = Area.Left; X < Area.Right; ++X, ++Out) {
        const uint32_t Pixel = Screen[Row + static_cast<size_t>(X)];
        const bool Same = Pixel == Before[Row + static_cast<size_t>(X)];
        if (Pixel == 0 || (Same && Transparent >= 0 && !Palette.Holds(Pixel))) {
          Frame.Indices[Out] = static_cast<uint8_t>(Transparent);
          AnyClear = true;
          continue;
        }
        Frame.Indices[Out] = Palette.Index(Pixel);
        if (Free && Same) {
          Frame.Free[Out] = 1;
          AnyFree = true;
        }
      }
    }
    if (AnyClear || AnyFree) Frame.Transparent = Transparent;
    if (!AnyFree) Frame.Free.clear();
    Frame.Colors = Palette.Table();
    return Frame;
  }

 private:
  TAreaColors ColorsOf(const TScreen& Screen, const TScreen& Before, const TArea& Area) const {
    TAreaColors Colors;
    TColorIndex Seen;  // colour -> 1 + its place among Changed, or 0 while only unchanged
    std::vector<uint32_t> Order;
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
      const size_t Row = static_cast<size_t>(Y) * static_cast<size_t>(FWidth);
      uint32_t Last = 0;
      bool LastChanged = false;
      for (int X = Area.Left; X < Area.Right; ++X) {
        const uint32_t Pixel = Screen[Row + static_cast<size_t>(X)];
        if (Pixel == 0) {
          Colors.AnyClear = true;
          continue;
        }
        const bool Same = Pixel == Before[Row + static_cast<size_t>(X)];
        Colors.AnyUnchanged = Colors.AnyUnchanged || Same;
        if (Pixel == Last && (Same || LastChanged)) continue;
        Last = Pixel;
        LastChanged = !Same;
        const size_t Known = Seen.Size();
        const uint32_t Place = Seen.Insert(Pixel, Same ? 0 : static_cast<uint32_t>(Colors.Changed.size()) + 1);
        if (Seen.Size() > Known) {
          Order.push_back(Pixel);
          if (!Same) Colors.Changed.push_back(Pixel);
        } else if (!Same && Place == 0) {
          // First seen unchanged, now changed too.
          Seen.Set(Pixel, static_cast<uint32_t>(Colors.Changed.size()) + 1);
          Colors.Changed.push_back(Pixel);
        }
      }
    }
    for (uint32_t Pixel : Order)
      if (Seen.Find(Pixel) == 0) Colors.Unchanged.push_back(Pixel);
    return Colors;
  }

  // The smallest index none of Needed takes, or -1.
  static int SpareIndex(TPalette& Palette, const std::vector<uint32_t>& Needed) {
    std::vector<bool> Taken(Palette.Size(), false);
    for (uint32_t Pixel : Needed) Taken[Palette.Index(Pixel)] = true;
    for (size_t K = 0; K < Taken.size(); ++K)
      if (!Taken[K]) return static_cast<int>(K);
    return -1;
  }

  static bool HoldsAll(const TPalette& Palette, const std::vector<uint32_t>& Colors) {
    return std::all_of(Colors.begin(), Colors.end(), [&Palette](uint32_t C) { return Palette.Holds(C); });
  }

  // The table a frame uses and its transparent index: the shared table when
  // it holds what the frame needs, else one of the frame's own. Level 2
  // makes unchanged pixels free whenever a transparent index can be had.
  TPalette& Choose(const TAreaColors& Colors, const TScreen& Screen, const TArea& Area, TPalette& Own, int& Transparent,
                   bool& Free) const {
    const bool WantFree = FLevel >= 2 && Colors.AnyUnchanged;
    if (FShared != nullptr) {
      std::vector<uint32_t> All = Colors.Changed;
      All.insert(All.end(), Colors.Unchanged.begin(), Colors.Unchanged.end());
      // Unchanged pixels of colours the shared table lacks can be
      // transparent when unchanged pixels are free.
      if (WantFree && HoldsAll(*FShared, Colors.Changed)) {
        const int Spare = SpareIndex(*FShared, Colors.Changed);
        if (Spare >= 0) {
          Transparent = Spare;
          Free = true;
          return *FShared;
        }
      }
      if (HoldsAll(*FShared, All)) {
        if (!Colors.AnyClear) return *FShared;
        const int Clear = SpareIndex(*FShared, All);
        if (Clear >= 0) {
          Transparent = Clear;
          return *FShared;
        }
      }
    }
    const bool Slot = Colors.AnyClear || WantFree;
    if (WantFree && Colors.Changed.size() < 256) {
      Own = TPalette(Colors.Changed);
      Transparent = Own.AddSlot();
      Free = true;
      return Own;
    }
    std::vector<uint32_t> All = Colors.Changed;
    All.insert(All.end(), Colors.Unchanged.begin(), Colors.Unchanged.end());
    if (All.size() + (Colors.AnyClear ? 1 : 0) <= 256) {
      Own = TPalette(All);
      if (Colors.AnyClear) Transparent = Own.AddSlot();
      return Own;
    }
    // More than a table holds (frames of different tables showing at once):
    // the most used colours stay, the rest take their nearest.
    std::unordered_map<uint32_t, size_t> Uses;
    for (int Y = Area.Top; Y < Area.Bottom; ++Y)
      for (int X = Area.Left; X < Area.Right; ++X) ++Uses[Screen[static_cast<size_t>(Y) * static_cast<size_t>(FWidth) + static_cast<size_t>(X)]];
    std::vector<uint32_t> Kept = All;
    std::stable_sort(Kept.begin(), Kept.end(), [&Uses](uint32_t A, uint32_t B) { return Uses[A] > Uses[B]; });
    Kept.resize(Slot ? 255 : 256);
    Own = TPalette(Kept);
    if (Slot) {
      Transparent = Own.AddSlot();
      Free = WantFree;
    }
    return Own;
  }

  int FLevel;
  int FWidth;
  TPalette* FShared;
};

// Where Screen differs from Before, looking only Within.
TArea Changes(const TScreen& Screen, const TScreen& Before, int Width, const TArea& Within) {
  TArea Area;
  for (int Y = Within.Top; Y < Within.Bottom; ++Y) {
    const size_t Row = static_cast<size_t>(Y) * static_cast<size_t>(Width);
    for (int X = Within.Left; X < Within.Right; ++X)
      if (Screen[Row + static_cast<size_t>(X)] != Before[Row + static_cast<size_t>(X)]) Area.Add(X, Y);
  }
  return Area;
}

// Pixels that must turn transparent again: only a disposal can do that.
TArea Clearings(const TScreen& Screen, const TScreen& Before, int Width, const TArea& Within) {
  TArea Area;
  for (int Y = Within.Top; Y < Within.Bottom; ++Y) {
    const size_t Row = static_cast<size_t>(Y) * static_cast<size_t>(Width);
    for (int X = Within.Left; X < Within.Right; ++X)
      if (Screen[Row + static_cast<size_t>(X)] == 0 && Before[Row + static_cast<size_t>(X)] != 0) Area.Add(X, Y);
  }
  return Area;
}

TArea AreaOf(const TAnimFrame& Frame) { return {Frame.Left, Frame.Top, Frame.Left + Frame.Width, Frame.Top + Frame.Height}; }

TArea Clipped(TArea Area, const TAnimation& Animation) {
  Area.Right = std::min<int>(Area.Right, Animation.Width);
  Area.Bottom = std::min<int>(Area.Bottom, Animation.Height);
  return Area.Empty() ? TArea{} : Area;
}

// The part of the screen that showing frame K can change: its own area and
// the area its predecessor's disposal restores.
TArea Touched(const TAnimation& Source, size_t K) {
  TArea Area = Clipped(AreaOf(Source.Frames[K]), Source);
  const TAnimFrame& Last = Source.Frames[K - 1];
  if (Last.Disposal == 2 || Last.Disposal == 3) Area = Area.United(Clipped(AreaOf(Last), Source));
  return Area;
}

void ClearArea(TScreen& Screen, const TArea& Area, int Width) {
  for (int Y = Area.Top; Y < Area.Bottom; ++Y)
    std::fill(Screen.begin() + Y * Width + Area.Left, Screen.begin() + Y * Width + Area.Right, 0u);
}

void CopyArea(TScreen& To, const TScreen& From, const TArea& Area, int Width) {
  for (int Y = Area.Top; Y < Area.Bottom; ++Y)
    std::copy(From.begin() + Y * Width + Area.Left, From.begin() + Y * Width + Area.Right, To.begin() + Y * Width + Area.Left);
}

}  // namespace

TOptimized OptimizeAnimation(const TAnimation& Source, int Level, const std::function<void(size_t Done)>& Progress) {
  TOptimized Result;
  TAnimation& Out = Result.Animation;
  Out.Width = Source.Width;
  Out.Height = Source.Height;
  Out.Loop = Source.Loop;
  Out.Comment = Source.Comment;
  if (Source.Frames.empty() || Source.Width == 0 || Source.Height == 0) {
    Out.Frames = Source.Frames;
    return Result;
  }
  std::vector<uint32_t> Colors = ColorsInUse(Source);
  // One table for all when the colours fit it; else the table most frames
  // hold their colours in, which the others use where it holds theirs.
  if (Colors.size() > 256) {
    // Every entry: a frame's transparent index may be another's colour.
    Colors.clear();
    for (const TRgb& C : MostSharedTable(Source).Colors) Colors.push_back(ScreenPixel(C));
  }
  TPalette Shared(Colors);
  // Room for a transparent index that no colour can spare.
  if (Shared.Size() < 256) Shared.AddSlot();
  const TFrameBuilder Builder(Level, Source, &Shared);
  const int Width = Source.Width;

  // Shown is what the pending frame shows; Before what it is drawn over.
  // Only the areas a frame touches are scanned and copied.
  TComposer Composer(Source);
  TScreen Shown = Composer.Show(0);
  TScreen Before(Shown.size(), 0);
  const TArea Whole{0, 0, Source.Width, Source.Height};
  TAnimFrame Pending = Builder.Build(Shown, Before, Changes(Shown, Before, Width, Whole));
  for (size_t K = 1; K < Source.Frames.size(); ++K) {
    Pending.Delay = Source.Frames[K - 1].Delay;
    Pending.Comment = Source.Frames[K - 1].Comment;
    const TScreen& Next = Composer.Show(K);
    const TArea Dirty = Touched(Source, K);
    const TArea Clear = Clearings(Next, Shown, Width, Dirty);
    TArea Cleared;
    if (!Clear.Empty()) {
      // The pending frame restores the background over an area that covers
      // every pixel that must become transparent again.
      Cleared = Clipped(AreaOf(Pending).United(Clear), Source);
      Pending = Builder.Build(Shown, Before, Cleared);
      Pending.Delay = Source.Frames[K - 1].Delay;
      Pending.Comment = Source.Frames[K - 1].Comment;
      Pending.Disposal = 2;
    }
    // Before becomes what the next frame is drawn over.
    CopyArea(Before, Shown, Clipped(AreaOf(Pending), Source), Width);
    ClearArea(Before, Cleared, Width);
    Out.Frames.push_back(std::move(Pending));
    if (Progress) Progress(K);
    Pending = Builder.Build(Next, Before, Changes(Next, Before, Width, Dirty.United(Cleared)));
    CopyArea(Shown, Next, Dirty, Width);
  }
  Pending.Delay = Source.Frames.back().Delay;
  Pending.Comment = Source.Frames.back().Comment;
  Out.Frames.push_back(std::move(Pending));
  if (Progress) Progress(Source.Frames.size());
  Result.Global = Shared.Table();
  return Result;
}
