#pragma once
// A test that needs a program it cannot find fails and names it: a run
// without the peers is not a green run.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/support/ChildProcess.h"

namespace support {

// ASSERT_TRUE(support::Installed({"Xvfb", "xdotool"}));
inline ::testing::AssertionResult Installed(std::initializer_list<std::string> Programs) {
  std::string Missing;
  for (const std::string& Program : Programs)
    if (!ProgramInstalled(Program)) Missing += (Missing.empty() ? "" : ", ") + Program;
  if (Missing.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not installed: " << Missing
                                       << " (bash scripts/deps.sh installs what scripts/packages.txt lists)";
}

}  // namespace support
