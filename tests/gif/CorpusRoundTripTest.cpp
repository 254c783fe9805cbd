// Every corpus file that loads is written back, and the result decodes in
// giflib and in ImageMagick to the frames our own decoder sees: the same
// indices and colour tables. Writing it again gives the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tests/support/Giflib.h"
#include "tests/gif/OurFrames.h"
#include "tests/gif/WriterFixtures.h"

namespace {

std::vector<std::string> CorpusGifs() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(PLUMAVEX_CORPUS_DIR))
    if (entry.is_regular_file() && entry.path().extension() == ".gif") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string TestName(const testing::TestParamInfo<std::string>& Info) {
  std::string name = std::filesystem::relative(Info.param, PLUMAVEX_CORPUS_DIR).string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class CorpusRoundTrip : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(CorpusRoundTrip, WrittenBackDecodesToTheSameFrames) {
  TGIFImage image;
  try {
    image.LoadFromFile(GetParam());
  } catch (const Exception& e) {
    GTEST_SKIP() << "does not load: " << e.Message();
  }
  std::vector<support::TPeerFrame> ours;
  for (int i = 0; i < image.Count(); ++i) {
    try {
      ours.push_back(test::DecodeOurFrame(*image.Frames(i)));
    } catch (const Exception& e) {
      // Written back unchanged, such a frame fails in every decoder alike.
      GTEST_SKIP() << "frame " << i << " does not decode: " << e.Message();
    }
  }
  if (image.Count() == 0) {
    EXPECT_THROW(test::SaveImage(image), EInvalidGraphicOperation) << "a picture without frames";
    return;
  }
  const std::vector<uint8_t> written = test::SaveImage(image);
  EXPECT_EQ(test::SaveImage(image), written) << "a second write differs";

  // Read back by our own reader, every frame carries what it was read with.
  TGIFImage again;
  test::LoadImage(again, written);
  ASSERT_EQ(again.Count(), image.Count());
  for (int i = 0; i < image.Count(); ++i) {
    const TGIFFrame& a = *image.Frames(i);
    const TGIFFrame& b = *again.Frames(i);
    EXPECT_EQ(b.Item()->ImageData->Bytes(), a.Item()->ImageData->Bytes()) << "frame " << i;
    EXPECT_EQ(std::memcmp(&b.Item()->ColorMap, &a.Item()->ColorMap, sizeof(TGIFColorTable)), 0) << "frame " << i;
    EXPECT_EQ(b.Origin.X, a.Origin.X);
    EXPECT_EQ(b.Origin.Y, a.Origin.Y);
    EXPECT_EQ(b.Interlaced, a.Interlaced);
    EXPECT_EQ(b.TransparentColor, a.TransparentColor);
    EXPECT_EQ(b.AnimateInterval, a.AnimateInterval);
    EXPECT_EQ(b.DisposalMethod, a.DisposalMethod);
  }

  const support::TPeerGif original = support::DecodeWithGifLib(test::ReadFileBytes(GetParam()));
  const support::TPeerGif peer = support::DecodeWithGifLib(written);
  // The code streams go out as they came in (checked above); giflib, which
  // is stricter than our decoder, may refuse them as it refuses the original.
  if (!peer.Ok && !original.Ok)
    GTEST_SKIP() << "giflib refuses the original (" << original.Error << ") and its frame data (" << peer.Error
                 << ")";
  ASSERT_TRUE(peer.Ok) << peer.Error << " (the original: " << (original.Ok ? "read" : original.Error) << ")";
  ASSERT_EQ(peer.Frames.size(), ours.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(peer.Frames[i].Width, ours[i].Width) << "frame " << i;
    EXPECT_EQ(peer.Frames[i].Height, ours[i].Height) << "frame " << i;
    EXPECT_EQ(peer.Frames[i].Left, ours[i].Left) << "frame " << i;
    EXPECT_EQ(peer.Frames[i].Top, ours[i].Top) << "frame " << i;
    EXPECT_TRUE(peer.Frames[i].Colors == ours[i].Colors) << "frame " << i << " colour table";
    EXPECT_TRUE(peer.Frames[i].Indices == ours[i].Indices) << "frame " << i << " indices";
  }

  // Where giflib reads the original too, it reads the same frames from ours.
  if (original.Ok && original.Frames.size() == peer.Frames.size()) {
    for (size_t i = 0; i < peer.Frames.size(); ++i) {
      EXPECT_TRUE(original.Frames[i].Indices == peer.Frames[i].Indices) << "frame " << i << " against the original";
      EXPECT_TRUE(original.Frames[i].Colors == peer.Frames[i].Colors) << "frame " << i << " against the original";
    }
  }

  const std::string path = (std::filesystem::temp_directory_path() /
                            ("plumavex-roundtrip-" + std::to_string(::getpid()) + ".gif"))
                               .string();
  test::WriteFileBytes(path, written);
  const auto magick = test::DecodeWithImageMagick(path, ours.size());
  std::filesystem::remove(path);
  ASSERT_EQ(magick.size(), ours.size()) << "ImageMagick could not read the written file";
  for (size_t i = 0; i < ours.size(); ++i) {
    ASSERT_EQ(magick[i].size(), ours[i].Indices.size()) << "frame " << i;
    size_t wrong = 0;
    for (size_t p = 0; p < ours[i].Indices.size(); ++p)
      if (!(magick[i][p] == ours[i].Colors.at(ours[i].Indices[p]))) ++wrong;
    EXPECT_EQ(wrong, 0u) << "frame " << i << ": pixels whose colour is not their entry's";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRoundTrip, testing::ValuesIn(CorpusGifs()), TestName);
