#pragma once
// The test's own X client beside the program under test: it owns the
// windows a screen-saver daemon or its preview would hand over, moves the
// pointer, tries grabs, and reads what the server shows (XGetImage of the
// root window). Xlib stays inside XPeer.cpp.
#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/XServer.h"

namespace shelltest {

using support::TScreenShot;

class TXPeer {
 public:
  explicit TXPeer(const std::string& Display);
  ~TXPeer();
  TXPeer(const TXPeer&) = delete;
  TXPeer& operator=(const TXPeer&) = delete;
  bool Connected() const;

  // A mapped top-level window at X, Y on the root, filled with Background
  // (0xRRGGBB) by the server; its id.
  uint64_t CreateWindow(int X, int Y, int Width, int Height, uint32_t Background);
  void DestroyWindow(uint64_t Id);
  void ResizeWindow(uint64_t Id, int Width, int Height);

  // The rectangle X, Y, Width, Height of the root window as shown.
  TScreenShot Capture(int X, int Y, int Width, int Height);

  // Whether this client can take the keyboard and the pointer: nobody else
  // holds them. Released again at once.
  bool CanGrabInput();
  // Puts the pointer at X, Y; true when the cursor shown there has a
  // visible pixel.
  bool CursorVisibleAt(int X, int Y);

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

}  // namespace shelltest
