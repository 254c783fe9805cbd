#pragma once
// plumavex-gif and its peers run in a scratch folder of the test's own,
// through the tests' one child-process runner, with standard input from
// bytes and both outputs captured.
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchDirectory.h"

namespace tool_test {

using TBytes = std::vector<uint8_t>;
using support::ShellQuote;
using support::TRunResult;
using test::ReadBytes;

class TScratch {
 public:
  std::string Path(const std::string& Name) const { return FDirectory / Name; }
  std::string Write(const std::string& Name, const TBytes& Bytes) const {
    const std::string Written = Path(Name);
    test::WriteFile(Written, Bytes);
    return Written;
  }

  // A shell command line run as it stands, input from Input.
  TRunResult Shell(const std::string& Command, const TBytes& Input = {}) const {
    return support::RunShell(Command, Options(Input));
  }

  // plumavex-gif with Args.
  TRunResult Tool(const std::vector<std::string>& Args, const TBytes& Input = {}) const {
    std::vector<std::string> Arguments{PLUMAVEX_GIF_TOOL};
    Arguments.insert(Arguments.end(), Args.begin(), Args.end());
    return support::RunProgram(Arguments, Options(Input));
  }

  // plumavex-gif with Args as a shell command line, for pipes.
  static std::string ToolLine(const std::vector<std::string>& Args) {
    std::string Line = ShellQuote(PLUMAVEX_GIF_TOOL);
    for (const std::string& Arg : Args) Line += " " + ShellQuote(Arg);
    return Line;
  }

 private:
  // Long enough for the largest pictures under the sanitizers on a loaded
  // machine; a run that hangs still ends the test.
  static constexpr int TimeoutMs = 300000;

  static support::TRunOptions Options(const TBytes& Input) {
    support::TRunOptions Run;
    Run.Input = Input;
    Run.TimeoutMs = TimeoutMs;
    Run.CaptureErrors = true;
    return Run;
  }

  test::TScratchDirectory FDirectory;
};

}  // namespace tool_test
