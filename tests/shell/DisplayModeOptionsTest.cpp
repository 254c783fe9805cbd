// Which command lines and environments start the display mode, and what
// they ask of it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/user/WindowSystem.h"
#include "shell/DisplayMode.h"
#include "shell/PictureFit.h"

namespace {

struct TOptionsCase {
  const char* Name;
  // Without the program's name: the first entry is already an option.
  std::vector<std::string> Parameters;
  // The text of the daemon's variable, or null where it is not set.
  const char* DaemonWindow;
  bool DisplayMode;
  // This and the fields below are compared only where DisplayMode is true.
  uint64_t HostWindow;
  std::string GifFile;
  // Words that are neither an option nor an option's value, kept in the order given.
  std::vector<std::string> Unknown;
};

void PrintTo(const TOptionsCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DisplayModeOptionsCase : public ::testing::TestWithParam<TOptionsCase> {};

TEST_P(DisplayModeOptionsCase, Reads) {
  const TOptionsCase& c = GetParam();
  const std::optional<TDisplayModeOptions> options = DisplayModeOptions(c.Parameters, c.DaemonWindow);
  // An empty result means some other mode, not an error. This has to stop the test on a mismatch,
  // as the lines below read the options.
  ASSERT_EQ(options.has_value(), c.DisplayMode);
  if (!options) return;
  EXPECT_EQ(options->HostWindow, c.HostWindow);
  EXPECT_EQ(options->GifFile, c.GifFile);
  EXPECT_EQ(options->UnknownArguments, c.Unknown);
}

// Together the cases fix a ranking: -window-id wins over the variable, and the variable over
// -root. Numbers are decimal unless they start with 0x or 0X, so "010" is 10 and not octal 8,
// while 4194305 and 0x400001 are the same window.
const TOptionsCase OptionsCases[] = {
    {"NoParameters", {}, nullptr, false, 0, "", {}},
    {"Saver", {"/S"}, nullptr, false, 0, "", {}},
    // "/s" first keeps its meaning even where the daemon's variable is set.
    {"SaverWithTheVariable", {"/s", "-root"}, "0x400001", false, 0, "", {}},
    {"DialogParameter", {"/c"}, nullptr, false, 0, "", {}},
    {"GifAloneIsNoDisplayMode", {"--gif", "a.gif"}, nullptr, false, 0, "", {}},
    {"Root", {"-root"}, nullptr, true, HostRootWindow, "", {}},
    {"DoubleDashRoot", {"--root"}, nullptr, true, HostRootWindow, "", {}},
    {"RootAndGif", {"--root", "--gif", "/p/a b.gif"}, nullptr, true, HostRootWindow, "/p/a b.gif", {}},
    {"GifWithEquals", {"--root", "--gif=/p/a.gif"}, nullptr, true, HostRootWindow, "/p/a.gif", {}},
    {"WindowIdDecimal", {"-window-id", "4194305"}, nullptr, true, 4194305, "", {}},
    {"WindowIdHex", {"--window-id", "0x400001"}, nullptr, true, 0x400001, "", {}},
    {"WindowIdWithEquals", {"--window-id=0X400001"}, nullptr, true, 0x400001, "", {}},
    // The daemon starts its modes with -root and names its own window.
    {"VariableWinsOverRoot", {"-root"}, "0x600008", true, 0x600008, "", {}},
    {"VariableDecimal", {}, "6291464", true, 6291464, "", {}},
    {"VariableAlone", {"--gif", "x.gif"}, "0x600008", true, 0x600008, "x.gif", {}},
    {"EmptyVariableIsUnset", {}, "", false, 0, "", {}},
    {"WindowIdWinsOverVariable", {"-window-id", "77"}, "0x600008", true, 77, "", {}},
    {"UnknownKept", {"-root", "-fps", "/x"}, nullptr, true, HostRootWindow, "", {"-fps", "/x"}},
    {"LeadingZeroIsDecimal", {"-window-id", "010"}, nullptr, true, 10, "", {}},
};

INSTANTIATE_TEST_SUITE_P(CommandLines, DisplayModeOptionsCase, ::testing::ValuesIn(OptionsCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TRefusedCase {
  const char* Name;
  std::vector<std::string> Parameters;
  const char* DaemonWindow;
  const char* Message;
};

void PrintTo(const TRefusedCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DisplayModeRefused : public ::testing::TestWithParam<TRefusedCase> {};

TEST_P(DisplayModeRefused, SaysWhy) {
  const TRefusedCase& c = GetParam();
  try {
    DisplayModeOptions(c.Parameters, c.DaemonWindow);
    // Reached only if nothing was thrown. An exception of another type passes the handler below
    // and GoogleTest reports it as a failure.
    FAIL() << "accepted";
  } catch (const std::invalid_argument& e) {
    // Compares the whole text, including the option's name as it was typed, with one dash or two.
    EXPECT_STREQ(e.what(), c.Message);
  }
}

// The whole word has to be a number: one trailing blank is enough to refuse it. Zero is refused
// because X uses it for "no window", and 0x100000000 is the first value that needs a 33rd bit.
const TRefusedCase RefusedCases[] = {
    {"WindowIdMissing", {"-window-id"}, nullptr, "plumavex: -window-id needs a value"},
    {"GifMissing", {"-root", "--gif"}, nullptr, "plumavex: --gif needs a value"},
    {"WindowIdWords", {"-window-id", "root"}, nullptr, "plumavex: -window-id is not a window id: 'root'"},
    {"WindowIdZero", {"-window-id", "0"}, nullptr, "plumavex: -window-id is not a window id: '0'"},
    {"WindowIdNegative", {"-window-id", "-5"}, nullptr, "plumavex: -window-id is not a window id: '-5'"},
    {"HexDigitsWithoutPrefix", {"-window-id", "4d2"}, nullptr, "plumavex: -window-id is not a window id: '4d2'"},
    {"PrefixOnly", {"-window-id", "0x"}, nullptr, "plumavex: -window-id is not a window id: '0x'"},
    {"DoubleDashNamed", {"--window-id=x"}, nullptr, "plumavex: --window-id is not a window id: 'x'"},
    {"MoreThan32Bits", {"-window-id", "0x100000000"}, nullptr,
     "plumavex: -window-id is not a window id: '0x100000000'"},
    {"TrailingBlank", {}, "0x600008 ", "plumavex: XSCREENSAVER_WINDOW is not a window id: '0x600008 '"},
};

INSTANTIATE_TEST_SUITE_P(CommandLines, DisplayModeRefused, ::testing::ValuesIn(RefusedCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Shares its name with a type in another test of this directory; the unnamed namespaces keep the
// two apart.
struct TFitCase {
  const char* Name;
  int PictureWidth, PictureHeight, WindowWidth, WindowHeight;
  // Edges, not sizes: right and bottom lie one past the last pixel, so {0, 30, 320, 210} is 320 x
  // 180.
  TRect Expected;
  bool Scaled;
};

void PrintTo(const TFitCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PictureFitCase : public ::testing::TestWithParam<TFitCase> {};

TEST_P(PictureFitCase, Places) {
  const TFitCase& c = GetParam();
  const TPictureFit fit = FitPicture(c.PictureWidth, c.PictureHeight, c.WindowWidth, c.WindowHeight);
  EXPECT_EQ(fit.Bounds, c.Expected) << fit.Bounds.Left << "," << fit.Bounds.Top << " " << fit.Bounds.Width() << "x"
                                    << fit.Bounds.Height();
  EXPECT_EQ(fit.Scaled, c.Scaled);
}

// TallerScaledByHeight by numbers: 240 / 1920 is 1/8, so the width is 1080 / 8 = 135, the left
// edge 160 - 67 = 93 and the right 93 + 135 = 228. The sliver's height would come to 0.032 and is
// raised to 1. An empty picture gives an empty rectangle at the window's centre and counts as
// unscaled.
const TFitCase FitCases[] = {
    {"Fits", 68, 97, 320, 240, {126, 72, 194, 169}, false},
    {"ExactlyTheWindow", 320, 240, 320, 240, {0, 0, 320, 240}, false},
    {"WiderScaledByWidth", 1920, 1080, 320, 240, {0, 30, 320, 210}, true},
    {"TallerScaledByHeight", 1080, 1920, 320, 240, {93, 0, 228, 240}, true},
    {"OneAxisTooLarge", 400, 100, 320, 240, {0, 80, 320, 160}, true},
    // A sliver keeps at least one pixel across.
    {"Sliver", 10000, 1, 320, 240, {0, 120, 320, 121}, true},
    {"HugePictureNoOverflow", 40000, 40000, 1920, 1080, {420, 0, 1500, 1080}, true},
    {"EmptyPicture", 0, 0, 320, 240, {160, 120, 160, 120}, false},
};

INSTANTIATE_TEST_SUITE_P(Sizes, PictureFitCase, ::testing::ValuesIn(FitCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
