// Measures the saver as a user runs it, on Xvfb:
//  - the time from start to the first composed frame on the screen, with the
//    built-in animation, the largest corpus animation, and 1920 x 1080
//    animations of 10, 30 and 100 frames;
//  - at 1920 x 1080, the CPU time per shown frame of the saver and of the X
//    server while it plays a 1920 x 1080, 30-frame, 25 fps animation, beside
//    gifview (gifsicle) playing the same file with every frame cached, the
//    two interleaved over several rounds;
//  - the peak memory of the saver and of gifview playing the 10, 30, 100 and
//    300 frame animations, and what the X server grew by meanwhile (gifview keeps
//    its frames there);
//  - the same animation in the screen-saver daemon's display mode, drawn into
//    the root window and scaled down into a 320 x 240 preview window.
// Frames shown are counted from the server's damage reports on the player's
// window, so both players are counted the same way. The animations are made
// here, at run time, with ImageMagick and gifsicle.
//
//   bench-saver [SECONDS [ROUNDS]]  (default 4 seconds of playback, 3 rounds)
// Our own header first: Xlib defines Status, None and more as macros.
#include "tests/support/XServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace support;
using Clock = std::chrono::steady_clock;

namespace {

// User plus system CPU time of a process, in seconds.
double CpuSeconds(pid_t Pid) {
  std::ifstream stat("/proc/" + std::to_string(Pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoul(field);
    if (i == 15) stime = std::stoul(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

class TDamageCounter {
 public:
  TDamageCounter(const std::string& DisplayName, unsigned long Window) {
    FDisplay = XOpenDisplay(DisplayName.c_str());
    int error = 0;
    XDamageQueryExtension(FDisplay, &FEventBase, &error);
    FDamage = XDamageCreate(FDisplay, Window, XDamageReportNonEmpty);
    XFlush(FDisplay);
  }
  ~TDamageCounter() {
    XDamageDestroy(FDisplay, FDamage);
    XCloseDisplay(FDisplay);
  }
  // Runs for Duration. A frame may reach the window in several requests, so
  // reports closer together than a frame could be are one frame; the damage
  // is taken away at once, so the next frame reports anew.
  int CountFrames(std::chrono::milliseconds Duration) {
    constexpr auto SameFrame = 8ms;
    int frames = 0;
    Clock::time_point last{};
    const auto end = Clock::now() + Duration;
    while (Clock::now() < end) {
      while (XPending(FDisplay) > 0) {
        XEvent event;
        XNextEvent(FDisplay, &event);
        if (event.type == FEventBase + XDamageNotify) {
          const auto now = Clock::now();
          if (now - last > SameFrame) ++frames;
          last = now;
          XDamageSubtract(FDisplay, FDamage, None, None);
        }
      }
      XFlush(FDisplay);
      std::this_thread::sleep_for(2ms);
    }
    return frames;
  }

 private:
  Display* FDisplay = nullptr;
  int FEventBase = 0;
  Damage FDamage = 0;
};

struct TPlayback {
  int Frames = 0;
  double PlayerCpu = 0;
  double ServerCpu = 0;
};

TPlayback MeasurePlayback(const TXvfbServer& Server, pid_t Player, unsigned long Window, double Seconds) {
  TPlayback result;
  // Past the second loop of 30 frames at 25 fps: every frame decoded, and
  // kept as the player keeps it (ours from a frame's second showing on).
  std::this_thread::sleep_for(3500ms);
  TDamageCounter counter(Server.DisplayName(), Window);
  const double player0 = CpuSeconds(Player);
  const double server0 = CpuSeconds(Server.Pid());
  result.Frames = counter.CountFrames(std::chrono::milliseconds(static_cast<int>(Seconds * 1000)));
  result.PlayerCpu = CpuSeconds(Player) - player0;
  result.ServerCpu = CpuSeconds(Server.Pid()) - server0;
  return result;
}

TPlayback MeasurePlayback(const TXvfbServer& Server, pid_t Player, const std::string& WindowPattern,
                          double Seconds) {
  const std::string window = WaitForWindow(Server, WindowPattern, 10s);
  if (window.empty()) return {};
  return MeasurePlayback(Server, Player, std::stoul(window), Seconds);
}

// The display mode drawing into Window (root: -root), ended as the daemon ends it.
TPlayback MeasureDisplayMode(const TXvfbServer& Server, unsigned long Window, bool Root, const fs::path& Scratch,
                             double Seconds) {
  const std::vector<std::string> arguments =
      Root ? std::vector<std::string>{PLUMAVEX_PROGRAM, "-root"}
           : std::vector<std::string>{PLUMAVEX_PROGRAM, "-window-id", std::to_string(Window)};
  const auto mode = Server.Start(arguments, {-1, {{"XDG_CONFIG_HOME", (Scratch / "config").string()}}});
  const TPlayback result = MeasurePlayback(Server, mode->Pid(), Window, Seconds);
  ::kill(mode->Pid(), SIGTERM);
  mode->Wait(3s);
  return result;
}

// A field of /proc/PID/status ("VmHWM", "VmRSS"), in kB; 0 when missing.
long StatusKilobytes(pid_t Pid, const std::string& Field) {
  std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(Field + ":", 0) == 0) return std::atol(line.c_str() + Field.size() + 1);
  return 0;
}

TChildOptions SaverOptions(const fs::path& Scratch) {
  return {-1,
          {{"XDG_CONFIG_HOME", (Scratch / "config").string()},
           {"PLUMAVEX_INSTANCE_LOCK", (Scratch / "lock").string()}}};
}

void ChooseGif(const fs::path& Scratch, const std::string& GifFile) {
  std::ofstream(Scratch / "config" / "plumavex.INI") << "[Config]\nGif=" << GifFile << "\n";
}

// Milliseconds from start until the picture's area of the screen (Width x
// Height centred) is not all black: the whole of it up to 512 x 512, so a
// first frame drawn only near its edges counts (gifplayer-muybridge.gif
// starts as a black terminal with prompts down its left side), else the
// middle 256 x 256, so polling a large picture does not load the server.
double TimeToFirstFrame(const TXvfbServer& Server, const std::string& GifFile, int Width, int Height,
                        const fs::path& Scratch) {
  ChooseGif(Scratch, GifFile);
  Display* display = XOpenDisplay(Server.DisplayName().c_str());
  const bool whole = Width <= 512 && Height <= 512;
  const int w = whole ? Width : std::min(Width, 256), h = whole ? Height : std::min(Height, 256);
  const int left = Server.Width() / 2 - w / 2, top = Server.Height() / 2 - h / 2;
  const auto start = Clock::now();
  const auto saver = Server.Start({PLUMAVEX_PROGRAM, "/S"}, SaverOptions(Scratch));
  double elapsed = -1;
  while (Clock::now() - start < 10s && elapsed < 0) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, w, h, AllPlanes, ZPixmap);
    for (int y = 0; image != nullptr && y < h && elapsed < 0; ++y)
      for (int x = 0; x < w; ++x)
        if ((XGetPixel(image, x, y) & 0xFFFFFF) != 0) {
          elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
          break;
        }
    if (image != nullptr) XDestroyImage(image);
    std::this_thread::sleep_for(1ms);
  }
  XCloseDisplay(display);
  Server.Run("xdotool key space");
  saver->Wait(3s);
  return elapsed;
}

// Median, least and greatest of a round's figures.
struct TSpread {
  double Median = 0, Least = 0, Greatest = 0;
};

TSpread SpreadOf(std::vector<double> Values) {
  if (Values.empty()) return {};
  std::sort(Values.begin(), Values.end());
  const size_t n = Values.size();
  const double median = n % 2 == 1 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
  return {median, Values.front(), Values.back()};
}

std::string Text(const TSpread& S, const char* Unit) {
  char text[96];
  std::snprintf(text, sizeof text, "%.2f %s (%.2f-%.2f)", S.Median, Unit, S.Least, S.Greatest);
  return text;
}

struct TPeakMemory {
  long PlayerKb = 0;        // the player's VmHWM
  long PlayingKb = 0;       // the player's VmRSS after a loop, what it holds while it plays
  long ServerGrowthKb = 0;  // the X server's VmRSS at the end less at the start
};

// Plays Arguments on a fresh 1920 x 1080 server long enough for every frame
// to be shown at least once, then reads the player's peak.
TPeakMemory PeakWhilePlaying(const std::vector<std::string>& Arguments, TChildOptions Options, int Frames) {
  TXvfbServer server(1920, 1080);
  if (!server.Running()) return {};
  const long serverBefore = StatusKilobytes(server.Pid(), "VmRSS");
  const auto player = server.Start(Arguments, std::move(Options));
  std::this_thread::sleep_for(2s + Frames * 60ms);
  TPeakMemory result{StatusKilobytes(player->Pid(), "VmHWM"), StatusKilobytes(player->Pid(), "VmRSS"),
                     StatusKilobytes(server.Pid(), "VmRSS") - serverBefore};
  ::kill(player->Pid(), SIGTERM);
  player->Wait(3s);
  return result;
}

void Report(const char* Name, const TPlayback& P, double Seconds) {
  const double frames = P.Frames > 0 ? P.Frames : 1;
  std::printf("%-10s frames shown %4d (%.1f fps, 25 expected)  player %.2f ms CPU/frame (%.0f%% of a core)  "
              "X server %.2f ms CPU/frame\n",
              Name, P.Frames, P.Frames / Seconds, 1000 * P.PlayerCpu / frames, 100 * P.PlayerCpu / Seconds,
              1000 * P.ServerCpu / frames);
}

double TotalMsPerFrame(const TPlayback& P) {
  return 1000 * (P.PlayerCpu + P.ServerCpu) / (P.Frames > 0 ? P.Frames : 1);
}

// 1920 x 1080 frames of photographic noise, 40 ms each: Count frames made
// from the 30 distinct ones, cycled.
bool MakeAnimations(const fs::path& Scratch) {
  const std::string commands =
      "cd '" + Scratch.string() + "' && convert -size 1920x1080 plasma:fractal -seed 7 -colors 256 base.png && "
      "for i in $(seq 0 29); do convert base.png -roll +$((i*64))+$((i*24)) -colors 256 f$(printf %02d $i).gif; done && "
      "convert -delay 4 f*.gif -loop 0 hd-30.gif && "
      "gifsicle --delay 4 --loopcount=forever f0?.gif > hd-10.gif && "
      "gifsicle --delay 4 --loopcount=forever $(for i in $(seq 0 99); do printf 'f%02d.gif ' $((i%30)); done) > hd-100.gif && "
      "gifsicle --delay 4 --loopcount=forever $(for i in $(seq 0 299); do printf 'f%02d.gif ' $((i%30)); done) > hd-300.gif";
  // A minute or more on a loaded machine.
  return RunShell(commands, 10 * 60 * 1000).ExitStatus == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const fs::path scratch = fs::temp_directory_path() / ("plumavex-bench-saver-" + std::to_string(::getpid()));
  fs::create_directories(scratch / "config");
  if (!MakeAnimations(scratch)) {
    fs::remove_all(scratch);
    return std::fprintf(stderr, "bench-saver: ImageMagick or gifsicle could not make the animations\n"), 1;
  }
  const int frameCounts[] = {10, 30, 100};
  // Peak memory is read one step further, to show where it stops growing.
  const int memoryFrameCounts[] = {10, 30, 100, 300};
  auto hd = [&](int Frames) { return (scratch / ("hd-" + std::to_string(Frames) + ".gif")).string(); };

  std::printf("time to first frame, median of %d rounds (least-greatest):\n", rounds);
  {
    TXvfbServer server(1280, 1024);
    if (!server.Running()) return std::fprintf(stderr, "bench-saver: Xvfb did not start\n"), 1;
    const std::string largest = std::string(PLUMAVEX_CORPUS_DIR) + "/real/gifplayer-muybridge.gif";
    std::vector<double> builtIn, muybridge;
    for (int r = 0; r < rounds; ++r) {
      builtIn.push_back(TimeToFirstFrame(server, "", 68, 97, scratch));
      muybridge.push_back(TimeToFirstFrame(server, largest, 472, 298, scratch));
    }
    std::printf("  built-in animation           %s\n", Text(SpreadOf(builtIn), "ms").c_str());
    std::printf("  gifplayer-muybridge.gif      %s\n", Text(SpreadOf(muybridge), "ms").c_str());
  }

  TXvfbServer server(1920, 1080);
  if (!server.Running()) return std::fprintf(stderr, "bench-saver: Xvfb did not start\n"), 1;
  for (int frames : frameCounts) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) times.push_back(TimeToFirstFrame(server, hd(frames), 1920, 1080, scratch));
    std::printf("  1920 x 1080 x %-3d            %s\n", frames, Text(SpreadOf(times), "ms").c_str());
  }

  std::printf("peak memory while playing 1920 x 1080 (player's VmHWM; its VmRSS after a loop; X server growth):\n");
  for (int frames : memoryFrameCounts) {
    ChooseGif(scratch, hd(frames));
    const TPeakMemory ours = PeakWhilePlaying({PLUMAVEX_PROGRAM, "/S"}, SaverOptions(scratch), frames);
    const TPeakMemory peer = PeakWhilePlaying(
        {"gifview", "-a", "--memory-limit", "4000", "-g", "+0+0", "--name", "peer", hd(frames)}, {}, frames);
    std::printf("  x %-3d  plumavex %6.1f MB (playing %.1f, server +%.1f MB)   gifview %6.1f MB (playing %.1f, "
                "server +%.1f MB)   ratio %.2f, with the servers' growth %.2f\n",
                frames, ours.PlayerKb / 1024.0, ours.PlayingKb / 1024.0, ours.ServerGrowthKb / 1024.0,
                peer.PlayerKb / 1024.0, peer.PlayingKb / 1024.0, peer.ServerGrowthKb / 1024.0, peer.PlayerKb > 0 ? double(ours.PlayerKb) / peer.PlayerKb : 0.0,
                peer.PlayerKb + peer.ServerGrowthKb > 0
                    ? double(ours.PlayerKb + ours.ServerGrowthKb) / double(peer.PlayerKb + peer.ServerGrowthKb)
                    : 0.0);
  }

  // The two players take turns, so a busy machine weighs on both alike.
  ChooseGif(scratch, hd(30));
  std::vector<double> ourMs, peerMs, ratios;
  for (int r = 0; r < rounds; ++r) {
    TPlayback ours;
    {
      const auto saver = server.Start({PLUMAVEX_PROGRAM, "/S"}, SaverOptions(scratch));
      ours = MeasurePlayback(server, saver->Pid(), "^ScrnFrm$", seconds);
      server.Run("xdotool key space");
      saver->Wait(3s);
    }
    TPlayback peer;
    {
      const auto gifview =
          server.Start({"gifview", "-a", "--memory-limit", "4000", "-g", "+0+0", "--name", "peer", hd(30)});
      peer = MeasurePlayback(server, gifview->Pid(), "gifview", seconds);
    }
    Report("plumavex", ours, seconds);
    Report("gifview", peer, seconds);
    ourMs.push_back(TotalMsPerFrame(ours));
    peerMs.push_back(TotalMsPerFrame(peer));
    ratios.push_back(peerMs.back() > 0 ? ourMs.back() / peerMs.back() : 0.0);
  }

  Display* display = XOpenDisplay(server.DisplayName().c_str());
  const unsigned long root = DefaultRootWindow(display);
  const TPlayback onRoot = MeasureDisplayMode(server, root, true, scratch, seconds);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  const unsigned long preview =
      XCreateWindow(display, root, 0, 0, 320, 240, 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect, &attributes);
  XMapRaised(display, preview);
  XSync(display, False);
  const TPlayback inPreview = MeasureDisplayMode(server, preview, false, scratch, seconds);
  XCloseDisplay(display);
  Report("mode/root", onRoot, seconds);
  Report("mode/320", inPreview, seconds);

  std::printf("CPU per shown frame of 1920 x 1080 x 30, player + X server, median of %d rounds (least-greatest):\n"
              "  plumavex %s, gifview %s, ratio %s\n",
              rounds, Text(SpreadOf(ourMs), "ms").c_str(), Text(SpreadOf(peerMs), "ms").c_str(),
              Text(SpreadOf(ratios), "x").c_str());
  fs::remove_all(scratch);
  return 0;
}
