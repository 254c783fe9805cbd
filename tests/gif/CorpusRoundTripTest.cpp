// Load and save through the engine, then read input and output with giflib
// and with Pillow: every frame's indices, colour table, origin, size, delay,
// disposal and transparent index, the loop count, the logical screen, the
// background index, the comments and the other application extensions must
// read the same. The differences that remain are listed in KnownDifferences
// with their reasons; any other difference fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tests/gif/PeerDescription.h"
#include "tests/gif/WriterFixtures.h"
#include "tests/support/GifBuilder.h"

namespace {

const std::filesystem::path Corpus = PLUMAVEX_CORPUS_DIR;
// Made by make_fixtures.py beside them.
const std::filesystem::path HandMade = std::filesystem::path(__FILE__).parent_path() / "round-trip";

// The first two name readers that compare input and output; pkEngine marks a file that the engine
// itself refuses to load or save.
enum TPeer { pkGifLib, pkPillow, pkEngine };

// File (relative to the corpus or the hand-made folder), who sees the
// difference, a text every differing line of that peer contains (for the
// engine: the message it refuses the file with), and why.
struct TKnownDifference {
  // File is written as ShortName returns it, with forward slashes, or Known will not find it.
  const char* File;
  TPeer Peer;
  // For a peer this is a part of the line, so an empty text fits every line. For pkEngine it must
  // equal the whole message.
  const char* Lines;
  const char* Reason;
};

constexpr const char* Repaired =
    "the peer stops at a fault of the input; the engine reads past it, as its reader's leniencies say, and writes "
    "well-formed blocks that the peer then reads further";

// Known returns the first entry for a file and peer, so a second one for the same pair would have
// no effect. A file that both peers read differently needs one entry for each.
const TKnownDifference KnownDifferences[] = {
    {"malformed/2b5bc31d84703bfb9f371925f0e3e57d.gif", pkEngine, "GIF code size not in range 2 to 9",
     "its first frame cannot be decoded, and a picture loads only with its first frame"},
    {"malformed/5f09a896c191db3fa7ea6bdd5ebe9485.gif", pkEngine, "GIF code size not in range 2 to 9",
     "its first frame cannot be decoded, and a picture loads only with its first frame"},
    {"malformed/6d939393058de0579fca1bbf10ecff25.gif", pkEngine, "Stream read error", "cut short inside a block"},
    {"malformed/adf6f850b13dff73ebb22862c6ab028b.gif", pkEngine, "Stream read error", "cut short inside a block"},
    {"malformed/bc7af0616c4ae99144c8600e7b39beea.gif", pkEngine, "Stream read error", "cut short inside a block"},
    {"malformed/ee6d1133f9264dc6467990e53d0bf104.gif", pkEngine, "Stream read error", "cut short inside a block"},
    {"real/hippopotamus.interlaced.truncated.gif", pkEngine, "Stream read error", "cut short inside a block"},
    {"malformed/ce774930ac70449f38a18789c70095b8.gif", pkEngine, "GIF encoded data is corrupt",
     "a stray byte after an image"},
    {"malformed/d5a0175c07418852152ef33a886a5029.gif", pkEngine, "Unknown GIF version", "not a GIF signature"},
    {"malformed/e34116d68f49c7852b362ec72a636df5.gif", pkEngine, "No GIF Data to write",
     "it holds no image, and a picture without frames is not written"},
    {"real/artificial-gif/no-frames.gif", pkEngine, "No GIF Data to write",
     "it holds no image, and a picture without frames is not written"},

    {"malformed/0646caeb9b9161c777f117007921a687.gif", pkGifLib, "", Repaired},
    {"malformed/243d9798466d64aba0acaa41f980bea6.gif", pkGifLib, "", Repaired},
    {"malformed/243d9798466d64aba0acaa41f980bea6.gif", pkPillow, "", Repaired},
    {"malformed/adaf0da1764aafb7039440dbe098569b.gif", pkGifLib, "", Repaired},
    {"malformed/7092f253998c1b6b869707ad7ae92854.gif", pkGifLib, "error: ", Repaired},
    {"malformed/7092f253998c1b6b869707ad7ae92854.gif", pkPillow, "", Repaired},
    {"malformed/55abb3cc464305dd554171c3d44cb61f.gif", pkPillow, "", Repaired},
    {"malformed/9f8f6046eaf9ffa2d9c5d6db05c5f881.gif", pkPillow, "", Repaired},

    {"real/artificial-gif/frame-out-of-bounds.gif", pkGifLib, "screen ",
     "a frame lies outside the stored logical screen, which grows to hold it"},
    {"real/artificial-gif/frame-out-of-bounds.gif", pkPillow, "",
     "a frame lies outside the stored logical screen, which grows to hold it (so the composed pictures grow too)"},
    {"suite/animated_transparent_loop_frames_out_of_bounds.gif", pkGifLib, "screen ",
     "frames lie outside the stored logical screen, which grows to hold them"},
    {"suite/animated_transparent_loop_frames_out_of_bounds.gif", pkPillow, "",
     "frames lie outside the stored logical screen, which grows to hold them (so the composed pictures grow too)"},
    {"real/artificial-gif/multiple-graphic-controls.gif", pkGifLib, "frame 0 delay ",
     "two graphic control extensions on one frame: the frame takes the longest delay and the last disposal and "
     "transparency, and one extension holding those is written; giflib reads the first of the input's"},
};

// Called while the tests are registered, before any of them runs. Sorting makes their order
// independent of the order in which the directories are read. Only the extension ".gif" in small
// letters is taken.
std::vector<std::string> InputFiles() {
  std::vector<std::string> files;
  for (const auto& folder : {Corpus, HandMade})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().extension() == ".gif") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ShortName(const std::string& Path) {
  for (const auto& folder : {Corpus, HandMade}) {
    // The slash belongs to the prefix, so a folder whose name merely begins the same way does not
    // match.
    const std::string prefix = folder.string() + "/";
    if (Path.rfind(prefix, 0) == 0) return Path.substr(prefix.size());
  }
  return Path;
}

// googletest accepts letters, digits and underscores in a name, so "suite/animated_loop.gif"
// becomes "suite_animated_loop_gif". Two paths that become equal this way would clash. The cast is
// needed because isalnum is undefined for negative values.
std::string TestName(const testing::TestParamInfo<std::string>& Info) {
  std::string name = ShortName(Info.param);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Null means that no difference is expected for this file and peer.
const TKnownDifference* Known(const std::string& File, TPeer Peer) {
  for (const TKnownDifference& known : KnownDifferences)
    if (File == known.File && Peer == known.Peer) return &known;
  return nullptr;
}

// Every differing line must be one the list explains.
void ExpectOnlyKnown(const std::string& File, TPeer Peer, const char* PeerName,
                     const std::vector<std::string>& Differences) {
  // A listed file is not excused as a whole. With "screen " as its text, a changed screen line
  // passes, but a changed frame line of the same file is still reported.
  const TKnownDifference* known = Known(File, Peer);
  std::string unexplained;
  for (const std::string& line : Differences)
    if (known == nullptr || line.find(known->Lines) == std::string::npos) unexplained += "  " + line + "\n";
  EXPECT_TRUE(unexplained.empty()) << PeerName << " reads the saved file differently (- input, + output):\n"
                                   << unexplained;
  // The list stays true: a difference that is gone leaves it.
  EXPECT_FALSE(known != nullptr && Differences.empty())
      << PeerName << " now reads the saved file as the input; remove it from KnownDifferences (" << known->Reason
      << ")";
}

class CorpusRoundTrip : public testing::TestWithParam<std::string> {};

}  // namespace

// An entry with a mistyped or outdated path would never be looked up, and so would never be
// missed. This test finds it.
TEST(CorpusRoundTripList, EveryListedFileExists) {
  for (const TKnownDifference& known : KnownDifferences)
    EXPECT_TRUE(std::filesystem::exists(Corpus / known.File) || std::filesystem::exists(HandMade / known.File))
        << known.File;
}

// Saves the file once through the engine, then checks three things: that a fresh load and save
// gives the same bytes, that the engine reads its own output as it read the input, and that both
// peers do so too, apart from listed differences.
TEST_P(CorpusRoundTrip, PeersReadTheSavedFileAsTheInput) {
  const std::string input = GetParam();
  const std::string name = ShortName(input);
  const std::vector<uint8_t> original = test::ReadFileBytes(input);
  std::vector<uint8_t> written;
  const TKnownDifference* refused = Known(name, pkEngine);
  // Loading and saving are both inside, because some listed files load and are refused only when
  // written, such as those without an image.
  try {
    TGIFImage image;
    test::LoadImage(image, original);
    written = test::SaveImage(image);
  } catch (const Exception& e) {
    ASSERT_NE(refused, nullptr) << "the engine refuses it: " << e.Message();
    // The whole message is compared, so a file refused for a new reason fails. The peers are not
    // asked, as there is no output to read.
    EXPECT_EQ(e.Message(), refused->Lines) << refused->Reason;
    return;
  }
  ASSERT_EQ(refused, nullptr) << "the engine saves a file listed as refused (" << refused->Reason << ")";

  // Writing again gives the same bytes, and our own reader reads back what it read.
  {
    // A new object loads the original again, so the comparison with the first save does not depend
    // on anything that save may have left in the image.
    TGIFImage image;
    test::LoadImage(image, original);
    EXPECT_EQ(test::SaveImage(image), written) << "a second save differs";
    TGIFImage again;
    test::LoadImage(again, written);
    // Fatal, because the loop takes the frames of both pictures by the same index.
    ASSERT_EQ(again.Count(), image.Count());
    for (int i = 0; i < image.Count(); ++i) {
      const TGIFFrame& a = *image.Frames(i);
      const TGIFFrame& b = *again.Frames(i);
      EXPECT_TRUE(support::StoredBytes(*b.Item()) == support::StoredBytes(*a.Item())) << "frame " << i;
      // The whole table is compared byte by byte, so entries that no pixel uses must agree as
      // well.
      EXPECT_EQ(std::memcmp(&b.Item()->ColorMap, &a.Item()->ColorMap, sizeof(TGIFColorTable)), 0) << "frame " << i;
      EXPECT_EQ(b.TransparentColor, a.TransparentColor) << "frame " << i;
      EXPECT_EQ(b.AnimateInterval, a.AnimateInterval) << "frame " << i;
      EXPECT_EQ(b.DisposalMethod, a.DisposalMethod) << "frame " << i;
    }
  }

  const std::string output = (std::filesystem::temp_directory_path() /
                              ("plumavex-roundtrip-" + std::to_string(::getpid()) + ".gif")).string();
  test::WriteFileBytes(output, written);
  const auto pillow = test::DescribeWithPillow({input, output});
  // Removed before the checks below, so a fatal failure there leaves no file behind. giflib reads
  // from memory and does not need it.
  std::filesystem::remove(output);

  const std::vector<std::string> before = test::DescribeWithGifLib(original);
  const std::vector<std::string> after = test::DescribeWithGifLib(written);
  // This reports without ending the test, so a difference in giflib does not hide one in Pillow.
  ExpectOnlyKnown(name, pkGifLib, "giflib", test::LineDifferences(before, after));
  // One description is expected for each of the two paths, in the order given; without both, the
  // indexing below would be out of range.
  ASSERT_EQ(pillow.size(), 2u);
  ExpectOnlyKnown(name, pkPillow, "Pillow", test::LineDifferences(pillow[0], pillow[1]));
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusRoundTrip, testing::ValuesIn(InputFiles()), TestName);
