// plumavex-gif: inspect, convert and check GIF files with the engine.
#include <cstdio>
#include <exception>
#include <string>

#include "gif/GIFImg.h"
#include "tools/plumavex-gif/Command.h"

int RunInfo(const TArguments& Args);
int RunFrames(const TArguments& Args);
int RunEncode(const TArguments& Args);
int RunCopy(const TArguments& Args);
int RunPaste(const TArguments& Args);
int RunCompose(const TArguments& Args);

namespace {

struct TCommand {
  const char* Name;
  const char* Usage;
  int (*Run)(const TArguments& Args);
};

// One row per command; each command lives in the file named after it.
const TCommand Commands[] = {
    {"info", "info FILE [--json]", RunInfo},
    {"frames", "frames FILE DIR", RunFrames},
    {"encode", "encode OUT.gif IN.bmp [IN.bmp ...] [--method frequency|median-cut|levels-784|levels-666|mosaic|grey] [--delay MS] [--disposal N]", RunEncode},
    {"copy", "copy FILE", RunCopy},
    {"paste", "paste OUT.gif", RunPaste},
    {"compose", "compose FILE N|all OUT.bmp|DIR", RunCompose},
};

void PrintUsage() {
  std::fputs("usage:\n", stderr);
  for (const TCommand& Command : Commands) std::fprintf(stderr, "  plumavex-gif %s\n", Command.Usage);
}

}  // namespace

void ReportFailure(const std::string& File, const std::string& Message) {
  std::fprintf(stderr, "plumavex-gif: %s: %s\n", File.c_str(), Message.c_str());
}

std::string Latin1ToUtf8(const std::string& Bytes) {
  std::string Text;
  Text.reserve(Bytes.size());
  for (unsigned char Byte : Bytes) {
    if (Byte < 0x80) {
      Text += static_cast<char>(Byte);
    } else {
      Text += static_cast<char>(0xC0 | (Byte >> 6));
      Text += static_cast<char>(0x80 | (Byte & 0x3F));
    }
  }
  return Text;
}

int main(int argc, char** argv) {
  RegisterGIFImageUnit();
  if (argc < 2) {
    PrintUsage();
    return ExitUsage;
  }
  const std::string Name = argv[1];
  const TArguments Args(argv + 2, argv + argc);
  for (const TCommand& Command : Commands) {
    if (Name != Command.Name) continue;
    try {
      return Command.Run(Args);
    } catch (const EUsageError& Error) {
      std::fprintf(stderr, "plumavex-gif: %s\n", Error.Message.c_str());
      std::fprintf(stderr, "usage: plumavex-gif %s\n", Command.Usage);
      return ExitUsage;
    }
  }
  std::fprintf(stderr, "plumavex-gif: unknown command '%s'\n", Name.c_str());
  PrintUsage();
  return ExitUsage;
}
