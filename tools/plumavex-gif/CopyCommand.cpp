// plumavex-gif copy FILE: puts the GIF on the clipboard and returns; a
// process of its own serves it in the background until another program
// takes the clipboard, handing it to a clipboard manager where one runs.
#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "gif/GIFImg.h"
#include "platform/user/WindowSystem.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/Display.h"
#include "platform/kernel/ScopeGuards.h"

namespace {

// The first line the server sends its starter: "ok" once it owns the clipboard, else why not.
void Tell(int Pipe, const std::string& Text) {
  const std::string line = Text + "\n";
  if (::write(Pipe, line.data(), line.size()) < 0) return;  // the starter is gone: nobody to tell
}

std::string NoDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display == nullptr || *display == '\0' ? "no X display to copy to (DISPLAY is not set)"
                                                 : std::string("the X display ") + display + " cannot be opened";
}

// Takes the clipboard with the picture: the first frame as image/bmp and
// image/png, the picture as "GIF Image", and the file's own bytes as image/gif.
void TakeClipboard(TGIFImage& Image, std::vector<uint8_t> FileBytes) {
  if (!OpenClipboard(nullptr)) throw std::runtime_error("the clipboard cannot be opened");
  EmptyClipboard();
  uint32_t Format = 0;
  std::vector<uint8_t> Data;
  HPALETTE Palette = nullptr;
  {
    TUndoOnFailure closeOnFailure([] { CloseClipboard(); });
    Image.SaveToClipboardFormat(Format, Data, Palette);
    if (Format != 0) SetClipboardData(Format, std::move(Data));
    SetClipboardData(RegisterClipboardFormatName("image/gif"), std::move(FileBytes));
  }
  // Outside the guard: a failing close on the way out is this command's failure.
  CloseClipboard();
}

// The background server: its own session, so the terminal's end does not end it.
[[noreturn]] void Serve(TGIFImage& Image, std::vector<uint8_t> FileBytes, int Pipe) {
  ::setsid();
  ::signal(SIGHUP, SIG_IGN);
  try {
    if (!ConnectToDisplay()) {
      Tell(Pipe, NoDisplay());
      ::_exit(ExitFailure);
    }
    TakeClipboard(Image, std::move(FileBytes));
  } catch (const std::exception& Error) {
    Tell(Pipe, Error.what());
    ::_exit(ExitFailure);
  }
  Tell(Pipe, "ok");
  ::close(Pipe);
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, fd);
  if (::chdir("/") != 0) { /* stays where it was */ }
  OfferClipboardToManager();
  ServeClipboardUntilLost();
  ::_exit(ExitSuccess);
}

int RunCopy(const std::string& File) {
  TGIFImage Image;
  std::vector<uint8_t> Bytes;
  try {
    Bytes = ReadInput(File);
    TMemoryStream Stream;
    Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    Stream.SetPosition(0);
    Image.LoadFromStream(Stream);
    if (Image.Count() == 0) throw std::runtime_error("the file holds no image to copy");
  } catch (const std::exception& Error) {
    ReportFailure(InputName(File), Error.what());
    return ExitFailure;
  }
  const TGIFItem& First = *Image.Frames(0)->Item();
  if (First.Width == 0 || First.Height == 0)
    ReportFailure(InputName(File), "frame 0 has no pixels (" + std::to_string(First.Width) + " x " +
                                       std::to_string(First.Height) + "): the GIF goes without a bitmap");

  int Pipe[2];
  if (::pipe(Pipe) != 0) {
    ReportFailure(InputName(File), "no pipe to the clipboard server");
    return ExitFailure;
  }
  std::fflush(nullptr);
  const pid_t Server = ::fork();
  if (Server < 0) {
    ReportFailure(InputName(File), "the clipboard server cannot be started");
    return ExitFailure;
  }
  if (Server == 0) {
    ::close(Pipe[0]);
    Serve(Image, std::move(Bytes), Pipe[1]);
  }
  ::close(Pipe[1]);
  std::string Answer;
  char Chunk[256];
  for (ssize_t n; (n = ::read(Pipe[0], Chunk, sizeof Chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    Answer.append(Chunk, static_cast<size_t>(n));
    if (Answer.find('\n') != std::string::npos) break;
  }
  ::close(Pipe[0]);
  if (!Answer.empty() && Answer.back() == '\n') Answer.pop_back();
  if (Answer != "ok") {
    ReportFailure(InputName(File), Answer.empty() ? "the clipboard server ended before it took the clipboard" : Answer);
    return ExitFailure;
  }
  return ExitSuccess;
}

}  // namespace

TToolCommand AddCopyCommand(CLI::App& Tool) {
  auto File = std::make_shared<std::string>();
  CLI::App* App = Tool.add_subcommand(
      "copy", "Put a GIF on the clipboard and return; a background process serves it until another program takes it.");
  App->add_option("FILE", *File, "the GIF file, or - for standard input")->required();
  return {App, "FILE", [File] { return RunCopy(*File); }};
}
