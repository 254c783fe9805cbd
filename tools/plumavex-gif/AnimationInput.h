#pragma once
// The frames encode takes in: GIF animations (their frames as stored),
// BMP and PNG pictures (indices kept where they have a table, colours
// reduced where they have more), and the manifest frames writes.
#include <optional>
#include <string>

#include "imaging/ColorReduction.h"
#include "tools/plumavex-gif/Animation.h"

struct TInputOptions {
  // Set when the command line names a method: pictures with a table of
  // their own are reduced again by it too.
  std::optional<TReductionMethod> Method;
  bool Dither = false;
};

// Appends File's frames ("-" for standard input). The first GIF or manifest
// sets the loop count; the screen grows to hold every frame. Failures are
// exceptions with the engine's or the file's message.
void AddInput(TAnimation& Animation, const std::string& File, const TInputOptions& Options);

class TGIFFrame;

// A frame's placement, timing, transparency, interlace and comments as the
// file gives them, without its pixels.
TAnimFrame GifFrameProperties(TGIFFrame& Frame);

// A GIF picture in the model as the tool's animation.
TAnimation AnimationFromGif(const std::vector<uint8_t>& Bytes);
