#pragma once
// A progress bar on standard error for work that takes more than a second,
// drawn only when standard error is a terminal.
#include <chrono>
#include <cstddef>
#include <string>

class TProgressBar {
 public:
  TProgressBar(std::string Label, size_t Total);
  ~TProgressBar();
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;
  void Update(size_t Done);

 private:
  using TClock = std::chrono::steady_clock;
  std::string FLabel;
  size_t FTotal;
  bool FTerminal;
  bool FShown = false;
  TClock::time_point FStart = TClock::now();
  TClock::time_point FDrawn{};
};
