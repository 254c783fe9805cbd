/*
 * Moves GIF bytes between memory, images and files for the writer tests. LoadImage and SaveImage
 * go through a memory stream, so no disk is involved; the other two use binary file streams and
 * throw runtime_error when the file cannot be opened.
 */
#include "tests/gif/WriterFixtures.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test {

TGIFImage& LoadImage(TGIFImage& Image, const std::vector<uint8_t>& Bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  // Writing left the position at the end, and loading starts from the current position.
  stream.SetPosition(0);
  Image.LoadFromStream(stream);
  return Image;
}

std::vector<uint8_t> SaveImage(TGIFImage& Image) {
  TMemoryStream stream;
  Image.SaveToStream(stream);
  return stream.Bytes();
}

std::vector<uint8_t> ReadFileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream out(Path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + Path);
}

}  // namespace test
