#pragma once
// GIF pictures in the model, read from and saved to files or the standard streams.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TGIFImage;
class TGIFFrame;

// Loads File ("-" for standard input) into Image; the engine's exceptions pass.
void LoadGif(TGIFImage& Image, const std::string& File);

// Saves Image through its own save: atomically to File, or to standard output for "-".
void SaveGif(TGIFImage& Image, const std::string& File);

// The transparent index the frame's graphic control extension gives, if it
// gives one: what the file says, whatever colour that entry holds.
std::optional<int> FileTransparentIndex(const TGIFFrame& Frame);

// The loop count of the stream's looping block (NETSCAPE2.0 or ANIMEXTS1.0),
// found by walking its blocks; none when it has no such block.
std::optional<uint16_t> LoopCountOf(const std::vector<uint8_t>& Gif);
// The same, from the looping block the model kept with a frame or after the
// last one, for a picture whose file is not at hand.
std::optional<uint16_t> LoopCountOf(const TGIFImage& Image);
