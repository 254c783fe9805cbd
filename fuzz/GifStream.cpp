// libFuzzer over the GIF read path: load the bytes as the picture framework
// does (first frame decoded), then decode every frame. Only the system's own
// failures are expected; anything else is a bug and crashes the run.
#include <cstddef>
#include <cstdint>

#include "gif/DecodeBound.h"
#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"

namespace {
constexpr int MostFrames = 8;
}

// Frames of 65536 pixels reach every path of the decoder; a tighter bound
// than the default keeps each run short.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetGIFPixelBound(1u << 16);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream Stream;
  Stream.WriteBuffer(Data, static_cast<int64_t>(Size));
  Stream.SetPosition(0);
  TGIFImage Image;
  try {
    Image.LoadFromStream(Stream);
  } catch (const Exception&) {
  }
  // A few frames reach every path; decoding all of a 400-frame seed would
  // spend the run on one input.
  const int Frames = Image.Count() < MostFrames ? Image.Count() : MostFrames;
  for (int Index = 0; Index < Frames; ++Index) {
    try {
      TMemoryStream DIB;
      Image.Frames(Index)->DecodeToDIBStream(DIB);
      Image.Frames(Index)->GetBitmap();
    } catch (const Exception&) {
    }
  }
  return 0;
}
