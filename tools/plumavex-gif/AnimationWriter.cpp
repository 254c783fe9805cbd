#include "tools/plumavex-gif/AnimationWriter.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <cstring>
#include <string>

#include "lzw/IndexEncoder.h"

namespace {

constexpr uint8_t ExtensionIntroducer = 0x21;
constexpr uint8_t GraphicControlLabel = 0xF9;
constexpr uint8_t CommentLabel = 0xFE;
constexpr uint8_t ApplicationLabel = 0xFF;
constexpr uint8_t ImageSeparator = 0x2C;
constexpr uint8_t Trailer = 0x3B;
constexpr uint8_t TableFlag = 0x80;
constexpr uint8_t InterlaceFlag = 0x40;

class TVectorSink final : public TByteSink {
 public:
  void Write(const uint8_t* Bytes, size_t Count) override { FBytes.insert(FBytes.end(), Bytes, Bytes + Count); }
  std::vector<uint8_t> Take() { return std::move(FBytes); }

 private:
  std::vector<uint8_t> FBytes;
};

std::vector<uint8_t> LzwCompress(const TLzwIndices& Input) {
  TVectorSink Sink;
  EncodeIndices(Sink, Input);
  return Sink.Take();
}

class TOut {
 public:
  void Byte(uint8_t Value) { FBytes.push_back(Value); }
  void Word(uint16_t Value) {
    Byte(static_cast<uint8_t>(Value));
    Byte(static_cast<uint8_t>(Value >> 8));
  }
  void Text(const char* Value) { FBytes.insert(FBytes.end(), Value, Value + std::strlen(Value)); }
  void Bytes(const std::vector<uint8_t>& Value) { FBytes.insert(FBytes.end(), Value.begin(), Value.end()); }
  // Colors padded with black to 2^Bits entries.
  void Table(const std::vector<TRgb>& Colors, int Bits) {
    for (size_t K = 0; K < (size_t{1} << Bits); ++K) {
      const TRgb C = K < Colors.size() ? Colors[K] : TRgb{};
      Byte(C.R);
      Byte(C.G);
      Byte(C.B);
    }
  }
  void Strings(const std::vector<std::string>& Lines) {
    for (const std::string& Line : Lines)
      for (size_t At = 0; At < Line.size(); At += 255) {
        const size_t N = std::min<size_t>(255, Line.size() - At);
        Byte(static_cast<uint8_t>(N));
        FBytes.insert(FBytes.end(), Line.begin() + static_cast<ptrdiff_t>(At), Line.begin() + static_cast<ptrdiff_t>(At + N));
      }
    Byte(0);
  }
  std::vector<uint8_t> Take() { return std::move(FBytes); }

 private:
  std::vector<uint8_t> FBytes;
};

// Indices with every run of at least Run free pixels set to Transparent.
std::vector<uint8_t> ClearedRuns(const std::vector<uint8_t>& Indices, const std::vector<uint8_t>& Free, uint8_t Transparent,
                                 size_t Run) {
  std::vector<uint8_t> Cleared = Indices;
  for (size_t K = 0; K < Cleared.size();) {
    if (!Free[K]) {
      ++K;
      continue;
    }
    size_t End = K;
    while (End < Cleared.size() && Free[End]) ++End;
    if (End - K >= Run) std::fill(Cleared.begin() + static_cast<ptrdiff_t>(K), Cleared.begin() + static_cast<ptrdiff_t>(End), Transparent);
    K = End;
  }
  return Cleared;
}

// Whether the frame's indices mean the same colours in Global.
bool FitsGlobal(const TAnimFrame& Frame, const std::vector<TRgb>& Global) {
  if (Frame.Colors.size() > Global.size()) return false;
  return std::equal(Frame.Colors.begin(), Frame.Colors.end(), Global.begin());
}

void WriteComment(TOut& Out, const std::vector<std::string>& Lines) {
  if (Lines.empty()) return;
  Out.Byte(ExtensionIntroducer);
  Out.Byte(CommentLabel);
  Out.Strings(Lines);
}

void WriteFrame(TOut& Out, const TAnimFrame& Frame, const std::vector<TRgb>& Global, const std::vector<uint8_t>& Codes) {
  WriteComment(Out, Frame.Comment);
  if (Frame.Delay != 0 || Frame.Disposal != 0 || Frame.Transparent >= 0) {
    Out.Byte(ExtensionIntroducer);
    Out.Byte(GraphicControlLabel);
    Out.Byte(4);
    Out.Byte(static_cast<uint8_t>((Frame.Disposal & 7) << 2 | (Frame.Transparent >= 0 ? 1 : 0)));
    Out.Word(Frame.Delay);
    Out.Byte(static_cast<uint8_t>(Frame.Transparent >= 0 ? Frame.Transparent : 0));
    Out.Byte(0);
  }
  const bool Local = !FitsGlobal(Frame, Global) || (Frame.Transparent >= 0 && static_cast<size_t>(Frame.Transparent) >= Global.size());
  const std::vector<TRgb>& Table = Local ? Frame.Colors : Global;
  // The transparent index must be a valid pixel value of the code size.
  const int Bits = TableBits(std::max<size_t>({Table.size(), size_t{2}, static_cast<size_t>(Frame.Transparent + 1)}));
  Out.Byte(ImageSeparator);
  Out.Word(Frame.Left);
  Out.Word(Frame.Top);
  Out.Word(Frame.Width);
  Out.Word(Frame.Height);
  Out.Byte(static_cast<uint8_t>((Local ? TableFlag | (Bits - 1) : 0) | (Frame.Interlaced ? InterlaceFlag : 0)));
  if (Local) Out.Table(Frame.Colors, Bits);
  Out.Bytes(Codes);
}

// The shortest code stream of the ways the frame's free pixels may be
// stored, each tried with the table kept while it pays; the best of them
// then also with a clear whenever the table fills.
class TShortestCodes {
 public:
  explicit TShortestCodes(const TLzwIndices& Input) : FBest(Input) {}
  void Try(const TLzwIndices& Input, const std::vector<uint8_t>* Owner = nullptr) {
    std::vector<uint8_t> Codes = LzwCompress(Input);
    if (!FCodes.empty() && Codes.size() >= FCodes.size()) return;
    FCodes.swap(Codes);
    FBest = Input;
    if (Owner != nullptr) {
      FIndices = *Owner;
      FBest.Indices = FIndices.data();
    }
  }
  std::vector<uint8_t> Take() {
    if (TableCanFill(FBest)) {
      FBest.FullTable = TFullTableRule::ClearWhenFull;
      std::vector<uint8_t> Codes = LzwCompress(FBest);
      if (Codes.size() < FCodes.size()) FCodes.swap(Codes);
    }
    return std::move(FCodes);
  }

 private:
  TLzwIndices FBest;
  std::vector<uint8_t> FIndices;  // the indices FBest reads, when no caller keeps them
  std::vector<uint8_t> FCodes;
};

// The shorter of the frame's code streams with the full table kept and
// cleared, encoded side by side: a frame without free pixels has no other
// choice to make, and the writer's largest frame (a photograph) is often
// its only one.
std::vector<uint8_t> BothClearings(const TLzwIndices& Input) {
  if (!TableCanFill(Input)) return LzwCompress(Input);
  TLzwIndices Clearing = Input;
  Clearing.FullTable = TFullTableRule::ClearWhenFull;
  std::vector<uint8_t> Cleared, Kept;
  std::exception_ptr Failure;
  std::thread Helper([&Cleared, &Clearing, &Failure] {
    try {
      Cleared = LzwCompress(Clearing);
    } catch (...) {
      Failure = std::current_exception();
    }
  });
  // A failure on either side is raised once both are done.
  try {
    Kept = LzwCompress(Input);
  } catch (...) {
    Helper.join();
    throw;
  }
  Helper.join();
  if (Failure) std::rethrow_exception(Failure);
  return Cleared.size() < Kept.size() ? Cleared : Kept;
}

std::vector<uint8_t> FrameCodes(const TAnimFrame& Frame) {
  const std::vector<uint8_t> Interlaced =
      Frame.Interlaced ? InterlacedRows(Frame.Indices, Frame.Width, Frame.Height) : std::vector<uint8_t>();
  const std::vector<uint8_t>& Stored = Frame.Interlaced ? Interlaced : Frame.Indices;
  TLzwIndices Input;
  Input.Indices = Stored.data();
  Input.Count = Stored.size();
  // The code size covers the indices the frame uses, not its whole table,
  // as gifsicle writes it: small frames of a large table take short codes.
  uint8_t Highest = Frame.Free.empty() ? 0 : static_cast<uint8_t>(std::max(Frame.Transparent, 0));
  for (uint8_t Index : Frame.Indices) Highest = std::max(Highest, Index);
  Input.MinCodeSize = static_cast<uint32_t>(std::max(2, TableBits(Highest + 1u)));
  if (Frame.Free.empty() || Frame.Transparent < 0) return BothClearings(Input);
  TShortestCodes Shortest(Input);
  Shortest.Try(Input);
  // Free pixels as the encoder likes them best, where that is shorter.
  const std::vector<uint8_t> Free = Frame.Interlaced ? InterlacedRows(Frame.Free, Frame.Width, Frame.Height) : Frame.Free;
  Input.Free = Free.data();
  Input.Alternative = static_cast<uint8_t>(Frame.Transparent);
  Shortest.Try(Input);
  // Runs of free pixels cleared from a length on. Letting the encoder choose
  // for the shorter runs as well won a frame in a hundred, by a few bytes,
  // at twice the time.
  Input.Free = nullptr;
  for (const size_t Run : {2, 3, 4, 6, 8, 12, 16, 24, 32, 64}) {
    const std::vector<uint8_t> Cleared = ClearedRuns(Stored, Free, static_cast<uint8_t>(Frame.Transparent), Run);
    Input.Indices = Cleared.data();
    Shortest.Try(Input, &Cleared);
  }
  return Shortest.Take();
}

// Every frame's code stream, frames shared out among the processors: each
// stream depends on its frame alone.
std::vector<std::vector<uint8_t>> AllFrameCodes(const std::vector<TAnimFrame>& Frames) {
  std::vector<std::vector<uint8_t>> Codes(Frames.size());
  std::atomic<size_t> Next{0};
  // The first failure stops every thread's work and is raised once all are done.
  std::exception_ptr Failure;
  std::mutex FailureLock;
  const auto Work = [&] {
    try {
      for (size_t K = Next++; K < Frames.size(); K = Next++) Codes[K] = FrameCodes(Frames[K]);
    } catch (...) {
      const std::lock_guard<std::mutex> Hold(FailureLock);
      if (!Failure) Failure = std::current_exception();
      Next = Frames.size();
    }
  };
  // Helpers only pay off on real work: about a megapixel per thread.
  size_t Pixels = 0;
  for (const TAnimFrame& Frame : Frames) Pixels += Frame.Indices.size();
  const size_t Threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, Frames.size(),
                                           Pixels / 1000000 + 1});
  std::vector<std::thread> Helpers;
  for (size_t T = 1; T < Threads; ++T) Helpers.emplace_back(Work);
  Work();
  for (std::thread& Helper : Helpers) Helper.join();
  if (Failure) std::rethrow_exception(Failure);
  return Codes;
}

}  // namespace

std::vector<uint8_t> InterlacedRows(const std::vector<uint8_t>& Pixels, int Width, int Height) {
  std::vector<uint8_t> Rows;
  Rows.reserve(Pixels.size());
  static const int Start[] = {0, 4, 2, 1};
  static const int Step[] = {8, 8, 4, 2};
  for (int Pass = 0; Pass < 4; ++Pass)
    for (int Y = Start[Pass]; Y < Height; Y += Step[Pass])
      Rows.insert(Rows.end(), Pixels.begin() + static_cast<ptrdiff_t>(Y) * Width,
                  Pixels.begin() + static_cast<ptrdiff_t>(Y + 1) * Width);
  return Rows;
}

std::vector<uint8_t> WriteAnimation(const TAnimation& Animation, const std::vector<TRgb>& GivenGlobal) {
  const std::vector<TRgb>& Global =
      !GivenGlobal.empty() || Animation.Frames.empty() ? GivenGlobal : Animation.Frames.front().Colors;
  TOut Out;
  Out.Text("GIF89a");
  Out.Word(Animation.Width);
  Out.Word(Animation.Height);
  const int GlobalBits = TableBits(Global.size());
  Out.Byte(static_cast<uint8_t>(Global.empty() ? 0 : TableFlag | (GlobalBits - 1) << 4 | (GlobalBits - 1)));
  Out.Byte(0);  // background index
  Out.Byte(0);  // aspect ratio
  if (!Global.empty()) Out.Table(Global, GlobalBits);
  if (Animation.Loop) {
    Out.Byte(ExtensionIntroducer);
    Out.Byte(ApplicationLabel);
    Out.Byte(11);
    Out.Text("NETSCAPE2.0");
    Out.Byte(3);
    Out.Byte(1);
    Out.Word(*Animation.Loop);
    Out.Byte(0);
  }
  const std::vector<std::vector<uint8_t>> Codes = AllFrameCodes(Animation.Frames);
  for (size_t K = 0; K < Animation.Frames.size(); ++K) WriteFrame(Out, Animation.Frames[K], Global, Codes[K]);
  WriteComment(Out, Animation.Comment);
  Out.Byte(Trailer);
  return Out.Take();
}
