#pragma once
// GIF pictures in the model, read from and saved to files or the standard streams.
#include <optional>
#include <string>

class TGIFImage;
class TGIFFrame;

// Loads File ("-" for standard input) into Image; the engine's exceptions pass.
void LoadGif(TGIFImage& Image, const std::string& File);

// Saves Image through its own save: atomically to File, or to standard output for "-".
void SaveGif(TGIFImage& Image, const std::string& File);

// The transparent index the frame's graphic control extension gives, if it
// gives one: what the file says, whatever colour that entry holds.
std::optional<int> FileTransparentIndex(const TGIFFrame& Frame);
