// libFuzzer over composition: load the bytes as the picture framework does,
// then compose the logical screen frame after frame as the animator plays it,
// jump back once as a loop does, and compose the last frame from scratch.
// Only the system's own failures are expected; anything else crashes the run.
#include <cstddef>
#include <cstdint>

#include "animator/ComposeFrame.h"
#include "animator/FrameComposer.h"
#include "gif/DecodeBound.h"
#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"

namespace {
// Enough frames for every disposal to meet every other; all of a 400-frame
// seed would spend the run on one input.
constexpr int MostFrames = 12;
}

// Screens and frames of 65536 pixels reach every path; a tighter bound than the default
// keeps each run short. It bounds frames and logical screens alike.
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
  if (Image.Empty() || Image.ScreenWidth() == 0 || Image.ScreenHeight() == 0) return 0;
  const int Frames = Image.Count() < MostFrames ? Image.Count() : MostFrames;
  TFrameComposer Composer;
  TColor Transparent = NoColor;
  for (int Index : {0, 1, 2, 3, 0}) {
    if (Index >= Frames) break;
    try {
      Composer.Compose(Image, Index, 1, Transparent);
    } catch (const Exception&) {
    }
  }
  for (int Index = 0; Index < Frames; ++Index) {
    try {
      Composer.Compose(Image, Index, 1, Transparent);
    } catch (const Exception&) {
    }
  }
  try {
    ComposeFrame(Image, Frames - 1, Transparent);
  } catch (const Exception&) {
  }
  return 0;
}
