#pragma once
// Helpers of the picture framework's tests: a scratch folder, files, the
// ImageMagick peer, and reading a bitmap's pixels back as colours.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes/Bitmap.h"
#include "platform/classes/Graphics.h"

namespace graphicstest {

// A fresh folder under /tmp, removed with its content at destruction.
class TScratchDir {
 public:
  TScratchDir();
  ~TScratchDir();
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;
  std::string Path(const std::string& Name) const { return FPath + "/" + Name; }

 private:
  std::string FPath;
};

std::vector<uint8_t> ReadFileBytes(const std::string& Path);
void WriteFileBytes(const std::string& Path, const std::vector<uint8_t>& Bytes);

// Runs ImageMagick's convert with Arguments; fails the test when it fails.
void Convert(const std::string& Arguments);
// The peer's reading of an image file: red, green, blue bytes per pixel, rows top first.
std::vector<uint8_t> PeerRgb(const std::string& Path);

// Our reading: the same layout, through the bitmap's canvas.
std::vector<uint8_t> OurRgb(TBitmap& Bitmap);

uint32_t Le32(const std::vector<uint8_t>& Bytes, size_t At);
uint16_t Le16(const std::vector<uint8_t>& Bytes, size_t At);
void PutLe32(std::vector<uint8_t>& Bytes, size_t At, uint32_t Value);

// A bitmap loaded from bytes.
void LoadBitmapBytes(TBitmap& Bitmap, const std::vector<uint8_t>& Bytes);

// The colour at (X, Y) of a canvas, as 0x00BBGGRR.
TColor PixelAt(TCanvas& Canvas, int X, int Y);

}  // namespace graphicstest
