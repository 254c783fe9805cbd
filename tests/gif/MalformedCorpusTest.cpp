// Broken files: the malformed corpus, every corpus file cut at 64 places,
// and the fuzzer's finds. Each loads or fails with one of the engine's own
// messages, and so does the decoding of each frame; the sanitizer build
// checks that nothing leaks or reads out of bounds on the way.
#include <gtest/gtest.h>

#include <filesystem>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "tests/support/GifBuilder.h"

using namespace support;

namespace {

// Empty when the bytes load and every frame decodes; else the failures.
std::string UnlistedFailures(const TBytes& Bytes) {
  std::string Unlisted;
  auto Check = [&](const std::string& Message) {
    if (!IsListedFailure(Message)) Unlisted += "\"" + Message + "\" ";
  };
  TGIFImage Image;
  try {
    TMemoryStream Stream;
    Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    Stream.SetPosition(0);
    Image.LoadFromStream(Stream);
  } catch (const Exception& Error) {
    Check(Error.Message());
  }
  for (int Index = 0; Index < Image.Count(); ++Index) {
    try {
      Image.Frames(Index)->GetBitmap();
    } catch (const Exception& Error) {
      Check(Error.Message());
    }
  }
  return Unlisted;
}

std::vector<std::string> BrokenFiles() {
  std::vector<std::string> Files = FilesUnder(std::string(PLUMAVEX_CORPUS_DIR) + "/malformed");
  for (const std::string& Fixture : FilesUnder(PLUMAVEX_GIF_FIXTURES)) Files.push_back(Fixture);
  return Files;
}

std::string TestName(const std::string& Path) {
  std::string Name = std::filesystem::path(Path).filename().string();
  for (char& C : Name)
    if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
  return Name;
}

}  // namespace

class BrokenFile : public ::testing::TestWithParam<std::string> {};

TEST_P(BrokenFile, LoadsOrFailsWithAListedMessage) {
  EXPECT_EQ(UnlistedFailures(ReadFile(GetParam())), "");
}

INSTANTIATE_TEST_SUITE_P(Malformed, BrokenFile, ::testing::ValuesIn(BrokenFiles()),
                         [](const auto& Info) { return TestName(Info.param); });

class TruncatedFile : public ::testing::TestWithParam<std::string> {};

TEST_P(TruncatedFile, EveryCutLoadsOrFailsWithAListedMessage) {
  const TBytes Whole = ReadFile(GetParam());
  constexpr size_t Cuts = 64;
  for (size_t K = 0; K < Cuts; ++K) {
    const size_t Length = Whole.size() * K / Cuts;
    const TBytes Prefix(Whole.begin(), Whole.begin() + static_cast<std::ptrdiff_t>(Length));
    EXPECT_EQ(UnlistedFailures(Prefix), "") << "cut at " << Length;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, TruncatedFile, ::testing::ValuesIn(FilesUnder(PLUMAVEX_CORPUS_DIR)),
                         [](const auto& Info) {
                           return TestName(std::filesystem::relative(Info.param, PLUMAVEX_CORPUS_DIR).string());
                         });
