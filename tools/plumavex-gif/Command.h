#pragma once
// What every plumavex-gif command shares: its arguments, its exit statuses
// and the one way failures are reported.
#include <string>
#include <vector>

using TArguments = std::vector<std::string>;

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// A command line the command cannot make sense of; main prints the usage.
struct EUsageError {
  std::string Message;
};

// "plumavex-gif: FILE: MESSAGE" on standard error.
void ReportFailure(const std::string& File, const std::string& Message);

// Bytes as code points U+0000 to U+00FF, encoded in UTF-8.
std::string Latin1ToUtf8(const std::string& Bytes);
