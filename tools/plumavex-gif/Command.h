#pragma once
// What every plumavex-gif command shares: its exit statuses, the one way
// failures are reported, and the files it reads and writes, where "-" is
// standard input or output.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}
class TByteBlock;

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// A command line the command cannot make sense of; main prints the usage.
struct EUsageError {
  std::string Message;
};

// A command as main runs it: the subcommand that parsed its arguments and
// what to do once it has.
struct TToolCommand {
  CLI::App* App = nullptr;
  std::string Synopsis;  // the arguments, as the usage shows them
  std::function<int()> Run;
};

TToolCommand AddInfoCommand(CLI::App& Tool);
TToolCommand AddFramesCommand(CLI::App& Tool);
TToolCommand AddEncodeCommand(CLI::App& Tool);
TToolCommand AddConvertCommand(CLI::App& Tool);
TToolCommand AddComposeCommand(CLI::App& Tool);
TToolCommand AddCopyCommand(CLI::App& Tool);
TToolCommand AddPasteCommand(CLI::App& Tool);

// "plumavex-gif: FILE: MESSAGE" on standard error.
void ReportFailure(const std::string& File, const std::string& Message);
// "plumavex-gif: MESSAGE" on standard error, for notes that do not stop the work.
void ReportNote(const std::string& Message);

// Bytes as code points U+0000 to U+00FF, encoded in UTF-8.
std::string Latin1ToUtf8(const std::string& Bytes);

// The whole file, or all of standard input for "-"; failures are exceptions
// with the system's own messages.
std::vector<uint8_t> ReadInput(const std::string& File);
// A file's bytes in a block of their own (in huge pages when large), for a
// large picture read once and used where it lies.
std::unique_ptr<TByteBlock> ReadFileBlock(const std::string& File);
// Writes Bytes atomically to File, or to standard output for "-".
void WriteOutput(const std::string& File, const std::vector<uint8_t>& Bytes);
// How a file is named in messages: "-" is "standard input" or "standard output".
std::string InputName(const std::string& File);
std::string OutputName(const std::string& File);
