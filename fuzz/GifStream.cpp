// libFuzzer over the GIF read path: load the bytes as the picture framework
// does (first frame decoded), then decode every frame. Only the system's own
// failures are expected; anything else is a bug and crashes the run.
#include <cstddef>
#include <cstdint>

#include "gif/DecodeBound.h"
#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"

// A few million pixels reach every path of the decoder; a tighter bound
// than the default keeps each run short.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetGIFPixelBound(1u << 22);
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
  for (int Index = 0; Index < Image.Count(); ++Index) {
    try {
      TMemoryStream DIB;
      Image.Frames(Index)->DecodeToDIBStream(DIB);
      Image.Frames(Index)->GetBitmap();
    } catch (const Exception&) {
    }
  }
  return 0;
}
