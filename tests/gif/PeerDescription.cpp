/*
 * Turns a GIF into lines of text through two outside decoders, and compares such lists of lines.
 * The giflib route feeds the bytes from memory through a read callback, decodes the file in one go
 * and then writes lines for the screen, the frames and the trailing extensions. The Pillow route
 * runs a Python script once for the whole list of paths and splits its output at marker lines.
 * Pixels and colour tables enter the giflib lines as hashes, so a difference shows up as one
 * changed line rather than a dump.
 */
#include "tests/gif/PeerDescription.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "tests/support/ChildProcess.h"

namespace test {

namespace {

// The read state giflib hands back through UserData. It points at the caller's bytes without
// owning them, so both must outlive the open file.
struct TSource {
  const std::vector<uint8_t>* Bytes;
  size_t Position;
};

// Copies at most what is left: asked for 255 bytes with 10 remaining, it returns 10, and giflib
// takes the short count as a read error. Position never passes the end, so the subtraction cannot
// wrap.
int ReadFromVector(GifFileType* File, GifByteType* Buffer, int Count) {
  auto* source = static_cast<TSource*>(File->UserData);
  const size_t n = std::min<size_t>(static_cast<size_t>(Count), source->Bytes->size() - source->Position);
  std::memcpy(Buffer, source->Bytes->data() + source->Position, n);
  source->Position += n;
  return static_cast<int>(n);
}

std::string Hash(const uint8_t* Data, size_t Size) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (size_t i = 0; i < Size; ++i) h = (h ^ Data[i]) * 1099511628211ull;
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// The backslash is escaped too, so a literal "\x0a" in the file cannot be mistaken for an escaped
// line feed. Control bytes never reach the text, which keeps a description on one line.
std::string Printable(const uint8_t* Data, size_t Size) {
  std::string text;
  for (size_t i = 0; i < Size; ++i) {
    const uint8_t c = Data[i];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      text += hex;
    }
  }
  return text;
}

// The entry count stands beside the hash, so a table that changed its size can be told from one
// that changed its colours.
std::string TableHash(const ColorMapObject* Map) {
  if (Map == nullptr) return "none";
  std::vector<uint8_t> bytes;
  for (int i = 0; i < Map->ColorCount; ++i)
    bytes.insert(bytes.end(), {Map->Colors[i].Red, Map->Colors[i].Green, Map->Colors[i].Blue});
  return std::to_string(Map->ColorCount) + " " + Hash(bytes.data(), bytes.size());
}

// Comments and application extensions of one place ("frame 3", "after the
// last frame"), with the loop count read out of a looping extension. Graphic
// control extensions are described through the frame's values instead.
void DescribeExtensions(const std::string& Place, int Count, const ExtensionBlock* Blocks,
                        std::vector<std::string>& Lines) {
  for (int i = 0; i < Count; ++i) {
    const ExtensionBlock& block = Blocks[i];
    if (block.Function == COMMENT_EXT_FUNC_CODE) {
      std::string text = Printable(block.Bytes, static_cast<size_t>(block.ByteCount));
      // The sub-blocks are joined without a separator, so a comment split at other places gives
      // the same line. Stepping i here keeps the outer loop from meeting the continuations again.
      while (i + 1 < Count && Blocks[i + 1].Function == CONTINUE_EXT_FUNC_CODE) {
        ++i;
        text += Printable(Blocks[i].Bytes, static_cast<size_t>(Blocks[i].ByteCount));
      }
      Lines.push_back(Place + " comment \"" + text + "\"");
    } else if (block.Function == APPLICATION_EXT_FUNC_CODE) {
      const std::string identifier = Printable(block.Bytes, static_cast<size_t>(block.ByteCount));
      std::string data;
      std::vector<uint8_t> first;
      // i moves along with j and ends on the last continuation, from where the outer loop steps to
      // the next extension. The reference block was bound earlier and still names the application
      // block.
      for (int j = i + 1; j < Count && Blocks[j].Function == CONTINUE_EXT_FUNC_CODE; ++j, ++i) {
        if (first.empty()) first.assign(Blocks[j].Bytes, Blocks[j].Bytes + Blocks[j].ByteCount);
        // The bar after each sub-block puts the division into the hash, unlike for comments: "ab"
        // and "a" followed by "b" give different lines.
        data += Printable(Blocks[j].Bytes, static_cast<size_t>(Blocks[j].ByteCount)) + "|";
      }
      Lines.push_back(Place + " application \"" + identifier + "\" " + Hash(
          reinterpret_cast<const uint8_t*>(data.data()), data.size()));
      const bool looping = identifier == "NETSCAPE2.0" || identifier == "ANIMEXTS1.0";
      // The loop sub-block is the byte 1 and then a count with its low byte first: 1, 5, 1 gives 5
      // + 256 = 261. A shorter block or another first byte gives no loop line.
      if (looping && first.size() >= 3 && first[0] == 1)
        Lines.push_back(Place + " loop " + std::to_string(first[1] | first[2] << 8));
    } else if (block.Function == PLAINTEXT_EXT_FUNC_CODE) {
      Lines.push_back(Place + " plain text");
    }
  }
}

}  // namespace

std::vector<std::string> DescribeWithGifLib(const std::vector<uint8_t>& Bytes) {
  TSource source{&Bytes, 0};
  int error = 0;
  GifFileType* file = DGifOpen(&source, ReadFromVector, &error);
  if (file == nullptr) return {std::string("error: ") + GifErrorString(error)};
  std::vector<std::string> lines;
  if (DGifSlurp(file) != GIF_OK) {
    // The error text is fetched before the file is closed, because closing frees the structure
    // that holds the code. GifErrorString returns null for a code it does not know.
    const char* text = GifErrorString(file->Error);
    lines.push_back(std::string("error: ") + (text != nullptr ? text : "giflib error"));
    DGifCloseFile(file, &error);
    return lines;
  }
  lines.push_back("screen " + std::to_string(file->SWidth) + "x" + std::to_string(file->SHeight));
  lines.push_back("global table " + TableHash(file->SColorMap));
  lines.push_back("background " + std::to_string(file->SBackGroundColor));
  for (int i = 0; i < file->ImageCount; ++i) {
    const SavedImage& image = file->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    const std::string place = "frame " + std::to_string(i);
    DescribeExtensions(place, image.ExtensionBlockCount, image.ExtensionBlocks, lines);
    lines.push_back(place + " origin " + std::to_string(d.Left) + "," + std::to_string(d.Top) + " size " +
                    std::to_string(d.Width) + "x" + std::to_string(d.Height) + (d.Interlace ? " interlaced" : ""));
    // A frame without its own table is described by the global one, so moving the same colours
    // into a local table does not change this line.
    lines.push_back(place + " table " + TableHash(d.ColorMap != nullptr ? d.ColorMap : file->SColorMap));
    lines.push_back(place + " indices " +
                    Hash(image.RasterBits, static_cast<size_t>(d.Width) * static_cast<size_t>(d.Height)));
    GraphicsControlBlock control{};
    // A frame without a graphic control extension gets no such line, so gaining or losing one
    // shows as a difference even when its values are zero.
    if (DGifSavedExtensionToGCB(file, i, &control) == GIF_OK)
      lines.push_back(place + " delay " + std::to_string(control.DelayTime) + " disposal " +
                      std::to_string(control.DisposalMode) + " transparent " +
                      std::to_string(control.TransparentColor));
  }
  DescribeExtensions("after the last frame", file->ExtensionBlockCount, file->ExtensionBlocks, lines);
  DGifCloseFile(file, &error);
  return lines;
}

std::vector<std::vector<std::string>> DescribeWithPillow(const std::vector<std::string>& Paths) {
  // Debian's interpreter, which python3-pil serves (another python3 may come first on PATH).
  const std::string python = "/usr/bin/python3";
  // The script is found beside this source file as the compiler saw its path, so the source tree
  // must still be there when the test runs.
  const std::string script = (std::filesystem::path(__FILE__).parent_path() / "pillow_describe.py").string();
  const support::TRunResult probe = support::RunProgram({python, "-c", "import PIL"});
  if (probe.ExitStatus != 0) {
    ADD_FAILURE() << "Pillow is missing: install python3-pil (" << python << " -c 'import PIL' failed)";
    return {};
  }
  std::vector<std::string> argv = {python, script};
  argv.insert(argv.end(), Paths.begin(), Paths.end());
  const support::TRunResult run = support::RunProgram(argv, {}, 60000);
  EXPECT_EQ(run.ExitStatus, 0) << "pillow_describe.py failed";
  std::vector<std::vector<std::string>> described;
  std::istringstream text(std::string(run.Output.begin(), run.Output.end()));
  for (std::string line; std::getline(text, line);) {
    // A line starting with "== " opens the next file's list. Anything printed before the first
    // marker belongs to no file and is dropped.
    if (line.rfind("== ", 0) == 0)
      described.emplace_back();
    else if (!described.empty())
      described.back().push_back(line);
  }
  // A mismatch marks the test as failed but the list is still returned, so a caller must check its
  // size before indexing by path.
  EXPECT_EQ(described.size(), Paths.size()) << "Pillow described fewer files than asked";
  return described;
}

// Looks lines up by content and not by position: {a, b} against {b, c} gives "- a" and "+ c".
std::vector<std::string> LineDifferences(const std::vector<std::string>& A, const std::vector<std::string>& B) {
  std::vector<std::string> differences;
  for (const std::string& line : A)
    if (std::find(B.begin(), B.end(), line) == B.end()) differences.push_back("- " + line);
  for (const std::string& line : B)
    if (std::find(A.begin(), A.end(), line) == A.end()) differences.push_back("+ " + line);
  // The lookups miss repeats and order: {x, x} against {x} finds every line on both sides.
  // Comparing the whole lists catches that, so an empty result means the two are equal.
  if (differences.empty() && A != B) differences.push_back("the same lines in another order or number");
  return differences;
}

}  // namespace test
