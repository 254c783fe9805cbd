#pragma once
// What a peer decoder reads from a GIF, as lines of text ("frame 2 delay 10
// disposal 2 transparent 4"), so that a load-and-save round trip is checked
// by comparing the lines of the input with those of the output.
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// giflib: the logical screen, the background index, the loop count, the
// comments and application extensions in their places, and for each frame
// its origin, size, colour table, indices (as a hash), delay, disposal and
// transparent index. A file giflib refuses gives one line "error: ...".
std::vector<std::string> DescribeWithGifLib(const std::vector<uint8_t>& Bytes);

// Pillow (python3-pil) on each file: screen size, loop, background, comment,
// and for each frame its extent, delay, disposal, transparency and a hash of
// the composed picture. One list per path; fails the calling test with a
// message when Pillow is missing.
std::vector<std::vector<std::string>> DescribeWithPillow(const std::vector<std::string>& Paths);

// The lines of A missing from B and those of B missing from A, "- " and "+ ".
std::vector<std::string> LineDifferences(const std::vector<std::string>& A, const std::vector<std::string>& B);

}  // namespace test
