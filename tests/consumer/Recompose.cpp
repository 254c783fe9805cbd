// recompose IN.gif OUT.gif: decodes a GIF, composes the logical screen
// after each frame and encodes those screens as the frames of a new GIF,
// then reads that back. Prints "FRAMES WIDTH HEIGHT" of what it wrote.
#include <cstdio>
#include <exception>
#include <memory>

#include "animator/ComposeFrame.h"
#include "gif/GIFImg.h"
#include "platform/classes/Bitmap.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: recompose IN.gif OUT.gif\n");
    return 2;
  }
  try {
    TGIFImage Input;
    Input.LoadFromFile(argv[1]);
    TGIFImage Output;
    for (int Index = 0; Index < Input.Count(); ++Index) {
      TColor Transparent{};
      const std::unique_ptr<TBitmap> Screen = ComposeFrame(Input, Index, Transparent);
      Output.AddFrame(Screen.get());
    }
    Output.SaveToFile(argv[2]);
    TGIFImage Written;
    Written.LoadFromFile(argv[2]);
    std::printf("%d %d %d\n", Written.Count(), Written.ScreenWidth(), Written.ScreenHeight());
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "recompose: %s\n", Error.what());
    return 1;
  }
  return 0;
}
