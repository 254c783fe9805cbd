// plumavex-gif info FILE [--json]: a GIF file's structure as the model reads it.
#include <cstdio>
#include <string>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tools/plumavex-gif/Command.h"

namespace {

struct TInfoOptions {
  std::string File;
  bool Json = false;
};

TInfoOptions ParseInfoArguments(const TArguments& Args) {
  TInfoOptions Options;
  bool HaveFile = false;
  for (const std::string& Arg : Args) {
    if (Arg == "--json") {
      Options.Json = true;
    } else if (Arg.size() > 1 && Arg[0] == '-') {
      throw EUsageError{"unknown option '" + Arg + "'"};
    } else if (!HaveFile) {
      Options.File = Arg;
      HaveFile = true;
    } else {
      throw EUsageError{"too many arguments"};
    }
  }
  if (!HaveFile) throw EUsageError{"missing FILE"};
  return Options;
}

bool HasData(const TGIFFrame& Frame) {
  const auto& ImageData = Frame.Item()->ImageData;
  return ImageData && ImageData->Size() > 0;
}

std::string JsonString(const std::string& Bytes) {
  std::string Out = "\"";
  for (unsigned char Byte : Bytes) {
    switch (Byte) {
      case '"': Out += "\\\""; break;
      case '\\': Out += "\\\\"; break;
      case '\b': Out += "\\b"; break;
      case '\f': Out += "\\f"; break;
      case '\n': Out += "\\n"; break;
      case '\r': Out += "\\r"; break;
      case '\t': Out += "\\t"; break;
      default:
        if (Byte < 0x20) {
          char Escape[8];
          std::snprintf(Escape, sizeof Escape, "\\u%04x", Byte);
          Out += Escape;
        } else {
          Out += Latin1ToUtf8(std::string(1, static_cast<char>(Byte)));
        }
    }
  }
  return Out + "\"";
}

const char* JsonBool(bool Value) { return Value ? "true" : "false"; }

void PrintJson(TGIFImage& Image) {
  const TGIFData& Data = *Image.Data();
  std::printf("{\"Version\":%s,\"ScreenWidth\":%u,\"ScreenHeight\":%u,\"BackgroundColor\":%d,", 
              JsonString(GIFVersionText(Image.Version())).c_str(), Image.ScreenWidth(), Image.ScreenHeight(),
              Image.BackgroundColor());
  std::printf("\"AspectRatio\":%u,\"GlobalColors\":%u,\"Comment\":[", Data.AspectRatio, Data.ColorMap.Count);
  for (int I = 0; I < Data.Comment.Count(); ++I)
    std::printf("%s%s", I > 0 ? "," : "", JsonString(Data.Comment.Strings(I)).c_str());
  std::printf("],\"Frames\":[");
  for (int I = 0; I < Image.Count(); ++I) {
    const TGIFFrame& Frame = *Image.Frames(I);
    const TGIFItem& Item = *Frame.Item();
    std::printf("%s{\"Left\":%u,\"Top\":%u,\"Width\":%u,\"Height\":%u,\"Interlaced\":%s,\"LocalColors\":%s,",
                I > 0 ? "," : "", Frame.Origin.X, Frame.Origin.Y, Item.Width, Item.Height,
                JsonBool(Frame.Interlaced), JsonBool(Frame.LocalColors));
    std::printf("\"BitsPerPixel\":%u,\"ColorCount\":%u,\"TransparentColor\":%d,\"AnimateInterval\":%u,",
                Item.BitsPerPixel, Item.ColorMap.Count, Frame.TransparentColor, Frame.AnimateInterval);
    std::printf("\"DisposalMethod\":%u,\"HasData\":%s}", static_cast<unsigned>(Frame.DisposalMethod),
                JsonBool(HasData(Frame)));
  }
  std::printf("]}\n");
}

std::string ColorText(TColor Color) {
  if (Color == NoColor) return "none";
  char Text[16];
  std::snprintf(Text, sizeof Text, "#%02X%02X%02X", Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
  return Text;
}

const char* DisposalText(TDisposalMethod Method) {
  switch (Method) {
    case dmNone: return "none";
    case dmLeave: return "leave";
    case dmRestoreBackground: return "restore background";
    case dmRestorePrevious: return "restore previous";
  }
  return "undefined";
}

void PrintText(const std::string& File, TGIFImage& Image) {
  const TGIFData& Data = *Image.Data();
  std::printf("%s: GIF%s, logical screen %u x %u, %d frame%s\n", File.c_str(), GIFVersionText(Image.Version()),
              Image.ScreenWidth(), Image.ScreenHeight(), Image.Count(), Image.Count() == 1 ? "" : "s");
  std::printf("  background colour %s, global colours %u, aspect ratio %u\n", ColorText(Image.BackgroundColor()).c_str(),
              Data.ColorMap.Count, Data.AspectRatio);
  for (int I = 0; I < Data.Comment.Count(); ++I)
    std::printf("  comment: %s\n", Latin1ToUtf8(Data.Comment.Strings(I)).c_str());
  for (int I = 0; I < Image.Count(); ++I) {
    const TGIFFrame& Frame = *Image.Frames(I);
    const TGIFItem& Item = *Frame.Item();
    std::printf("  frame %d: origin %u,%u size %u x %u, %s, %s %u colours, %u bits per pixel\n", I, Frame.Origin.X,
                Frame.Origin.Y, Item.Width, Item.Height, Frame.Interlaced ? "interlaced" : "not interlaced",
                Frame.LocalColors ? "local" : "global", Item.ColorMap.Count, Item.BitsPerPixel);
    std::printf("    transparent colour %s, display %u ms, disposal %u (%s)%s\n",
                ColorText(Frame.TransparentColor).c_str(), Frame.AnimateInterval,
                static_cast<unsigned>(Frame.DisposalMethod), DisposalText(Frame.DisposalMethod),
                HasData(Frame) ? "" : ", no image data");
  }
}

}  // namespace

int RunInfo(const TArguments& Args) {
  const TInfoOptions Options = ParseInfoArguments(Args);
  TGIFImage Image;
  try {
    Image.LoadFromFile(Options.File);
  } catch (const std::exception& Error) {
    ReportFailure(Options.File, Error.what());
    return ExitFailure;
  }
  if (Options.Json)
    PrintJson(Image);
  else
    PrintText(Options.File, Image);
  return ExitSuccess;
}
