// plumavex-gif: inspect, convert and check GIF files with the engine.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "gif/DecodeBound.h"
#include "gif/GIFImg.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/ToolOptions.h"

namespace {

// The first lines of the usage: one per command, as people type them.
std::string UsageLines(const std::vector<TToolCommand>& Commands) {
  std::string Text = "usage:\n";
  for (const TToolCommand& Command : Commands)
    Text += "  plumavex-gif " + Command.App->get_name() + " " + Command.Synopsis + "\n";
  Text += "  plumavex-gif --help | --version\n";
  Text += "  --max-pixels N with any command: the memory bound of decoded bitmaps\n";
  return Text;
}

// Returns the command the parser met, or null if it met none; the pointer leads into Commands, so
// that vector must stay unchanged while it is used.
const TToolCommand* ParsedCommand(const std::vector<TToolCommand>& Commands) {
  for (const TToolCommand& Command : Commands)
    if (Command.App->parsed()) return &Command;
  return nullptr;
}

}  // namespace

void ReportFailure(const std::string& File, const std::string& Message) {
  std::fprintf(stderr, "plumavex-gif: %s: %s\n", File.c_str(), Message.c_str());
}

void ReportNote(const std::string& Message) { std::fprintf(stderr, "plumavex-gif: %s\n", Message.c_str()); }

// Latin-1 bytes equal their code points, so those from 0x80 up need exactly two UTF-8 bytes: 0xE9
// becomes 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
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

// Registers the GIF unit, builds the commands, parses, sets the pixel bound and runs the chosen
// command. Bad usage gives ExitUsage; otherwise the result is the command's own.
int main(int argc, char** argv) {
  RegisterGIFImageUnit();
  CLI::App Tool{"Inspect, convert and check GIF files with the Plumavex engine.", "plumavex-gif"};
  Tool.set_version_flag("--version", "plumavex-gif " PLUMAVEX_VERSION);
  // Exactly one command is required, so after a successful parse ParsedCommand finds one.
  Tool.require_subcommand(1);
  // Options of the tool itself may follow the command too.
  Tool.fallthrough(true);
  uint64_t MaxPixels = DefaultGIFPixelBound;
  Tool.add_option("--max-pixels", MaxPixels,
                  "the largest bitmap, in pixels, a frame or screen may decode to; 0 for no bound")
      ->default_val(DefaultGIFPixelBound);
  const std::vector<TToolCommand> Commands = {AddInfoCommand(Tool),    AddFramesCommand(Tool),
                                              AddEncodeCommand(Tool),  AddConvertCommand(Tool),
                                              AddComposeCommand(Tool), AddCopyCommand(Tool),
                                              AddPasteCommand(Tool)};
  // Built once the commands exist, since each line takes its name from the command's App.
  const std::string Usage = UsageLines(Commands);
  const auto IsCommand = [&Commands](const std::string& Name) {
    for (const TToolCommand& Command : Commands)
      if (Command.App->get_name() == Name) return true;
    return false;
  };
  // Looked at before parsing, so that a mistyped command is named in the message. A first argument
  // starting with a dash is left to the parser.
  if (argc > 1 && argv[1][0] != '-' && !IsCommand(argv[1])) {
    std::fprintf(stderr, "plumavex-gif: unknown command '%s'\n%s", argv[1], Usage.c_str());
    return ExitUsage;
  }
  Tool.footer("\n" + Usage + "\nRun 'plumavex-gif COMMAND --help' for a command's options.");
  try {
    std::vector<std::string> Args = WithOptimizeLevels(argc, argv);
    // The parser's vector form expects the arguments without the program name.
    Args.erase(Args.begin());
    // The parser takes the arguments last first.
    std::reverse(Args.begin(), Args.end());
    Tool.parse(Args);
  } catch (const CLI::CallForHelp&) {
    // Help asked for after a command shows that command's options; otherwise the tool's own help
    // is shown. This and the other requests derive from ParseError, so their handlers must come
    // before that one.
    const TToolCommand* Command = ParsedCommand(Commands);
    std::fputs((Command != nullptr ? Command->App->help() : Tool.help()).c_str(), stdout);
    return ExitSuccess;
  } catch (const CLI::CallForAllHelp&) {
    std::fputs(Tool.help("", CLI::AppFormatMode::All).c_str(), stdout);
    return ExitSuccess;
  } catch (const CLI::CallForVersion&) {
    std::puts("plumavex-gif " PLUMAVEX_VERSION);
    return ExitSuccess;
  } catch (const CLI::ParseError& Error) {
    std::fprintf(stderr, "plumavex-gif: %s\n", Error.what());
    // The command may have been recognised before the error, as when paste lacks its OUT; then
    // only its own usage line is printed.
    const TToolCommand* Command = ParsedCommand(Commands);
    if (Command != nullptr)
      std::fprintf(stderr, "usage: plumavex-gif %s %s\n", Command->App->get_name().c_str(),
                   Command->Synopsis.c_str());
    else
      std::fputs(Usage.c_str(), stderr);
    return ExitUsage;
  }
  // The bound is known only after parsing and must be set before the command decodes anything.
  SetGIFPixelBound(MaxPixels);
  const TToolCommand* Command = ParsedCommand(Commands);
  try {
    return Command->Run();
  } catch (const EUsageError& Error) {
    // Some mistakes are found only by the running command; they are answered like parse errors,
    // with the message, its usage line and ExitUsage.
    std::fprintf(stderr, "plumavex-gif: %s\n", Error.Message.c_str());
    std::fprintf(stderr, "usage: plumavex-gif %s %s\n", Command->App->get_name().c_str(),
                 Command->Synopsis.c_str());
    return ExitUsage;
  }
}
