// Looking a key up in a large settings text, against a plain memchr walk over
// the same bytes (the least any line-by-line reader must do). The ratio
// shows what parsing costs on top of finding the lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/ProfileText.h"

namespace {

// About 1 MB: many sections of ten keys each, the wanted key in the last one.
const std::string& LargeProfile() {
  static const std::string text = [] {
    std::string t = "; generated\r\n";
    for (int section = 0; section < 2000; ++section) {
      t += "[Section" + std::to_string(section) + "]\r\n";
      for (int key = 0; key < 10; ++key)
        t += "Key" + std::to_string(key) + " = C:\\SOME\\LONGER\\PATH\\VALUE" + std::to_string(key) + ".GIF\r\n";
      t += "\r\n";
    }
    t += "[Config]\r\nGif=C:\\CAT.GIF\r\n";
    return t;
  }();
  return text;
}

void BM_FindProfileValue(benchmark::State& State) {
  const std::string& text = LargeProfile();
  for (auto _ : State) benchmark::DoNotOptimize(FindProfileValue(text, "config", "GIF"));
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FindProfileValue);

void BM_SetProfileValue(benchmark::State& State) {
  const std::string& text = LargeProfile();
  for (auto _ : State) benchmark::DoNotOptimize(SetProfileValue(text, "Config", "Gif", "D:\\DOG.GIF"));
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SetProfileValue);

void BM_LineWalkReference(benchmark::State& State) {
  const std::string& text = LargeProfile();
  for (auto _ : State) {
    size_t lines = 0;
    const char* at = text.data();
    const char* end = at + text.size();
    while (const void* newline = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
      ++lines;
      at = static_cast<const char*>(newline) + 1;
    }
    benchmark::DoNotOptimize(lines);
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LineWalkReference);

// Prints the usual table, then each benchmark's time as a multiple of the reference.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  TRatioReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& run : Runs)
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
        FTimes[run.run_name.function_name] = run.GetAdjustedCPUTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double reference = FTimes["BM_LineWalkReference"];
    if (reference <= 0) return;
    for (const char* name : {"BM_FindProfileValue", "BM_SetProfileValue"})
      if (FTimes.count(name) != 0) std::printf("%s: %.2f x the memchr line walk\n", name, FTimes[name] / reference);
  }

 private:
  std::map<std::string, double> FTimes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
