// The codec table: for each row, the engine beside giflib in the same run,
// measured the same way, in turns (see PairTiming.h).
//
// Decode: the file in memory to every frame's indices: our reader and
//   DecodeToDIBStream of each frame (into one reused stream) beside giflib's
//   DGifOpen and DGifSlurp.
// Encode: each frame's indices to a code stream: LZWEncode of the frame's DIB
//   at its own depth beside EGifPutLine of the same indices, giflib's table
//   holding 2, 16 or 256 entries so that both use the same minimum code size.
//
// Ratios are giflib's time over ours: above 1 we are faster. For steadier
// figures pin the run to one core: taskset -c 3 build/release/bench/codec/bench-codec
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CodecPictures.h"
#include "GiflibPeer.h"
#include "PairTiming.h"
#include "gif/GIFImg.h"
#include "gif/LzwStreams.h"
#include "platform/classes/Stream.h"

namespace {

struct TTarget {
  const char* Row;
  double Decode;
};
constexpr TTarget Targets[] = {{"a", 7},         {"h", 2.1},       {"b", 3},       {"c dither", 10},
                               {"c flat", 16},   {"d dither", 5},  {"d flat", 11}};
constexpr double EncodeTarget = 2;

double TargetOf(const std::string& Row) {
  for (const TTarget& t : Targets)
    if (Row == t.Row) return t.Decode;
  return 0;
}

void DecodeEveryFrame(TMemoryStream& Source, TMemoryStream& DIB) {
  TGIFImage image;
  Source.SetPosition(0);
  image.ReadStream(static_cast<int32_t>(Source.Size()), Source, false);
  for (int i = 0; i < image.Count(); ++i) image.Frames(i)->DecodeToDIBStream(DIB);
}

// A frame as our encoder takes it: a DIB header and its pixel rows.
struct TDibFrame {
  BITMAPINFOHEADER Header;
  std::vector<uint8_t> Pixels;
};

std::vector<TDibFrame> DibFrames(TMemoryStream& Source) {
  TGIFImage image;
  Source.SetPosition(0);
  image.ReadStream(static_cast<int32_t>(Source.Size()), Source, false);
  std::vector<TDibFrame> frames;
  TMemoryStream dib;
  for (int i = 0; i < image.Count(); ++i) {
    image.Frames(i)->DecodeToDIBStream(dib);
    TDibFrame frame;
    std::memcpy(&frame.Header, dib.Memory() + sizeof(BITMAPFILEHEADER), sizeof frame.Header);
    uint32_t offset;
    std::memcpy(&offset, dib.Memory() + 10, sizeof offset);
    frame.Pixels.assign(dib.Memory() + offset, dib.Memory() + dib.Size());
    frames.push_back(std::move(frame));
  }
  return frames;
}

const char* Verdict(double Ratio, double Target) { return Ratio >= Target ? "met" : "NOT met"; }

// Arguments name the rows to run ("a", "c flat"); none runs them all.
bool Wanted(const std::string& Row, int argc, char** argv) {
  if (argc < 2) return true;
  for (int i = 1; i < argc; ++i)
    if (Row == argv[i]) return true;
  return false;
}

// The GIF framing around giflib's code stream: header, screen, table, image descriptor, trailer.
uint64_t GiflibFraming(int Colors) { return 6 + 7 + 3 * static_cast<uint64_t>(Colors) + 10 + 1; }

}  // namespace

int main(int argc, char** argv) {
  std::printf("%-9s %-32s %7s | %8s %8s %-20s %6s | %8s %8s %-20s %10s %10s\n", "row", "picture", "Mpixels",
              "dec ms", "giflib", "x giflib (spread)", "target", "enc ms", "giflib", "x giflib (spread)", "our bytes",
              "giflib");
  for (const TCodecPicture& picture : CodecPictures()) {
    if (!Wanted(picture.Row, argc, argv)) continue;
    TMemoryStream source;
    source.WriteBuffer(picture.File.data(), static_cast<int64_t>(picture.File.size()));
    TMemoryStream dib;
    const TPairResult decode = MeasurePair([&] { DecodeEveryFrame(source, dib); },
                                           [&] { GiflibDecodeAll(picture.File); });

    const std::vector<TDibFrame> ours = DibFrames(source);
    const std::vector<TGiflibPicture> theirs = GiflibFrames(picture.File);
    if (ours.size() != theirs.size()) {
      std::fprintf(stderr, "%s: %zu frames here, %zu in giflib\n", picture.Name.c_str(), ours.size(), theirs.size());
      return 1;
    }
    uint64_t pixels = 0, ourBytes = 0, theirBytes = 0;
    for (const TGiflibPicture& frame : theirs) pixels += static_cast<uint64_t>(frame.Width) * frame.Height;
    const TPairResult encode = MeasurePair(
        [&] {
          ourBytes = 0;
          for (const TDibFrame& frame : ours) {
            TMemoryStream codes;
            LZWEncode(codes, frame.Header, false, frame.Pixels.data(), {});
            ourBytes += static_cast<uint64_t>(codes.Size());
          }
        },
        [&] {
          theirBytes = 0;
          for (size_t i = 0; i < theirs.size(); ++i) {
            const int colors = 1 << ours[i].Header.biBitCount;
            theirBytes += GiflibEncode(theirs[i], colors) - GiflibFraming(colors);
          }
        });

    const double target = TargetOf(picture.Row);
    std::printf("%-9s %-32s %7.1f | %8.2f %8.2f %-20s %6.1f | %8.2f %8.2f %-20s %10llu %10llu\n", picture.Row.c_str(),
                picture.Name.c_str(), static_cast<double>(pixels) / 1e6, decode.OurSeconds * 1e3,
                decode.PeerSeconds * 1e3, RatioText(decode).c_str(), target, encode.OurSeconds * 1e3,
                encode.PeerSeconds * 1e3, RatioText(encode).c_str(), static_cast<unsigned long long>(ourBytes),
                static_cast<unsigned long long>(theirBytes));
    std::printf("%-9s decode %s, encode %s\n", "", Verdict(decode.Median(), target),
                Verdict(encode.Median(), EncodeTarget));
    std::fflush(stdout);
  }
  return 0;
}
