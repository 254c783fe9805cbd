/*
 * Moves pictures between bytes, files and colour values so that tests can compare two independent
 * readings of one image. PeerRgb goes through the external convert program and a raw file, OurRgb
 * through the canvas, and the resulting vectors can be compared directly. The Le and Put helpers
 * read and patch little-endian header fields. File errors are thrown, while a failed conversion is
 * recorded as a test failure.
 */
#include "GraphicsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/classes/Stream.h"
#include "tests/support/ChildProcess.h"

namespace graphicstest {

TScratchDir::TScratchDir() {
  // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/pv-graphics-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  FPath = pattern;
}

TScratchDir::~TScratchDir() {
  // The overload with an error code reports failure without throwing; an exception leaving a
  // destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

std::vector<uint8_t> ReadFileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream out(Path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  // A stream that did not open fails the write as well, so this one check covers both.
  if (!out) throw std::runtime_error("cannot write " + Path);
}

void Convert(const std::string& Arguments) {
  const std::string command = "convert " + Arguments + " 2>&1";
  const support::TRunResult converted = support::RunShell(command);
  // ASSERT returns from this function only, so the caller carries on after a failure.
  ASSERT_EQ(converted.ExitStatus, 0) << command << "\n" << converted.Text();
}

std::vector<uint8_t> PeerRgb(const std::string& Path) {
  const std::string out = Path + ".rgb";
  // The quotes keep a path with spaces in one piece; the path itself may not contain a single
  // quote.
  Convert("'" + Path + "' -depth 8 rgb:'" + out + "'");
  return ReadFileBytes(out);
}

std::vector<uint8_t> OurRgb(TBitmap& Bitmap) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < Bitmap.Height(); ++y) {
    for (int x = 0; x < Bitmap.Width(); ++x) {
      const TColor c = PixelAt(Bitmap.Canvas(), x, y);
      // Red is the lowest byte: clRed, 0x0000FF, gives FF 00 00.
      rgb.push_back(static_cast<uint8_t>(c));
      rgb.push_back(static_cast<uint8_t>(c >> 8));
      rgb.push_back(static_cast<uint8_t>(c >> 16));
    }
  }
  return rgb;
}

uint32_t Le32(const std::vector<uint8_t>& Bytes, size_t At) {
  // The top byte is widened to unsigned before the shift, because 0x80 or more shifted by 24 would
  // reach the sign bit of an int. A read past the end throws from at().
  return Bytes.at(At) | Bytes.at(At + 1) << 8 | Bytes.at(At + 2) << 16 | static_cast<uint32_t>(Bytes.at(At + 3)) << 24;
}

uint16_t Le16(const std::vector<uint8_t>& Bytes, size_t At) {
  return static_cast<uint16_t>(Bytes.at(At) | Bytes.at(At + 1) << 8);
}

void PutLe32(std::vector<uint8_t>& Bytes, size_t At, uint32_t Value) {
  for (int i = 0; i < 4; ++i) Bytes.at(At + static_cast<size_t>(i)) = static_cast<uint8_t>(Value >> (8 * i));
}

void LoadBitmapBytes(TBitmap& Bitmap, const std::vector<uint8_t>& Bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  // Writing leaves the position at the end, where there would be nothing left to load.
  stream.SetPosition(0);
  Bitmap.LoadFromStream(stream);
}

TColor PixelAt(TCanvas& Canvas, int X, int Y) { return Canvas.Pixels(X, Y) & 0x00FFFFFF; }

}  // namespace graphicstest
