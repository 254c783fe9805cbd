/*
 * Times shell commands by wall clock, keeping the shortest time of each and -1 for failure, and
 * has helpers to quote shell arguments and read whole files.
 */
#include "ProcessPeers.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

std::string Quoted(const std::string& Text) {
  std::string Out = "'";
  // Nothing can be escaped inside single quotes, so each one closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char C : Text) Out += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Out + "'";
}

double RunSeconds(const std::string& Command) {
  const auto Start = std::chrono::steady_clock::now();
  const int Status = std::system(Command.c_str());
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  return Status == 0 ? Seconds : -1;
}

std::vector<double> BestSeconds(const std::vector<std::string>& Commands, int Runs) {
  std::vector<double> Best(Commands.size(), 1e30);
  for (int Run = 0; Run < Runs; ++Run)
    for (size_t K = 0; K < Commands.size(); ++K) {
      // Swap the order every run, so no command always runs on a warm cache.
      const size_t At = Run % 2 == 0 ? K : Commands.size() - 1 - K;
      const double Seconds = RunSeconds(Commands[At]);
      // One failed run leaves the command at -1, even if its other runs succeed.
      Best[At] = Seconds < 0 || Best[At] < 0 ? -1 : std::min(Best[At], Seconds);
    }
  return Best;
}

std::vector<uint8_t> FileBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  // A file that can't be opened gives an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}
