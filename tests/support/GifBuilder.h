#pragma once
// Small GIF streams written out in tests, block by block or frame by frame,
// and the helpers that load them and read back a frame's colour indices.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "gif/GIFImg.h"

namespace support {

using TBytes = std::vector<uint8_t>;

// Codes packed least significant bit first, each with its own width.
struct TCode {
  uint16_t Value;
  int Width;
};
TBytes PackCodes(std::initializer_list<TCode> Codes);
TBytes PackCodes(const std::vector<TCode>& Codes);

// The minimum code size byte, Data cut into sub-blocks of at most
// BlockSize bytes, and the terminator.
TBytes CodeStream(uint8_t MinCodeSize, const TBytes& Data, size_t BlockSize = 255);

// Pixels as literal codes: a clear code before every run short enough that
// the code width never grows, then the end code. Any decoder must give the
// indices back unchanged.
TBytes LiteralCodeStream(uint8_t MinCodeSize, const std::vector<uint8_t>& Indices);

class TGifBuilder {
 public:
  TGifBuilder& Raw(std::initializer_list<uint8_t> Bytes);
  TGifBuilder& Raw(const TBytes& Bytes);
  TGifBuilder& Header(const char* SignatureAndVersion = "GIF89a");
  // Flags as in the stream; with a table, Colors gives its entries (r, g, b each).
  TGifBuilder& Screen(uint16_t Width, uint16_t Height, uint8_t Flags = 0, uint8_t Background = 0,
                      uint8_t Aspect = 0);
  TGifBuilder& Table(const std::vector<uint32_t>& RGBs);  // 0xRRGGBB entries
  TGifBuilder& GraphicControl(uint8_t Flags, uint16_t Delay, uint8_t TransparentIndex);
  TGifBuilder& Comment(std::initializer_list<std::string> SubBlocks);
  TGifBuilder& Application(const char* Identifier, std::initializer_list<std::string> SubBlocks);
  TGifBuilder& PlainText(std::initializer_list<std::string> SubBlocks);
  // The descriptor; a local table follows when Flags has bit 7 (add it with Table).
  TGifBuilder& Descriptor(uint16_t Left, uint16_t Top, uint16_t Width, uint16_t Height, uint8_t Flags = 0);
  TGifBuilder& Trailer();
  const TBytes& Bytes() const { return FBytes; }

 private:
  void Word(uint16_t Value);
  void SubBlocks(std::initializer_list<std::string> Blocks);
  TBytes FBytes;
};

// A one-frame GIF89a of Width x Height with a global table of 2^Bits grey
// entries and the given indices as literal codes.
TBytes SimpleGif(uint16_t Width, uint16_t Height, uint8_t Bits, const std::vector<uint8_t>& Indices,
                 uint8_t ImageFlags = 0);

// A frame of an animation built whole, coded as literals with a minimum code
// size of 8, so no LZW encoder is needed.
struct TTestFrame {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;        // Width x Height colour indices, rows top first
  int Disposal = 0;                   // 0..7, into the graphic control extension
  int DelayCentiseconds = 0;
  int TransparentIndex = -1;          // -1: no transparency flag
  std::vector<uint32_t> LocalColors;  // 0xRRGGBB; empty: the global table
  TBytes CodeBytes;                   // when set, written in place of the coded pixels
};

// A frame of one colour index.
TTestFrame SolidFrame(int Left, int Top, int Width, int Height, uint8_t Index, int Disposal = 0);

// A GIF89a with a global table (padded to a power of two) and a graphic
// control extension before every frame.
TBytes BuildGif(int ScreenWidth, int ScreenHeight, std::vector<uint32_t> GlobalColors,
                const std::vector<TTestFrame>& Frames, uint8_t BackgroundIndex = 0);

// LoadFromStream over the bytes, as a stored picture is loaded.
void LoadGif(TGIFImage& Image, const TBytes& Bytes);
std::unique_ptr<TGIFImage> MakeImage(const TBytes& Bytes);

// ReadStream over the bytes.
void Load(TGIFImage& Image, const TBytes& Bytes, bool DecodeFirst = true);

// The DIB file image of a frame and the colour indices it holds, top row first.
TBytes DecodeFrame(TGIFFrame& Frame);
// A copy of the frame data an item stores, read from its file where it lies there.
TBytes StoredBytes(const TGIFItem& Item);
struct TDecodedIndices {
  int Width = 0;
  int Height = 0;
  int BitCount = 0;
  std::vector<uint8_t> Indices;
};
TDecodedIndices IndicesOfDIB(const TBytes& DIB);

TBytes ReadFile(const std::string& Path);
// Every regular file under Dir, recursively, sorted, with the given suffix.
std::vector<std::string> FilesUnder(const std::string& Dir, const std::string& Suffix = ".gif");

// The messages a GIF failure may carry.
bool IsListedFailure(const std::string& Message);

}  // namespace support
