#pragma once
// Pillow, the peer of the colour-reduction rows, run inside this process
// through an embedded Python interpreter: the picture is loaded once, and
// each run is one Image.quantize call, timed by the caller the same way as
// ours.
#include <string>

class TPillowPeer {
 public:
  TPillowPeer();
  ~TPillowPeer();
  TPillowPeer(const TPillowPeer&) = delete;
  TPillowPeer& operator=(const TPillowPeer&) = delete;

  // Loads a 24-bit BMP file under Name.
  void Load(const std::string& Name, const std::string& Path);
  // Reduces the picture to 256 colours by Pillow's fast octree.
  void FastOctree(const std::string& Name);
};
