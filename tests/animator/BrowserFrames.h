/*
 * Runs the converter through a pipe, collects its whole output in memory, then reads the text
 * header for the size and copies the pixel bytes behind it. Rgb and Alpha do no range check, so
 * callers test Width first.
 */
#pragma once
// A browser's composed frame, read from its RGBA PNG through ImageMagick
// (`convert X.png pam:-`), for the comparison with our composition.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace animtest {

struct TRgbaImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgba;  // rows top first
  uint32_t Rgb(int X, int Y) const {
    const size_t I = (static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)) * 4;
    // Gives 0x00RRGGBB; the alpha byte is left to Alpha.
    return uint32_t{Rgba[I]} << 16 | uint32_t{Rgba[I + 1]} << 8 | Rgba[I + 2];
  }
  uint8_t Alpha(int X, int Y) const {
    return Rgba[(static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)) * 4 + 3];
  }
};

// Empty (Width 0) when the file cannot be read.
inline TRgbaImage ReadPng(const std::string& File) {
  TRgbaImage Image;
  // The options force four 8-bit channels even for an opaque or palette PNG, which the depth check
  // below relies on.
  const std::string Command = "convert '" + File + "' -depth 8 -type TrueColorAlpha pam:- 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(Command.c_str(), "r"), pclose);
  if (!Pipe) return Image;
  std::string Data;
  char Chunk[65536];
  size_t Got;
  while ((Got = fread(Chunk, 1, sizeof Chunk, Pipe.get())) > 0) Data.append(Chunk, Got);
  const size_t HeaderEnd = Data.find("ENDHDR\n");
  if (HeaderEnd == std::string::npos) return Image;
  std::istringstream Header(Data.substr(0, HeaderEnd));
  std::string Key;
  int Depth = 0;
  // Reads word by word, so the magic number and the keys not wanted here, with their values,
  // simply pass by.
  while (Header >> Key) {
    if (Key == "WIDTH") Header >> Image.Width;
    else if (Key == "HEIGHT") Header >> Image.Height;
    else if (Key == "DEPTH") Header >> Depth;
  }
  // Seven is the length of the end marker with its newline.
  const size_t Start = HeaderEnd + 7;
  const size_t Size = static_cast<size_t>(Image.Width) * static_cast<size_t>(Image.Height) * 4;
  // Width and Height are already filled in here, so a fresh image is returned to keep the promise
  // of Width 0 on failure.
  if (Depth != 4 || Data.size() < Start + Size) return TRgbaImage{};
  Image.Rgba.assign(Data.begin() + static_cast<std::ptrdiff_t>(Start),
                    Data.begin() + static_cast<std::ptrdiff_t>(Start + Size));
  return Image;
}

}  // namespace animtest
