#pragma once
// Two pieces of work measured the same way, in turns, in one process: each
// round times a block of runs of one, then a block of the other, swapping the
// order every round so that neither always runs on a warm or a cold machine.
// The figure is the peer's time over ours (above 1: ours is faster), its
// median over the rounds and the spread from the slowest round to the fastest.
#include <functional>
#include <string>
#include <vector>

struct TPairResult {
  std::vector<double> Ratios;   // peer time / our time, one per round
  double OurSeconds = 0;        // one run, median over the rounds
  double PeerSeconds = 0;
  double Median() const;
  double Low() const;
  double High() const;
};

// Runs = how many runs each block holds: enough for the slower side's block
// to last about BlockSeconds, found from one warm-up run of each.
TPairResult MeasurePair(const std::function<void()>& Ours, const std::function<void()>& Peer, int Rounds = 7,
                        double BlockSeconds = 0.12);

// "2.41 (2.30-2.52)"
std::string RatioText(const TPairResult& Result);
