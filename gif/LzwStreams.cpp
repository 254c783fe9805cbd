#include "gif/LzwStreams.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lzw/LzwDecoder.h"
#include "lzw/LzwEncoder.h"
#include "lzw/LzwError.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"
#include "platform/kernel/StringTable.h"

namespace {

TDibRows RowsOf(const BITMAPINFOHEADER& Header) { return {Header.biWidth, Header.biHeight, Header.biBitCount}; }

void ReportEnd(const TCodecProgress& Progress, uint8_t PercentDone, const std::string& Msg) {
  if (Progress) Progress(stEnd, PercentDone, Msg);
}

template <typename TFailure>
[[noreturn]] void RaiseReported(const TFailure& Failure, const TCodecProgress& Progress) {
  ReportEnd(Progress, 0, Failure.what());
  throw Failure;
}

// The codec's failure as the class library raises it, with the text of the
// string table: a block cut short is the stream's own read error.
[[noreturn]] void RaiseAsClassLibraryFailure(const ELzwError& E, const TCodecProgress& Progress) {
  switch (E.Failure()) {
    case TLzwFailure::CodeSizeRange:
      RaiseReported(EInvalidGraphicOperation(LoadStr(StringId::CodeSizeRange)), Progress);
    case TLzwFailure::CorruptData:
      RaiseReported(EInvalidGraphicOperation(LoadStr(StringId::CorruptData)), Progress);
    case TLzwFailure::Truncated:
      break;
  }
  RaiseReported(EReadError(PlatformText::SReadError), Progress);
}

// The bytes of a stream held in memory, read in place.
std::optional<std::span<const uint8_t>> MemoryOf(TStream& Source) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&Source)) return std::span<const uint8_t>(memory->Bytes());
  if (auto* view = dynamic_cast<TReadOnlyMemoryStream*>(&Source)) return view->Bytes();
  return std::nullopt;
}

// The bytes from Source's position to its end: a memory stream's own, any
// other stream's read into a copy (and Source put back where it was).
class TRestOfStream {
 public:
  explicit TRestOfStream(TStream& Source) : FStart(Source.Position()) {
    const int64_t count = std::max<int64_t>(Source.Size() - FStart, 0);
    if (const auto memory = MemoryOf(Source)) {
      FBytes = count > 0 ? memory->subspan(static_cast<size_t>(FStart), static_cast<size_t>(count))
                         : std::span<const uint8_t>();
    } else {
      FCopy.resize(static_cast<size_t>(count));
      Source.ReadBuffer(FCopy.data(), count);
      Source.SetPosition(FStart);
      FBytes = FCopy;
    }
  }
  TByteSource Source() const { return {FBytes, FStart}; }
  int64_t Start() const { return FStart; }

 private:
  int64_t FStart;
  std::vector<uint8_t> FCopy;
  std::span<const uint8_t> FBytes;
};

class TStreamSink final : public TByteSink {
 public:
  explicit TStreamSink(TStream& Stream) : FStream(Stream) {}
  void Write(const uint8_t* Bytes, size_t Count) override { FStream.WriteBuffer(Bytes, static_cast<int64_t>(Count)); }

 private:
  TStream& FStream;
};

// The codec's own begin and end reports are held back: the caller sees the
// end of a failure with the text raised here.
void DecodeFromStream(TStream& Source, const BITMAPINFOHEADER& Header, bool Interlaced, uint8_t BitsPerPixel,
                      void* Pixels, TPixelsStart Start, const TCodecProgress& Progress) {
  TCodecProgress running;
  if (Progress)
    running = [&Progress](TCodecStage Stage, uint8_t PercentDone, const std::string& Msg) {
      if (Stage == stRunning) Progress(Stage, PercentDone, Msg);
    };
  if (Progress) Progress(stBegin, 0, {});
  try {
    const TRestOfStream rest(Source);
    TByteSource codes = rest.Source();
    try {
      DecodeCodeStream(codes, RowsOf(Header), Interlaced, BitsPerPixel, Pixels, running, Start);
    } catch (...) {
      Source.SetPosition(rest.Start() + static_cast<int64_t>(codes.Consumed));
      throw;
    }
    Source.SetPosition(rest.Start() + static_cast<int64_t>(codes.Consumed));
  } catch (const ELzwError& E) {
    RaiseAsClassLibraryFailure(E, Progress);
  } catch (const std::exception& E) {
    ReportEnd(Progress, 0, E.what());
    throw;
  }
  ReportEnd(Progress, 100, {});
}

}  // namespace

void LZWDecode(TStream& Source, const BITMAPINFOHEADER& Header, bool Interlaced, uint8_t BitsPerPixel,
               void* Pixels, const TCodecProgress& Progress) {
  DecodeFromStream(Source, Header, Interlaced, BitsPerPixel, Pixels, TPixelsStart::Zeroed, Progress);
}

void LZWDecodeOverwriting(TStream& Source, const BITMAPINFOHEADER& Header, bool Interlaced, uint8_t BitsPerPixel,
                          void* Pixels, const TCodecProgress& Progress) {
  DecodeFromStream(Source, Header, Interlaced, BitsPerPixel, Pixels, TPixelsStart::Unset, Progress);
}

void LZWEncode(TStream& Dest, const BITMAPINFOHEADER& Header, bool Interlaced, const void* Pixels,
               const TCodecProgress& Progress) {
  TStreamSink sink(Dest);
  EncodeCodeStream(sink, RowsOf(Header), Interlaced, Pixels, Progress);
}
