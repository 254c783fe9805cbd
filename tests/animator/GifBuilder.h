#pragma once
// Small GIF streams written byte by byte for the animator's tests. Frames
// are coded with a minimum code size of 8 and a clear code before every 250
// pixels, so the code width never leaves 9 bits and no LZW encoder is needed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/GIFImg.h"
#include "platform/classes/Stream.h"

namespace animtest {

struct TTestFrame {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;       // Width x Height colour indices, rows top first
  int Disposal = 0;                  // 0..7, into the graphic control extension
  int DelayCentiseconds = 0;
  int TransparentIndex = -1;         // -1: no transparency flag
  std::vector<uint32_t> LocalColors; // 0xRRGGBB; empty: the global table
  std::vector<uint8_t> CodeBytes;    // when set, written in place of the coded pixels
};

// A frame of one colour index.
inline TTestFrame SolidFrame(int Left, int Top, int Width, int Height, uint8_t Index, int Disposal = 0) {
  TTestFrame Frame;
  Frame.Left = Left;
  Frame.Top = Top;
  Frame.Width = Width;
  Frame.Height = Height;
  Frame.Pixels.assign(static_cast<size_t>(Width * Height), Index);
  Frame.Disposal = Disposal;
  return Frame;
}

class TGifBytes {
 public:
  void Byte(uint8_t Value) { FBytes.push_back(Value); }
  void Word(int Value) {
    Byte(static_cast<uint8_t>(Value & 0xFF));
    Byte(static_cast<uint8_t>((Value >> 8) & 0xFF));
  }
  void Table(const std::vector<uint32_t>& Colors) {
    for (uint32_t C : Colors) {
      Byte(static_cast<uint8_t>(C >> 16));
      Byte(static_cast<uint8_t>(C >> 8));
      Byte(static_cast<uint8_t>(C));
    }
  }
  std::vector<uint8_t>& Bytes() { return FBytes; }

 private:
  std::vector<uint8_t> FBytes;
};

// The table size field: 2^(field + 1) entries; the table is padded to that size.
inline uint8_t TableField(std::vector<uint32_t>& Colors) {
  uint8_t Field = 0;
  while ((2u << Field) < Colors.size()) ++Field;
  Colors.resize(2u << Field, 0);
  return Field;
}

inline std::vector<uint8_t> CodeStream(const std::vector<uint8_t>& Pixels) {
  constexpr int Clear = 256;
  constexpr int End = 257;
  std::vector<uint8_t> Packed;
  uint32_t Accumulator = 0;
  int Bits = 0;
  auto Emit = [&](int Code) {
    Accumulator |= static_cast<uint32_t>(Code) << Bits;
    Bits += 9;
    while (Bits >= 8) {
      Packed.push_back(static_cast<uint8_t>(Accumulator & 0xFF));
      Accumulator >>= 8;
      Bits -= 8;
    }
  };
  for (size_t I = 0; I < Pixels.size(); ++I) {
    if (I % 250 == 0) Emit(Clear);
    Emit(Pixels[I]);
  }
  Emit(End);
  if (Bits > 0) Packed.push_back(static_cast<uint8_t>(Accumulator & 0xFF));
  std::vector<uint8_t> Blocks{8};  // minimum code size
  for (size_t I = 0; I < Packed.size(); I += 255) {
    const size_t Length = std::min<size_t>(255, Packed.size() - I);
    Blocks.push_back(static_cast<uint8_t>(Length));
    Blocks.insert(Blocks.end(), Packed.begin() + static_cast<ptrdiff_t>(I),
                  Packed.begin() + static_cast<ptrdiff_t>(I + Length));
  }
  Blocks.push_back(0);
  return Blocks;
}

inline std::vector<uint8_t> BuildGif(int ScreenWidth, int ScreenHeight, std::vector<uint32_t> GlobalColors,
                                     const std::vector<TTestFrame>& Frames, uint8_t BackgroundIndex = 0) {
  TGifBytes Out;
  for (char C : std::string("GIF89a")) Out.Byte(static_cast<uint8_t>(C));
  Out.Word(ScreenWidth);
  Out.Word(ScreenHeight);
  const uint8_t GlobalField = TableField(GlobalColors);
  Out.Byte(static_cast<uint8_t>(0x80 | 0x70 | GlobalField));  // global table, 8-bit colour resolution
  Out.Byte(BackgroundIndex);
  Out.Byte(0);  // aspect ratio
  Out.Table(GlobalColors);
  for (const TTestFrame& Frame : Frames) {
    Out.Byte(0x21);  // extension
    Out.Byte(0xF9);  // graphic control
    Out.Byte(4);
    Out.Byte(static_cast<uint8_t>((Frame.Disposal & 7) << 2 | (Frame.TransparentIndex >= 0 ? 1 : 0)));
    Out.Word(Frame.DelayCentiseconds);
    Out.Byte(static_cast<uint8_t>(Frame.TransparentIndex >= 0 ? Frame.TransparentIndex : 0));
    Out.Byte(0);
    Out.Byte(0x2C);  // image descriptor
    Out.Word(Frame.Left);
    Out.Word(Frame.Top);
    Out.Word(Frame.Width);
    Out.Word(Frame.Height);
    std::vector<uint32_t> Local = Frame.LocalColors;
    if (Local.empty()) {
      Out.Byte(0);
    } else {
      const uint8_t LocalField = TableField(Local);
      Out.Byte(static_cast<uint8_t>(0x80 | LocalField));
      Out.Table(Local);
    }
    const std::vector<uint8_t> Codes = Frame.CodeBytes.empty() ? CodeStream(Frame.Pixels) : Frame.CodeBytes;
    Out.Bytes().insert(Out.Bytes().end(), Codes.begin(), Codes.end());
  }
  Out.Byte(0x3B);
  return Out.Bytes();
}

inline void LoadGif(TGIFImage& Image, const std::vector<uint8_t>& Bytes) {
  TMemoryStream Stream;
  Stream.Write(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  Stream.Seek(0, soFromBeginning);
  Image.LoadFromStream(Stream);
}

inline std::unique_ptr<TGIFImage> MakeImage(const std::vector<uint8_t>& Bytes) {
  auto Image = std::make_unique<TGIFImage>();
  LoadGif(*Image, Bytes);
  return Image;
}

}  // namespace animtest
