// plumavex-gif encode OUT.gif IN.bmp [IN.bmp ...] [--method M] [--delay MS]
// [--disposal N]: each bitmap becomes a frame; the picture is saved as a GIF.
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "gif/GIFImg.h"
#include "imaging/ColorReduction.h"
#include "tools/plumavex-gif/Command.h"

namespace {

struct TEncodeOptions {
  std::string Output;
  std::vector<std::string> Inputs;
  TReductionMethod Method = rmFrequency;
  uint16_t Delay = 0;
  TDisposalMethod Disposal = dmNone;
};

TReductionMethod MethodNamed(const std::string& Name) {
  static const std::pair<const char*, TReductionMethod> Methods[] = {
      {"frequency", rmFrequency},   {"median-cut", rmMedianCut}, {"levels-784", rmLevels784},
      {"levels-666", rmLevels666}, {"mosaic", rmChannelMosaic}, {"grey", rmGrey}};
  for (const auto& [MethodName, Method] : Methods)
    if (Name == MethodName) return Method;
  throw EUsageError{"unknown method '" + Name + "'"};
}

// A whole decimal number from 0 to Limit.
unsigned long NumberIn(const std::string& Option, const std::string& Text, unsigned long Limit) {
  char* End = nullptr;
  const unsigned long Value = Text.empty() || Text[0] == '-' ? Limit + 1 : std::strtoul(Text.c_str(), &End, 10);
  if (End == nullptr || *End != '\0' || Value > Limit)
    throw EUsageError{Option + " takes a number from 0 to " + std::to_string(Limit)};
  return Value;
}

TEncodeOptions ParseEncodeArguments(const TArguments& Args) {
  TEncodeOptions Options;
  std::vector<std::string> Files;
  for (size_t I = 0; I < Args.size(); ++I) {
    const std::string& Arg = Args[I];
    if (Arg == "--method" || Arg == "--delay" || Arg == "--disposal") {
      if (I + 1 == Args.size()) throw EUsageError{Arg + " needs a value"};
      const std::string& Value = Args[++I];
      if (Arg == "--method")
        Options.Method = MethodNamed(Value);
      else if (Arg == "--delay")
        Options.Delay = static_cast<uint16_t>(NumberIn(Arg, Value, 65535));
      else
        Options.Disposal = static_cast<TDisposalMethod>(NumberIn(Arg, Value, 7));
    } else if (Arg.size() > 1 && Arg[0] == '-') {
      throw EUsageError{"unknown option '" + Arg + "'"};
    } else {
      Files.push_back(Arg);
    }
  }
  if (Files.size() < 2) throw EUsageError{Files.empty() ? "missing OUT.gif" : "missing IN.bmp"};
  Options.Output = Files.front();
  Options.Inputs.assign(Files.begin() + 1, Files.end());
  return Options;
}

}  // namespace

int RunEncode(const TArguments& Args) {
  const TEncodeOptions Options = ParseEncodeArguments(Args);
  // Grey is a property of each frame; the other methods are the default.
  if (Options.Method != rmGrey) DefaultReductionMethod = Options.Method;
  TGIFImage Image;
  for (const std::string& Input : Options.Inputs) {
    try {
      TBitmap Bitmap;
      Bitmap.LoadFromFile(Input);
      if (Bitmap.Width() == 0 || Bitmap.Height() == 0) {
        ReportFailure(Input, "the bitmap has no pixels (" + std::to_string(Bitmap.Width()) + " x " +
                                 std::to_string(Bitmap.Height()) + "): skipped");
        continue;
      }
      TGIFFrame* Frame = Image.Frames(Image.AddFrame(&Bitmap));
      Frame->AnimateInterval = Options.Delay;
      Frame->DisposalMethod = Options.Disposal;
      Frame->GrayScale = Options.Method == rmGrey;
    } catch (const std::exception& Error) {
      ReportFailure(Input, Error.what());
      return ExitFailure;
    }
  }
  if (Image.Count() == 0) {
    ReportFailure(Options.Output, "no bitmap has pixels: nothing to write");
    return ExitFailure;
  }
  try {
    Image.SaveToFile(Options.Output);
  } catch (const std::exception& Error) {
    ReportFailure(Options.Output, Error.what());
    return ExitFailure;
  }
  return ExitSuccess;
}
