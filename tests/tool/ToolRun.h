/*
 * Gives a test a folder that lasts as long as its TScratch, and runs commands with their streams
 * tied to files in it. Tool quotes its arguments into a line through ToolLine and passes it to
 * Shell, which writes the input file, waits for the command and reads both outputs back. The three
 * stream files are reused by each run, so runs on one TScratch must not overlap, while a TRun
 * keeps its own copies.
 */
#pragma once
// Runs the built plumavex-gif (and peers) through the shell in a scratch
// folder, with standard input from bytes and both outputs captured.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tool_test {

using TBytes = std::vector<uint8_t>;

struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// A file that cannot be opened gives an empty string, just as an empty file does.
inline std::string ReadText(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

inline TBytes ReadBytes(const std::filesystem::path& Path) {
  const std::string Text = ReadText(Path);
  return TBytes(Text.begin(), Text.end());
}

inline void WriteBytes(const std::filesystem::path& Path, const TBytes& Bytes) {
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

// A single quote cannot be escaped inside single quotes, so it closes the quoting, adds an escaped
// quote and reopens: it's becomes 'it'\''s'.
inline std::string Quote(const std::string& Arg) {
  std::string Quoted = "'";
  for (char C : Arg) Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Quoted + "'";
}

class TScratch {
 public:
  // The process id keeps parallel test programs apart. Within one process a second TScratch of the
  // same Name empties and shares the first one's folder.
  explicit TScratch(const std::string& Name)
      : FDir(std::filesystem::temp_directory_path() / ("plumavex-" + Name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(FDir);
    std::filesystem::create_directories(FDir);
  }
  ~TScratch() { std::filesystem::remove_all(FDir); }
  std::string Path(const std::string& Name) const { return (FDir / Name).string(); }
  std::string Write(const std::string& Name, const TBytes& Bytes) const {
    WriteBytes(FDir / Name, Bytes);
    return Path(Name);
  }

  // A shell command line run as it stands, input from Input.
  TRun Shell(const std::string& Command, const TBytes& Input = {}) const {
    WriteBytes(FDir / ".in", Input);
    // The parentheses make the redirections cover the whole command, not just the last part of a
    // pipeline or list.
    const std::string Line = "(" + Command + ") <" + Quote(Path(".in")) + " >" + Quote(Path(".out")) + " 2>" +
                             Quote(Path(".err"));
    TRun Result;
    const int Raw = std::system(Line.c_str());
    Result.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
    Result.Out = ReadText(FDir / ".out");
    Result.Err = ReadText(FDir / ".err");
    return Result;
  }

  // plumavex-gif with Args, each quoted.
  TRun Tool(const std::vector<std::string>& Args, const TBytes& Input = {}) const {
    return Shell(ToolLine(Args), Input);
  }

  static std::string ToolLine(const std::vector<std::string>& Args) {
    std::string Line = Quote(PLUMAVEX_GIF_TOOL);
    for (const std::string& Arg : Args) Line += " " + Quote(Arg);
    return Line;
  }

 private:
  std::filesystem::path FDir;
};

}  // namespace tool_test
