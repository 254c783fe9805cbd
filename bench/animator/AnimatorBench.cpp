// Paint cost per animator tick: the corpus animations, a 1920x1080
// animation of 100 partial frames (a sprite moving over a still background),
// and 1920x1080 animations of 30 and 100 full frames, whose decoded frames
// the picture keeps all of and a third of (its kept-frames limit), made at
// the first run with ImageMagick and gifsicle. A tick is what the
// saver's timer does: the virtual clock reaches the frame's time, the timer
// message advances the frame, the control composes and paints at once.
//
// Figures: ms per tick at frame 1 and at frame 99 (the kept screen makes
// them equal; composing from scratch, for comparison, grows with the frame),
// the share of one core that real-time playback takes, and, beside it, the
// peer: ImageMagick's "-coalesce" of the same file, per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animator/ComposeFrame.h"
#include "animator/FrameComposer.h"
#include "animator/GIFCtrl.h"
#include "platform/controls/Application.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/headless/HeadlessBackend.h"

namespace {

std::string PartialAnimation() {
  const std::string File = std::string(PLUMAVEX_BENCH_WORK) + "/partial-1920x1080x100.gif";
  if (!std::filesystem::exists(File)) {
    std::fprintf(stderr, "making %s ...\n", File.c_str());
    const std::string Command = std::string("sh '") + PLUMAVEX_BENCH_SCRIPT + "' '" + File + "'";
    if (std::system(Command.c_str()) != 0) return {};
  }
  return File;
}

std::string FullFrameAnimation(int Frames) {
  const std::string File = std::string(PLUMAVEX_BENCH_WORK) + "/full-1920x1080x" + std::to_string(Frames) + ".gif";
  if (!std::filesystem::exists(File)) {
    std::fprintf(stderr, "making %s ...\n", File.c_str());
    const std::string Command =
        std::string("sh '") + PLUMAVEX_FULL_FRAMES_SCRIPT + "' " + std::to_string(Frames) + " '" + File + "'";
    if (std::system(Command.c_str()) != 0) return {};
  }
  return File;
}

double CpuSeconds() {
  timespec Now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
  return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

// The saver's arrangement on the headless window system: a black form the
// size of the screen and an animator playing the file on it.
class TPlayer {
 public:
  explicit TPlayer(const std::string& File, int ScreenWidth = 1920, int ScreenHeight = 1080) {
    FBackend = &platform::headless::InstallHeadlessBackend(ScreenWidth, ScreenHeight);
    ResetApplication();
    Application->CreateForm(FForm);
    FForm->SetBounds(0, 0, ScreenWidth, ScreenHeight);
    FForm->SetColor(clBlack);
    FAnimator = new TGIFAnimator(FForm);
    FAnimator->SetParent(FForm);
    FAnimator->Image()->LoadFromFile(File);
    FForm->Show();
    FAnimator->SetAnimate(true);
    Application->ProcessMessages();
  }
  ~TPlayer() {
    Application->DestroyForms();
    ResetApplication();
  }

  TGIFAnimator& Animator() { return *FAnimator; }

  // Shows Frame without timing it; the next tick moves on from there.
  void Show(int Frame) {
    FAnimator->SetFrameIndex(static_cast<int16_t>(Frame));
    FAnimator->Repaint();
    Application->ProcessMessages();
  }

  // One timer tick: the clock reaches the shown frame's time. Returns the
  // virtual milliseconds it waited.
  uint32_t Tick() {
    const uint32_t Interval = FAnimator->Timer()->Interval();
    FBackend->AdvanceClock(Interval);
    Application->ProcessMessages();
    return Interval;
  }

 private:
  platform::headless::THeadlessBackend* FBackend = nullptr;
  TForm* FForm = nullptr;
  TGIFAnimator* FAnimator = nullptr;
};

// The ticks that move the animation from frame 0 to 1 and from 98 to 99,
// taken in turns so that a busy machine slows both alike; the counters give
// each one's mean and their ratio.
void TicksAtFrames1And99(benchmark::State& State, const std::string& File) {
  if (File.empty()) {
    State.SkipWithError("no animation");
    return;
  }
  TPlayer Player(File);
  for (int I = 0; I < Player.Animator().Image()->Count(); ++I) Player.Show(I);  // decode every frame once
  double Seconds[2] = {0, 0};
  const int Targets[2] = {1, 99};
  for (auto _ : State) {
    double Both = 0;
    for (int K = 0; K < 2; ++K) {
      Player.Show(Targets[K] - 1);
      const auto Start = std::chrono::steady_clock::now();
      Player.Tick();
      const double Took = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
      if (Player.Animator().FrameIndex() != Targets[K]) State.SkipWithError("the tick did not reach the frame");
      Seconds[K] += Took;
      Both += Took;
    }
    State.SetIterationTime(Both);
  }
  const double Iterations = static_cast<double>(State.iterations());
  State.counters["ms_tick_to_1"] = Seconds[0] * 1000.0 / Iterations;
  State.counters["ms_tick_to_99"] = Seconds[1] * 1000.0 / Iterations;
  State.counters["ratio_99_to_1"] = Seconds[1] / Seconds[0];
}

// The kept screen's step from Frame - 1 to Frame alone, without painting.
void ComposerStep(benchmark::State& State, const std::string& File, int Frame) {
  if (File.empty()) {
    State.SkipWithError("no animation");
    return;
  }
  TGIFImage Image;
  Image.LoadFromFile(File);
  TFrameComposer Composer;
  TColor Transparent = NoColor;
  for (auto _ : State) {
    State.PauseTiming();
    Composer.Compose(Image, Frame - 1, 1, Transparent);
    State.ResumeTiming();
    Composer.Compose(Image, Frame, 1, Transparent);
    State.PauseTiming();
    if (Composer.LastStep() != TFrameComposer::cpNext) State.SkipWithError("not a step");
    Composer.Reset();
    State.ResumeTiming();
  }
}

// What a tick would cost if it composed the frame from scratch.
void ComposeFromScratch(benchmark::State& State, const std::string& File, int Frame) {
  if (File.empty()) {
    State.SkipWithError("no animation");
    return;
  }
  TGIFImage Image;
  Image.LoadFromFile(File);
  for (auto _ : State) {
    TColor Transparent = NoColor;
    benchmark::DoNotOptimize(ComposeFrame(Image, Frame, Transparent));
  }
}

// The peer: ImageMagick composing the first frames of the same file
// ("-coalesce"; its default resource policy refuses all 100 frames of
// 1920x1080 at once), in wall-clock milliseconds per frame.
double PeerMillisecondsPerFrame(const std::string& File) {
  constexpr int Frames = 10;
  const std::string Command = "convert '" + File + "[0-" + std::to_string(Frames - 1) + "]' -coalesce null: 2>/dev/null";
  const auto Start = std::chrono::steady_clock::now();
  if (std::system(Command.c_str()) != 0) return 0;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count() / Frames;
}

// Plays passes in real time on the virtual clock: CPU time spent against the
// display time the frames ask for.
void Playback(benchmark::State& State, const std::string& File) {
  if (File.empty()) {
    State.SkipWithError("no animation");
    return;
  }
  TPlayer Player(File);
  const int Count = Player.Animator().Image()->Count();
  for (int I = 0; I < Count; ++I) Player.Tick();  // the first pass decodes
  double Cpu = 0;
  double Shown = 0;
  int64_t Ticks = 0;
  for (auto _ : State) {
    const double Before = CpuSeconds();
    uint32_t Waited = 0;
    for (int I = 0; I < Count; ++I) Waited += Player.Tick();
    Cpu += CpuSeconds() - Before;
    Shown += Waited / 1000.0;
    Ticks += Count;
  }
  const double MillisecondsPerTick = Cpu * 1000.0 / static_cast<double>(Ticks);
  State.counters["ms_per_tick"] = MillisecondsPerTick;
  State.counters["core_share_percent"] = 100.0 * Cpu / Shown;
  const TGIFImage& Image = *Player.Animator().Image();
  State.counters["decoded_MB_kept"] = static_cast<double>(Image.KeptDecodedPixels()) / (1 << 20);
  if (const double Peer = PeerMillisecondsPerFrame(File); Peer > 0) {
    State.counters["peer_ms_per_frame"] = Peer;
    State.counters["peer_over_ours"] = Peer / MillisecondsPerTick;
  }
}

std::vector<std::string> CorpusAnimations() {
  std::vector<std::string> Files;
  for (const char* Name : {"suite/animated_transparent_frame_restoreprev_loop.gif", "real/animated-red-blue.gif",
                           "real/muybridge.gif", "real/gifplayer-muybridge.gif", "real/pbar-ani-invalid-XMP.gif"}) {
    const std::string File = std::string(PLUMAVEX_CORPUS_DIR) + "/" + Name;
    if (std::filesystem::exists(File)) Files.push_back(File);
  }
  return Files;
}

void RegisterAll() {
  const std::string Partial = PartialAnimation();
  benchmark::RegisterBenchmark("Ticks/partial-1920x1080/frames:1,99",
                               [Partial](benchmark::State& S) { TicksAtFrames1And99(S, Partial); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  for (int Frame : {1, 99}) {
    benchmark::RegisterBenchmark(("ComposerStep/partial-1920x1080/frame:" + std::to_string(Frame)).c_str(),
                                 [Partial, Frame](benchmark::State& S) { ComposerStep(S, Partial, Frame); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ComposeFromScratch/partial-1920x1080/frame:" + std::to_string(Frame)).c_str(),
                                 [Partial, Frame](benchmark::State& S) { ComposeFromScratch(S, Partial, Frame); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("Playback/partial-1920x1080",
                               [Partial](benchmark::State& S) { Playback(S, Partial); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  for (int Frames : {30, 100}) {
    const std::string Full = FullFrameAnimation(Frames);
    benchmark::RegisterBenchmark(("Playback/full-1920x1080/frames:" + std::to_string(Frames)).c_str(),
                                 [Full](benchmark::State& S) { Playback(S, Full); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  }
  for (const std::string& File : CorpusAnimations()) {
    const std::string Name = std::filesystem::path(File).filename().string();
    benchmark::RegisterBenchmark(("Playback/corpus/" + Name).c_str(),
                                 [File](benchmark::State& S) { Playback(S, File); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterGIFImageUnit();
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
