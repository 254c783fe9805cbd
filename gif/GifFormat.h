#pragma once
// The byte layout of a GIF stream: block codes, labels, structure sizes and
// the masks of its packed fields. Everything that reads or writes the format
// takes its numbers from here.
#include <cstdint>

namespace GifFormat {

constexpr int HeaderSize = 6;               // "GIF" and the version
constexpr int SignatureSize = 3;
constexpr int ScreenDescriptorSize = 7;
constexpr int ImageDescriptorSize = 9;
constexpr int MaxSubBlockSize = 255;

constexpr uint8_t ExtensionIntroducer = 0x21;   // '!'
constexpr uint8_t ImageIntroducer = 0x2C;       // ','
constexpr uint8_t Trailer = 0x3B;               // ';'
constexpr uint8_t BlockTerminator = 0x00;

constexpr uint8_t GraphicControlLabel = 0xF9;
constexpr uint8_t CommentLabel = 0xFE;
constexpr uint8_t PlainTextLabel = 0x01;
constexpr uint8_t ApplicationLabel = 0xFF;

// Logical screen descriptor flags.
constexpr uint8_t ScreenGlobalTableFlag = 0x80;
constexpr uint8_t ScreenColorResMask = 0x70;
constexpr int ScreenColorResShift = 4;
constexpr uint8_t ScreenSortFlag = 0x08;
constexpr uint8_t ScreenTableSizeMask = 0x07;

// Image descriptor flags.
constexpr uint8_t ImageLocalTableFlag = 0x80;
constexpr uint8_t ImageInterlacedFlag = 0x40;
constexpr uint8_t ImageSortFlag = 0x20;
constexpr uint8_t ImageTableSizeMask = 0x07;

// Graphic control extension flags.
constexpr uint8_t ControlTransparentFlag = 0x01;
constexpr uint8_t ControlUserInputFlag = 0x02;
constexpr uint8_t ControlDisposalMask = 0x1C;
constexpr int ControlDisposalShift = 2;
constexpr uint8_t ControlBlockSize = 4;

// Bits per colour-table entry index for a size field of 0..7: 1..8.
constexpr uint8_t TableBits(uint8_t Flags) { return static_cast<uint8_t>((Flags & 0x07) + 1); }

}  // namespace GifFormat

// The logical screen descriptor, its flags decoded once.
struct TScreenDescriptor {
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t Flags = 0;
  uint8_t BackgroundIndex = 0;
  uint8_t AspectRatio = 0;

  bool HasGlobalTable() const { return (Flags & GifFormat::ScreenGlobalTableFlag) != 0; }
  uint8_t TableBits() const { return GifFormat::TableBits(Flags); }
  uint8_t ColorResBits() const {
    return static_cast<uint8_t>(((Flags & GifFormat::ScreenColorResMask) >> GifFormat::ScreenColorResShift) + 1);
  }
};

// The image descriptor, its flags decoded once.
struct TImageDescriptor {
  uint16_t Left = 0;
  uint16_t Top = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t Flags = 0;

  bool HasLocalTable() const { return (Flags & GifFormat::ImageLocalTableFlag) != 0; }
  bool Interlaced() const { return (Flags & GifFormat::ImageInterlacedFlag) != 0; }
  uint8_t TableBits() const { return GifFormat::TableBits(Flags); }
};
