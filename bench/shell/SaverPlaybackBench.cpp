// Measures the saver as a user runs it, on Xvfb:
//  - the time from start to the first composed frame on the screen, with the
//    built-in animation and with the largest corpus animation;
//  - at 1920 x 1080, the CPU time per shown frame of the saver and of the X
//    server while it plays a 1920 x 1080, 30-frame, 25 fps animation, beside
//    gifview (gifsicle) playing the same file with every frame cached;
//  - the same animation in the screen-saver daemon's display mode, drawn into
//    the root window and scaled down into a 320 x 240 preview window.
// Frames shown are counted from the server's damage reports on the player's
// window, so both players are counted the same way.
//
//   bench-saver [SECONDS]     (default 8 seconds of playback each)
// Our own header first: Xlib defines Status, None and more as macros.
#include "tests/support/XServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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
  std::this_thread::sleep_for(2s);  // every frame decoded and cached once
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

// Milliseconds from start until the picture's area of the screen, Width x
// Height centred, is not all black.
double TimeToFirstFrame(const TXvfbServer& Server, const std::string& GifFile, int Width, int Height,
                        const fs::path& Scratch) {
  std::ofstream(Scratch / "config" / "plumavex.INI") << "[Config]\nGif=" << GifFile << "\n";
  Display* display = XOpenDisplay(Server.DisplayName().c_str());
  const int left = Server.Width() / 2 - Width / 2, top = Server.Height() / 2 - Height / 2;
  const auto start = Clock::now();
  const auto saver = Server.Start({PLUMAVEX_PROGRAM, "/S"},
                                  {-1,
                                   {{"XDG_CONFIG_HOME", (Scratch / "config").string()},
                                    {"PLUMAVEX_INSTANCE_LOCK", (Scratch / "lock").string()}}});
  double elapsed = -1;
  while (Clock::now() - start < 10s && elapsed < 0) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, Width, Height, AllPlanes, ZPixmap);
    for (int y = 0; image != nullptr && y < Height && elapsed < 0; ++y)
      for (int x = 0; x < Width; ++x)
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

void Report(const char* Name, const TPlayback& P, double Seconds) {
  const double frames = P.Frames > 0 ? P.Frames : 1;
  std::printf("%-10s frames shown %4d (%.1f fps, 25 expected)  player %.2f ms CPU/frame (%.0f%% of a core)  "
              "X server %.2f ms CPU/frame\n",
              Name, P.Frames, P.Frames / Seconds, 1000 * P.PlayerCpu / frames, 100 * P.PlayerCpu / Seconds,
              1000 * P.ServerCpu / frames);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 8.0;
  const fs::path scratch = fs::temp_directory_path() / ("plumavex-bench-saver-" + std::to_string(::getpid()));
  fs::create_directories(scratch / "config");

  {
    TXvfbServer server(1280, 1024);
    if (!server.Running()) return std::fprintf(stderr, "bench-saver: Xvfb did not start\n"), 1;
    std::printf("time to first frame, built-in animation:        %.0f ms\n", TimeToFirstFrame(server, "", 68, 97, scratch));
    const std::string largest = std::string(PLUMAVEX_CORPUS_DIR) + "/real/gifplayer-muybridge.gif";
    std::printf("time to first frame, gifplayer-muybridge.gif:   %.0f ms\n", TimeToFirstFrame(server, largest, 472, 298, scratch));
  }

  // 30 full-screen frames of photographic noise, 40 ms each.
  const fs::path animation = scratch / "hd-30.gif";
  if (RunShell("cd '" + scratch.string() + "' && convert -size 1920x1080 plasma:fractal -seed 7 -colors 256 base.png && "
                 "for i in $(seq 0 29); do convert base.png -roll +$((i*64))+$((i*24)) -colors 256 f$(printf %02d $i).gif; done && "
                 "convert -delay 4 f*.gif -loop 0 hd-30.gif").ExitStatus != 0)
    return std::fprintf(stderr, "bench-saver: ImageMagick could not make the animation\n"), 1;

  TXvfbServer server(1920, 1080);
  std::ofstream(scratch / "config" / "plumavex.INI") << "[Config]\nGif=" << animation.string() << "\n";
  TPlayback ours;
  {
    const auto saver = server.Start({PLUMAVEX_PROGRAM, "/S"},
                                    {-1,
                                     {{"XDG_CONFIG_HOME", (scratch / "config").string()},
                                      {"PLUMAVEX_INSTANCE_LOCK", (scratch / "lock").string()}}});
    ours = MeasurePlayback(server, saver->Pid(), "^ScrnFrm$", seconds);
    server.Run("xdotool key space");
    saver->Wait(3s);
  }
  TPlayback peer;
  {
    const auto gifview =
        server.Start({"gifview", "-a", "--memory-limit", "4000", "-g", "+0+0", "--name", "peer", animation.string()});
    peer = MeasurePlayback(server, gifview->Pid(), "gifview", seconds);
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

  Report("plumavex", ours, seconds);
  Report("gifview", peer, seconds);
  Report("mode/root", onRoot, seconds);
  Report("mode/320", inPreview, seconds);
  const double ourTotal = (ours.PlayerCpu + ours.ServerCpu) / (ours.Frames > 0 ? ours.Frames : 1);
  const double peerTotal = (peer.PlayerCpu + peer.ServerCpu) / (peer.Frames > 0 ? peer.Frames : 1);
  std::printf("CPU per shown frame, player + X server: plumavex %.2f ms, gifview %.2f ms, ratio %.2f\n",
              1000 * ourTotal, 1000 * peerTotal, peerTotal > 0 ? ourTotal / peerTotal : 0.0);
  fs::remove_all(scratch);
  return 0;
}
