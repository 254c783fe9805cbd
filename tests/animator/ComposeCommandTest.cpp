/*
 * Runs the built plumavex-gif program in a shell and checks its compose command by exit status and
 * by the BMP files it leaves. The expected pixels come from calling ComposeFrame in this process
 * on the same GIF, so the tests establish that the command agrees with the library, not that the
 * library is right.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CorpusFiles.h"
#include "Pixels.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchDirectory.h"
#include "animator/ComposeFrame.h"
#include "platform/classes/Stream.h"

using namespace animtest;

namespace {

std::string Tool() { return std::string(PLUMAVEX_BINARY_DIR) + "/tools/plumavex-gif/plumavex-gif"; }

// The tool's error output is dropped; the tests look only at the exit status.
int RunTool(const std::string& Arguments) {
  return support::RunShell(Tool() + " " + Arguments + " 2>/dev/null", 300000).ExitStatus;
}

class ComposeCommand : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so a missing program is reported once
  // and clearly.
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(Tool())) << "plumavex-gif is not built: " << Tool();
  }

  // The BMP's pixels, which must be 24-bit.
  static std::vector<uint32_t> Written(const std::filesystem::path& File) {
    TBitmap Bitmap;
    TFileStream Stream(File.string(), fmOpenRead);
    Bitmap.LoadFromStream(Stream);
    EXPECT_EQ(Bitmap.BitsPerPixel(), 24);
    return BitmapPixels(Bitmap);
  }

  // The transparent colour is required by the call but not compared, since Written yields only
  // pixels.
  static std::vector<uint32_t> Composed(TGIFImage& Image, int Index) {
    TColor Transparent = NoColor;
    return BitmapPixels(*ComposeFrame(Image, Index, Transparent));
  }

  // A folder of its own: the same test may run at once from another checkout.
  test::TScratchDirectory Scratch;
  // Built from Scratch, so it must stay declared after it: members are initialised in order of
  // declaration.
  std::filesystem::path Dir{Scratch.Path()};
};

const std::string Animation = CorpusDir() + "/suite/animated_transparent_frame_restoreprev_loop.gif";

TEST_F(ComposeCommand, WritesTheComposedScreenOfOneFrame) {
  ASSERT_EQ(RunTool("compose '" + Animation + "' 2 '" + (Dir / "two.bmp").string() + "'"), 0);
  TGIFImage Image;
  Image.LoadFromFile(Animation);
  EXPECT_EQ(Written(Dir / "two.bmp"), Composed(Image, 2));
}

TEST_F(ComposeCommand, WritesEveryFrameWithAll) {
  ASSERT_EQ(RunTool("compose '" + Animation + "' all '" + (Dir / "all").string() + "'"), 0);
  TGIFImage Image;
  Image.LoadFromFile(Animation);
  for (int K = 0; K < Image.Count(); ++K) {
    char Name[32];
    // Frame numbers are padded to three digits, so frame 2 is expected in compose-002.bmp.
    std::snprintf(Name, sizeof Name, "compose-%03d.bmp", K);
    EXPECT_EQ(Written(Dir / "all" / Name), Composed(Image, K)) << Name;
  }
  // The animation has frames 0 to 3, so a file numbered 004 would mean the tool ran past the end.
  EXPECT_FALSE(std::filesystem::exists(Dir / "all" / "compose-004.bmp"));
}

TEST_F(ComposeCommand, RefusesBadRequestsWithoutWritingAnything) {
  const std::string Out = "'" + (Dir / "x.bmp").string() + "'";
  // Status 2 marks a command line that cannot be understood, and 1 a well-formed request that
  // cannot be met, such as a missing file or frame.
  struct TCase {
    std::string Arguments;
    int Status;
  };
  for (const TCase& Case : {TCase{"compose '" + Animation + "' 4 " + Out, 1},       // no frame 4
                            TCase{"compose '" + Animation + "' -1 " + Out, 2},      // an option, not a number
                            TCase{"compose '" + Animation + "' two " + Out, 2},
                            TCase{"compose '" + Animation + "' 1", 2},              // OUT missing
                            TCase{"compose '" + (Dir / "none.gif").string() + "' 0 " + Out, 1},
                            TCase{"compose '" + CorpusDir() + "/real/artificial-gif/no-frames.gif' 0 " + Out, 1}}) {
    EXPECT_EQ(RunTool(Case.Arguments), Case.Status) << Case.Arguments;
    // The cases share one output name, so each also relies on those before it having written
    // nothing.
    EXPECT_FALSE(std::filesystem::exists(Dir / "x.bmp")) << Case.Arguments;
  }
}

}  // namespace
