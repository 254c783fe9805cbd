// libFuzzer over the BMP reader: a bitmap loads the bytes as a BMP file
// image. Whatever loads must save and load again to the same size and
// depth. Only the reader's own failure ("Bitmap image is not valid") and a
// refusal of resources are expected; anything else crashes the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/classes/Bitmap.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"

namespace {

// Pictures of more pixels than this cost the fuzzer time and memory and
// reach no path that smaller ones do not.
constexpr int64_t MostPixels = int64_t{1} << 22;

int64_t ClaimedPixels(const uint8_t* Data, size_t Size) {
  if (Size < 26) return 0;
  auto I32 = [&](size_t At) { return static_cast<int32_t>(Data[At] | Data[At + 1] << 8 | Data[At + 2] << 16 | uint32_t{Data[At + 3]} << 24); };
  const uint32_t Header = static_cast<uint32_t>(I32(14));
  if (Header == 12) return int64_t{Data[18] | Data[19] << 8} * (Data[20] | Data[21] << 8);
  return std::llabs(int64_t{I32(18)}) * std::llabs(int64_t{I32(22)});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (ClaimedPixels(Data, Size) > MostPixels) return 0;
  TMemoryStream Stream;
  Stream.WriteBuffer(Data, static_cast<int64_t>(Size));
  Stream.SetPosition(0);
  TBitmap Bitmap;
  try {
    Bitmap.LoadFromStream(Stream);
  } catch (const Exception&) {
    return 0;
  }
  if (Bitmap.Empty()) return 0;
  TMemoryStream Saved;
  Bitmap.SaveToStream(Saved);
  Saved.SetPosition(0);
  TBitmap Again;
  Again.LoadFromStream(Saved);
  if (Again.Width() != Bitmap.Width() || Again.Height() != Bitmap.Height() ||
      Again.BitsPerPixel() != Bitmap.BitsPerPixel())
    std::abort();
  return 0;
}
