#pragma once
// An owned POSIX file descriptor, closed when it goes out of scope.
#include <unistd.h>

#include <utility>

class TFileDescriptor {
 public:
  TFileDescriptor() = default;
  explicit TFileDescriptor(int Handle) : FHandle(Handle) {}
  ~TFileDescriptor() { Reset(); }
  TFileDescriptor(TFileDescriptor&& Other) noexcept : FHandle(std::exchange(Other.FHandle, -1)) {}
  TFileDescriptor& operator=(TFileDescriptor&& Other) noexcept {
    if (this != &Other) {
      Reset();
      FHandle = std::exchange(Other.FHandle, -1);
    }
    return *this;
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int Handle() const { return FHandle; }
  bool IsOpen() const { return FHandle >= 0; }
  // Closes now and reports whether the close succeeded: on some file
  // systems a failed write only shows here.
  bool Close() {
    const int handle = std::exchange(FHandle, -1);
    return handle < 0 || ::close(handle) == 0;
  }
  void Reset() { Close(); }

 private:
  int FHandle = -1;
};
