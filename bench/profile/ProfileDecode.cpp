/*
 * Times repeated decoding of one GIF file: each run parses it afresh from memory and converts
 * every frame to a DIB stream. The arguments are the path and the number of runs, and any third
 * argument adds LZW encoding of each frame to the timed work.
 */
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>
#include <chrono>
#include "gif/GIFImg.h"
#include "lzw/LzwEncoder.h"
int main(int argc, char** argv) {
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int n = atoi(argv[2]);
  bool enc = argc > 3;
  TMemoryStream src; src.WriteBuffer(b.data(), b.size());
  TMemoryStream dib;
  auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < n; ++k) {
    TGIFImage image; src.SetPosition(0);
    image.ReadStream(src.Size(), src, false);
    for (int i = 0; i < image.Count(); ++i) {
      image.Frames(i)->DecodeToDIBStream(dib);
      // The stream holds a BMP file: the info header follows the 14-byte file header, and the
      // offset of the pixels is stored at byte 10. memcpy avoids misaligned reads.
      if (enc) { TMemoryStream c; BITMAPINFOHEADER h; memcpy(&h, dib.Memory()+14, 40); uint32_t off; memcpy(&off, dib.Memory()+10,4); LZWEncode(c, h, false, dib.Memory()+off, {}); }
    }
  }
  printf("%.3f ms per run\n", std::chrono::duration<double>(std::chrono::steady_clock::now()-t0).count()*1e3/n);
}
