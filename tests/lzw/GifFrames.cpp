/*
 * Moves LZW code streams out of GIF files and back into them. The walk goes forward through the
 * blocks with one bounds-checked cursor and copies out an image's codes with their length bytes
 * still in place, so they fit straight into the builder, which puts a header, grey palette and
 * trailer round them.
 */
#include "GifFrames.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace lzwtest {

// A file that cannot be opened gives an empty vector, not an exception.
std::vector<uint8_t> ReadFileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

// Holds the bytes by reference, so the vector must outlive the cursor. At may be moved past the
// end by a colour table that is cut short; Has then answers false.
struct TCursor {
  const std::vector<uint8_t>& Bytes;
  size_t At = 0;
  bool Has(size_t N) const { return At + N <= Bytes.size(); }
};

// Skips sub-blocks through the terminator; false if the file ends first.
bool SkipBlocks(TCursor& C, std::vector<uint8_t>* Copy) {
  for (;;) {
    if (!C.Has(1)) return false;
    const uint8_t n = C.Bytes[C.At];
    if (!C.Has(1 + n)) return false;
    // Length byte and data are copied together, the terminator too: 02 AA BB 00 arrives as those
    // four bytes.
    if (Copy) Copy->insert(Copy->end(), C.Bytes.begin() + static_cast<long>(C.At),
                           C.Bytes.begin() + static_cast<long>(C.At + 1 + n));
    C.At += 1 + n;
    if (n == 0) return true;
  }
}

}  // namespace

std::vector<TGifFrame> WalkGifFrames(const std::vector<uint8_t>& File) {
  std::vector<TGifFrame> frames;
  TCursor c{File};
  if (!c.Has(13)) return frames;
  const uint8_t screenFlags = File[10];
  const uint8_t globalBits = (screenFlags & 0x80) ? (screenFlags & 7) + 1 : 0;
  // Three bytes per entry: 8 bits give 3 << 8 = 768 bytes, so the blocks start at 781.
  c.At = 13 + (globalBits ? 3u << globalBits : 0);
  while (c.Has(1)) {
    const uint8_t label = File[c.At++];
    if (label == 0x21) {
      if (!c.Has(1)) break;
      ++c.At;
      if (!SkipBlocks(c, nullptr)) break;
    } else if (label == 0x2C) {
      if (!c.Has(9)) break;
      TGifFrame frame;
      // Sizes are stored low byte first: 2C 01 is 0x012C = 300.
      frame.Width = File[c.At + 4] | File[c.At + 5] << 8;
      frame.Height = File[c.At + 6] | File[c.At + 7] << 8;
      const uint8_t flags = File[c.At + 8];
      frame.Interlaced = flags & 0x40;
      c.At += 9;
      if (flags & 0x80) {
        frame.BitsPerPixel = (flags & 7) + 1;
        c.At += 3u << frame.BitsPerPixel;
      } else {
        frame.BitsPerPixel = globalBits;
      }
      if (!c.Has(1)) break;
      frame.Codes.push_back(File[c.At++]);
      // A stream cut short leaves the loop before push_back, so a partly filled frame is dropped.
      if (!SkipBlocks(c, &frame.Codes)) break;
      frames.push_back(std::move(frame));
    } else {
      break;
    }
  }
  return frames;
}

// BitsPerPixel must be 1 to 8, since the header keeps it less one in three bits. Sizes keep their
// low 16 bits only.
std::vector<uint8_t> OneFrameGif(int32_t Width, int32_t Height, bool Interlaced, uint8_t BitsPerPixel,
                                 const std::vector<uint8_t>& Codes) {
  const auto lo = [](int32_t v) { return static_cast<uint8_t>(v & 0xFF); };
  const auto hi = [](int32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); };
  std::vector<uint8_t> gif{'G', 'I', 'F', '8', '9', 'a'};
  // Logical screen: size, a global table of 2^BitsPerPixel entries, background 0, aspect 0.
  gif.insert(gif.end(), {lo(Width), hi(Width), lo(Height), hi(Height),
                         static_cast<uint8_t>(0x80 | (BitsPerPixel - 1)), 0, 0});
  for (uint32_t i = 0; i < (1u << BitsPerPixel); ++i) gif.insert(gif.end(), 3, static_cast<uint8_t>(i));
  // Image descriptor at 0,0 with no local table.
  gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, lo(Width), hi(Width), lo(Height), hi(Height),
                         static_cast<uint8_t>(Interlaced ? 0x40 : 0)});
  gif.insert(gif.end(), Codes.begin(), Codes.end());
  gif.push_back(0x3B);
  return gif;
}

std::vector<std::string> CorpusFiles(const std::string& Folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder))
    if (entry.is_regular_file() && entry.path().extension() == ".gif") files.push_back(entry.path().string());
  // Directory iteration has no fixed order; sorting makes runs repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace lzwtest
