/*
 * Times two callables against each other and sums up the rounds. One run of each sets the block
 * size, the rounds then fill the list of ratios, and median, low and high are worked out from that
 * list on each call.
 */
#include "PairTiming.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using TClock = std::chrono::steady_clock;

double SecondsOf(const std::function<void()>& Work, int Runs) {
  const auto start = TClock::now();
  for (int i = 0; i < Runs; ++i) Work();
  return std::chrono::duration<double>(TClock::now() - start).count();
}

// Sorts its own copy, so the caller's values stay in round order. An even count averages the
// middle two: 1, 2, 4, 9 gives 3.
double MedianOf(std::vector<double> Values) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const size_t n = Values.size();
  return n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

}  // namespace

double TPairResult::Median() const { return MedianOf(Ratios); }
double TPairResult::Low() const { return Ratios.empty() ? 0 : *std::min_element(Ratios.begin(), Ratios.end()); }
double TPairResult::High() const { return Ratios.empty() ? 0 : *std::max_element(Ratios.begin(), Ratios.end()); }

TPairResult MeasurePair(const std::function<void()>& Ours, const std::function<void()>& Peer, int Rounds,
                        double BlockSeconds) {
  const double slower = std::max(SecondsOf(Ours, 1), SecondsOf(Peer, 1));
  // If the slower side took 0.05 s, a 0.12 s block needs 2.4 runs, rounded up to 3. The 1e-9 floor
  // prevents a division by zero when the clock saw no time pass.
  const int runs = std::max(1, static_cast<int>(std::ceil(BlockSeconds / std::max(slower, 1e-9))));
  TPairResult result;
  std::vector<double> ours, peer;
  for (int round = 0; round < Rounds; ++round) {
    double a, b;
    if (round % 2 == 0) {
      a = SecondsOf(Ours, runs);
      b = SecondsOf(Peer, runs);
    } else {
      b = SecondsOf(Peer, runs);
      a = SecondsOf(Ours, runs);
    }
    ours.push_back(a / runs);
    peer.push_back(b / runs);
    // Both blocks hold the same number of runs, so the block totals give the per-run ratio.
    result.Ratios.push_back(b / a);
  }
  result.OurSeconds = MedianOf(ours);
  result.PeerSeconds = MedianOf(peer);
  return result;
}

std::string RatioText(const TPairResult& Result) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", Result.Median(), Result.Low(), Result.High());
  return text;
}
