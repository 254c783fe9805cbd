#pragma once
// The GIF files the codec is measured on: the corpus's photographs and
// animations, and a 1920x1080, 30-frame, 256-colour animation of plasma
// fractals (dithered, so its statistics are a photograph's) made once with
// ImageMagick and cached beside the benchmark.
#include <cstdint>
#include <string>
#include <vector>

#include "GifFrames.h"

struct TBenchInput {
  std::string Name;
  std::vector<uint8_t> File;
  std::vector<lzwtest::TGifFrame> Frames;
  uint64_t Pixels = 0;
};

std::vector<TBenchInput> CorpusInputs();
TBenchInput LargeAnimationInput();
