/*
 * Redraws one line on standard error through a carriage return, holding back during the first
 * second; the destructor completes a bar that was shown and ends its line.
 */
#include "tools/plumavex-gif/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr auto Patience = std::chrono::seconds(1);
constexpr auto RedrawEvery = std::chrono::milliseconds(100);
constexpr int BarWidth = 30;

}  // namespace

TProgressBar::TProgressBar(std::string Label, size_t Total)
    : FLabel(std::move(Label)), FTotal(Total), FTerminal(::isatty(STDERR_FILENO) == 1) {}

TProgressBar::~TProgressBar() {
  if (!FShown) return;
  Update(FTotal);
  std::fputc('\n', stderr);
}

void TProgressBar::Update(size_t Done) {
  if (!FTerminal || FTotal == 0) return;
  const TClock::time_point Now = TClock::now();
  // The final count skips the redraw interval, but not the one-second wait.
  if (Now - FStart < Patience || (Now - FDrawn < RedrawEvery && Done < FTotal)) return;
  FDrawn = Now;
  FShown = true;
  // Capped at FTotal, so the bar stays within 30 columns; 5 of 20 fills 150 / 20 = 7.
  const int Filled = static_cast<int>(BarWidth * std::min(Done, FTotal) / FTotal);
  std::fprintf(stderr, "\r%s [%.*s%*s] %zu/%zu", FLabel.c_str(), Filled, "##############################", BarWidth - Filled,
               "", Done, FTotal);
  std::fflush(stderr);
}
