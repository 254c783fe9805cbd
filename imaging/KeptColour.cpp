/*
 * Works on both sides of a colour reduction. MarkColour must run while the 24-bit pixels still
 * exist, since reduction may overwrite them; its marks are then all that tells the pixels of the
 * colour from the rest. KeepColourEntry later takes those marks, picks an entry, moves other
 * pixels off it and points the marked ones at it.
 */
#include "imaging/KeptColour.h"

#include <algorithm>
#include <array>

#include "imaging/PixelFormats.h"

namespace {

constexpr int Entries = 256;

// Squared distance, enough for comparing; at most 3 * 255 * 255 = 195075, so int holds it.
int Distance(const RGBQUAD& A, const RGBQUAD& B) {
  const int r = A.rgbRed - B.rgbRed, g = A.rgbGreen - B.rgbGreen, b = A.rgbBlue - B.rgbBlue;
  return r * r + g * g + b * b;
}

bool Holds(const RGBQUAD& Entry, const RGBQUAD& Colour) {
  return Entry.rgbRed == Colour.rgbRed && Entry.rgbGreen == Colour.rgbGreen && Entry.rgbBlue == Colour.rgbBlue;
}

// The entry for the marked pixels, by the rule in the header.
int ChooseEntry(const RGBQUAD* Table, const std::array<int64_t, Entries>& Uses, const RGBQUAD& Colour) {
  for (int i = 0; i < Entries; ++i)
    if (Holds(Table[i], Colour)) return i;
  for (int i = 0; i < Entries; ++i)
    if (Uses[i] == 0) return i;
  // On equal use the lowest index wins, as min_element returns the first minimum.
  return static_cast<int>(std::min_element(Uses.begin(), Uses.end()) - Uses.begin());
}

int NearestOther(const RGBQUAD* Table, const RGBQUAD& Colour, int Except) {
  // The starting candidate must not be Except itself, or its distance of 0 would never be beaten.
  int best = Except == 0 ? 1 : 0;
  for (int i = 0; i < Entries; ++i)
    if (i != Except && Distance(Table[i], Colour) < Distance(Table[best], Colour)) best = i;
  return best;
}

}  // namespace

std::vector<uint8_t> MarkColour(int32_t Width, int32_t Height, const uint8_t* Rows24, uint32_t Colour) {
  std::vector<uint8_t> marked(static_cast<size_t>(Width) * static_cast<size_t>(Height));
  const uint32_t rowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 24);
  const uint8_t red = static_cast<uint8_t>(Colour >> 16), green = static_cast<uint8_t>(Colour >> 8),
                blue = static_cast<uint8_t>(Colour);
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* p = Rows24 + static_cast<size_t>(y) * rowBytes;
    for (int32_t x = 0; x < Width; ++x, p += 3)
      marked[static_cast<size_t>(y) * Width + x] = p[0] == blue && p[1] == green && p[2] == red;
  }
  return marked;
}

void KeepColourEntry(int32_t Width, int32_t Height, uint8_t* Indices, RGBQUAD* Table,
                     const std::vector<uint8_t>& Marked, uint32_t Colour) {
  // The search is for the value 1 exactly, as MarkColour writes it.
  if (std::find(Marked.begin(), Marked.end(), 1) == Marked.end()) return;
  const RGBQUAD colour{static_cast<uint8_t>(Colour), static_cast<uint8_t>(Colour >> 8),
                       static_cast<uint8_t>(Colour >> 16), 0};
  const uint32_t rowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 8);
  auto each = [&](auto Visit) {
    for (int32_t y = 0; y < Height; ++y)
      for (int32_t x = 0; x < Width; ++x)
        Visit(Indices[static_cast<size_t>(y) * rowBytes + x], Marked[static_cast<size_t>(y) * Width + x] != 0);
  };
  // Only unmarked pixels count as uses: marked ones get a new index anyway, so an entry used by
  // them alone is free to take.
  std::array<int64_t, Entries> uses{};
  each([&](uint8_t& Index, bool IsMarked) { uses[Index] += !IsMarked; });

  const int kept = ChooseEntry(Table, uses, colour);
  // Visible pixels of the chosen entry move to the entry nearest what they showed.
  const int moved = NearestOther(Table, Table[kept], kept);
  // This must follow the search for moved, which needs the old colour of the entry. Flipping the
  // lowest blue bit below then shifts any duplicate by one step, 255 to 254 for example.
  Table[kept] = colour;
  // Another entry of the same colour would read back as transparent too.
  for (int i = 0; i < Entries; ++i)
    if (i != kept && Holds(Table[i], colour)) Table[i].rgbBlue ^= 1;
  // Marks are tested first, so a marked pixel that already has the kept index stays there while
  // unmarked ones leave it.
  each([&](uint8_t& Index, bool IsMarked) {
    if (IsMarked)
      Index = static_cast<uint8_t>(kept);
    else if (Index == kept)
      Index = static_cast<uint8_t>(moved);
  });
}
