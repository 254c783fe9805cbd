#pragma once
// Programs timed as people run them: one process each, wall time, the best
// of a few runs taken in turns with the other programs of the same row.
#include <string>
#include <vector>

std::string Quoted(const std::string& Text);
// Wall seconds of one run of Command through the shell; negative when it fails.
double RunSeconds(const std::string& Command);
// The best of Runs runs of each command, the commands taken in turns.
std::vector<double> BestSeconds(const std::vector<std::string>& Commands, int Runs);
std::vector<uint8_t> FileBytes(const std::string& Path);
