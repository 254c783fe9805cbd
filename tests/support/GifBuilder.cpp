/*
 * Writes GIF streams into memory, feeds them to the image classes and turns decoded DIBs back into
 * colour indices, so a test can compare what went in with what came out. Pixels go from indices to
 * LZW codes, then to packed bits, then to length-prefixed sub-blocks. The builder's calls append
 * to one byte vector in call order and nothing checks that order, so the caller must follow the
 * sequence of the format. The loading helpers copy the finished bytes into a temporary stream and
 * rewind it before the image reads it.
 */
#include "tests/support/GifBuilder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/gdi/GdiTypes.h"

namespace support {

// Fewer than 8 bits are left over between codes, so a 16-bit code still fits the 32-bit
// accumulator. Value must fit in Width, because higher bits would run into the next code. For
// example, 4, 1 and 5 at 3 bits each give 4 | 1 << 3 | 5 << 6 = 0x14C, written as 4C 01.
TBytes PackCodes(const std::vector<TCode>& Codes) {
  TBytes Bytes;
  uint32_t Accumulator = 0;
  int Bits = 0;
  for (const TCode& Code : Codes) {
    Accumulator |= static_cast<uint32_t>(Code.Value) << Bits;
    Bits += Code.Width;
    while (Bits >= 8) {
      Bytes.push_back(static_cast<uint8_t>(Accumulator));
      Accumulator >>= 8;
      Bits -= 8;
    }
  }
  // The last partial byte is filled up with zero bits.
  if (Bits > 0) Bytes.push_back(static_cast<uint8_t>(Accumulator));
  return Bytes;
}

TBytes PackCodes(std::initializer_list<TCode> Codes) { return PackCodes(std::vector<TCode>(Codes)); }

TBytes CodeStream(uint8_t MinCodeSize, const TBytes& Data, size_t BlockSize) {
  TBytes Stream{MinCodeSize};
  // BlockSize must be 1 to 255, since the length takes one byte and zero would never advance. 300
  // bytes at 255 become blocks of 255 and 45; empty Data leaves just the terminator.
  for (size_t At = 0; At < Data.size(); At += BlockSize) {
    const size_t Length = std::min(BlockSize, Data.size() - At);
    Stream.push_back(static_cast<uint8_t>(Length));
    Stream.insert(Stream.end(), Data.begin() + static_cast<std::ptrdiff_t>(At),
                  Data.begin() + static_cast<std::ptrdiff_t>(At + Length));
  }
  Stream.push_back(0);
  return Stream;
}

TBytes LiteralCodeStream(uint8_t MinCodeSize, const std::vector<uint8_t>& Indices) {
  const uint16_t Clear = static_cast<uint16_t>(1u << MinCodeSize);
  const int Width = MinCodeSize + 1;
  // After a clear, a decoder adds one table entry for each code but the first. At a minimum size
  // of 8 the entries start at 258, so 254 literals fill 258 to 510 and the width stays at 9 bits.
  // A longer run would reach the point where the decoder switches to wider codes.
  const size_t Run = (size_t{1} << MinCodeSize) - 2;
  std::vector<TCode> Codes;
  for (size_t I = 0; I < Indices.size(); ++I) {
    if (I % Run == 0) Codes.push_back({Clear, Width});
    Codes.push_back({Indices[I], Width});
  }
  // The end code is still within the run's limit, so it keeps the same width. With no indices it
  // is the only code written.
  Codes.push_back({static_cast<uint16_t>(Clear + 1), Width});
  return CodeStream(MinCodeSize, PackCodes(Codes));
}

TGifBuilder& TGifBuilder::Raw(std::initializer_list<uint8_t> Bytes) {
  FBytes.insert(FBytes.end(), Bytes);
  return *this;
}

TGifBuilder& TGifBuilder::Raw(const TBytes& Bytes) {
  FBytes.insert(FBytes.end(), Bytes.begin(), Bytes.end());
  return *this;
}

TGifBuilder& TGifBuilder::Header(const char* SignatureAndVersion) {
  FBytes.insert(FBytes.end(), SignatureAndVersion, SignatureAndVersion + std::strlen(SignatureAndVersion));
  return *this;
}

// GIF stores words low byte first: 0x0140 becomes 40 01.
void TGifBuilder::Word(uint16_t Value) {
  FBytes.push_back(static_cast<uint8_t>(Value));
  FBytes.push_back(static_cast<uint8_t>(Value >> 8));
}

// A block must be 1 to 255 bytes long: its size is written as one byte, and a size of 0 reads as
// the end of the list.
void TGifBuilder::SubBlocks(std::initializer_list<std::string> Blocks) {
  for (const std::string& Block : Blocks) {
    FBytes.push_back(static_cast<uint8_t>(Block.size()));
    FBytes.insert(FBytes.end(), Block.begin(), Block.end());
  }
  FBytes.push_back(0);
}

TGifBuilder& TGifBuilder::Screen(uint16_t Width, uint16_t Height, uint8_t Flags, uint8_t Background,
                                 uint8_t Aspect) {
  Word(Width);
  Word(Height);
  Raw({Flags, Background, Aspect});
  return *this;
}

TGifBuilder& TGifBuilder::Table(const std::vector<uint32_t>& RGBs) {
  // The entries are written as given, without padding, so their number must match the size field
  // in the flags written before.
  for (uint32_t RGB : RGBs)
    Raw({static_cast<uint8_t>(RGB >> 16), static_cast<uint8_t>(RGB >> 8), static_cast<uint8_t>(RGB)});
  return *this;
}

TGifBuilder& TGifBuilder::GraphicControl(uint8_t Flags, uint16_t Delay, uint8_t TransparentIndex) {
  // The 4 counts the bytes that follow it: flags, two of delay and the transparent index. The
  // final 0 ends the block list.
  Raw({0x21, 0xF9, 4, Flags});
  Word(Delay);
  Raw({TransparentIndex, 0});
  return *this;
}

TGifBuilder& TGifBuilder::Comment(std::initializer_list<std::string> Blocks) {
  Raw({0x21, 0xFE});
  SubBlocks(Blocks);
  return *this;
}

TGifBuilder& TGifBuilder::Application(const char* Identifier, std::initializer_list<std::string> Blocks) {
  Raw({0x21, 0xFF, 11});
  // Exactly 11 characters are copied with no length check, so Identifier must have at least that
  // many, as "NETSCAPE2.0" does.
  FBytes.insert(FBytes.end(), Identifier, Identifier + 11);
  SubBlocks(Blocks);
  return *this;
}

TGifBuilder& TGifBuilder::PlainText(std::initializer_list<std::string> Blocks) {
  Raw({0x21, 0x01, 12});
  for (int I = 0; I < 12; ++I) FBytes.push_back(static_cast<uint8_t>(I + 1));
  SubBlocks(Blocks);
  return *this;
}

TGifBuilder& TGifBuilder::Descriptor(uint16_t Left, uint16_t Top, uint16_t Width, uint16_t Height, uint8_t Flags) {
  Raw({0x2C});
  Word(Left);
  Word(Top);
  Word(Width);
  Word(Height);
  Raw({Flags});
  return *this;
}

TGifBuilder& TGifBuilder::Trailer() { return Raw({0x3B}); }

TBytes SimpleGif(uint16_t Width, uint16_t Height, uint8_t Bits, const std::vector<uint8_t>& Indices,
                 uint8_t ImageFlags) {
  std::vector<uint32_t> Greys;
  const int Count = 1 << Bits;
  for (int I = 0; I < Count; ++I) {
    // Spreads the levels evenly from black to white: with Bits = 2 they are 0, 85, 170 and 255.
    const uint32_t Level = static_cast<uint32_t>(Count == 1 ? 0 : I * 255 / (Count - 1));
    Greys.push_back(Level << 16 | Level << 8 | Level);
  }
  // GIF has no minimum code size below 2, so a two-colour picture is also coded with 3-bit codes.
  const uint8_t MinCodeSize = Bits < 2 ? 2 : Bits;
  return TGifBuilder()
      .Header()
      .Screen(Width, Height, static_cast<uint8_t>(0x80 | (Bits - 1)))
      .Table(Greys)
      .Descriptor(0, 0, Width, Height, ImageFlags)
      .Raw(LiteralCodeStream(MinCodeSize, Indices))
      .Trailer()
      .Bytes();
}

TTestFrame SolidFrame(int Left, int Top, int Width, int Height, uint8_t Index, int Disposal) {
  TTestFrame Frame;
  Frame.Left = Left;
  Frame.Top = Top;
  Frame.Width = Width;
  Frame.Height = Height;
  Frame.Pixels.assign(static_cast<size_t>(Width * Height), Index);
  Frame.Disposal = Disposal;
  return Frame;
}

namespace {

// The table size field: 2^(field + 1) entries; the table is padded to that size.
uint8_t TableField(std::vector<uint32_t>& Colors) {
  // Five colours stop at field 2 and are padded with black to 8 entries; an empty list becomes two
  // black entries. At most 256 colours fit, with field 7, because the field has three bits.
  uint8_t Field = 0;
  while ((2u << Field) < Colors.size()) ++Field;
  Colors.resize(2u << Field, 0);
  return Field;
}

}  // namespace

TBytes BuildGif(int ScreenWidth, int ScreenHeight, std::vector<uint32_t> GlobalColors,
                const std::vector<TTestFrame>& Frames, uint8_t BackgroundIndex) {
  TGifBuilder Out;
  // Pads the list in place, so it has to run before Table writes it. GlobalColors is a by-value
  // parameter, and the caller's list keeps its length.
  const uint8_t GlobalField = TableField(GlobalColors);
  // A global table and 8-bit colour resolution.
  Out.Header()
      .Screen(static_cast<uint16_t>(ScreenWidth), static_cast<uint16_t>(ScreenHeight),
              static_cast<uint8_t>(0x80 | 0x70 | GlobalField), BackgroundIndex)
      .Table(GlobalColors);
  for (const TTestFrame& Frame : Frames) {
    const bool Transparent = Frame.TransparentIndex >= 0;
    // Disposal sits in bits 2 to 4 and the transparency flag in bit 0: disposal 2 with
    // transparency gives 9.
    Out.GraphicControl(static_cast<uint8_t>((Frame.Disposal & 7) << 2 | (Transparent ? 1 : 0)),
                       static_cast<uint16_t>(Frame.DelayCentiseconds),
                       static_cast<uint8_t>(Transparent ? Frame.TransparentIndex : 0));
    // A copy, because TableField pads the list and the frame is const.
    std::vector<uint32_t> Local = Frame.LocalColors;
    const auto Left = static_cast<uint16_t>(Frame.Left), Top = static_cast<uint16_t>(Frame.Top);
    const auto Width = static_cast<uint16_t>(Frame.Width), Height = static_cast<uint16_t>(Frame.Height);
    if (Local.empty()) {
      Out.Descriptor(Left, Top, Width, Height);
    } else {
      const uint8_t LocalField = TableField(Local);
      Out.Descriptor(Left, Top, Width, Height, static_cast<uint8_t>(0x80 | LocalField)).Table(Local);
    }
    // CodeBytes goes out untouched, so it must carry its own minimum code size byte, sub-blocks
    // and terminator, as CodeStream produces them.
    Out.Raw(Frame.CodeBytes.empty() ? LiteralCodeStream(8, Frame.Pixels) : Frame.CodeBytes);
  }
  return Out.Trailer().Bytes();
}

void LoadGif(TGIFImage& Image, const TBytes& Bytes) {
  TMemoryStream Stream;
  Stream.Write(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  // Writing leaves the position at the end; without the rewind the image would find nothing to
  // read.
  Stream.Seek(0, soFromBeginning);
  Image.LoadFromStream(Stream);
}

std::unique_ptr<TGIFImage> MakeImage(const TBytes& Bytes) {
  auto Image = std::make_unique<TGIFImage>();
  LoadGif(*Image, Bytes);
  return Image;
}

void Load(TGIFImage& Image, const TBytes& Bytes, bool DecodeFirst) {
  TMemoryStream Stream;
  Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  Stream.SetPosition(0);
  Image.ReadStream(static_cast<int32_t>(Bytes.size()), Stream, DecodeFirst);
}

TBytes StoredBytes(const TGIFItem& Item) {
  TBytes Buffer;
  const auto Bytes = Item.ImageData->Bytes(Buffer);
  // Copied into a vector of its own, so the result does not depend on the lifetime of Buffer.
  return TBytes(Bytes.begin(), Bytes.end());
}

TBytes DecodeFrame(TGIFFrame& Frame) {
  TMemoryStream Stream;
  Frame.DecodeToDIBStream(Stream);
  return Stream.Bytes();
}

// The headers are copied out with memcpy because the info header starts at offset 14, which is not
// aligned for its 32-bit fields. Height must be positive, meaning rows stored bottom up.
TDecodedIndices IndicesOfDIB(const TBytes& DIB) {
  TDecodedIndices Result;
  BITMAPFILEHEADER File;
  BITMAPINFOHEADER Info;
  std::memcpy(&File, DIB.data(), sizeof File);
  std::memcpy(&Info, DIB.data() + sizeof File, sizeof Info);
  Result.Width = Info.biWidth;
  Result.Height = Info.biHeight;
  Result.BitCount = Info.biBitCount;
  // DIB rows are padded to 4 bytes: 5 pixels at 4 bits are 20 bits, and (20 + 31) / 32 * 4 gives 4
  // bytes.
  const size_t RowSize = ((static_cast<size_t>(Result.Width) * Result.BitCount + 31) / 32) * 4;
  Result.Indices.reserve(static_cast<size_t>(Result.Width) * Result.Height);
  for (int Y = 0; Y < Result.Height; ++Y) {
    const uint8_t* Row = DIB.data() + File.bfOffBits + (Result.Height - 1 - Y) * RowSize;
    for (int X = 0; X < Result.Width; ++X) {
      uint8_t Index = 0;
      // The leftmost pixel is in the highest bits, so at 4 bits 0x2F reads as 2, then 15. A depth
      // not listed here yields index 0 for each pixel.
      switch (Result.BitCount) {
        case 8: Index = Row[X]; break;
        case 4: Index = static_cast<uint8_t>(X % 2 == 0 ? Row[X / 2] >> 4 : Row[X / 2] & 0x0F); break;
        case 1: Index = static_cast<uint8_t>((Row[X / 8] >> (7 - X % 8)) & 1); break;
      }
      Result.Indices.push_back(Index);
    }
  }
  return Result;
}

// A file that cannot be opened gives an empty vector, not an exception.
TBytes ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

std::vector<std::string> FilesUnder(const std::string& Dir, const std::string& Suffix) {
  std::vector<std::string> Files;
  // A missing directory gives an empty list, so a caller that needs files has to check for that.
  if (!std::filesystem::is_directory(Dir)) return Files;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Dir)) {
    if (!Entry.is_regular_file()) continue;
    const std::string Path = Entry.path().string();
    // The size test comes first because the subtraction is unsigned and would wrap for a path
    // shorter than the suffix.
    if (Path.size() >= Suffix.size() && Path.compare(Path.size() - Suffix.size(), Suffix.size(), Suffix) == 0)
      Files.push_back(Path);
  }
  // Directory iteration has no fixed order; sorting keeps runs repeatable.
  std::sort(Files.begin(), Files.end());
  return Files;
}

bool IsListedFailure(const std::string& Message) {
  static const char* const Listed[] = {
      "Unknown GIF version",
      "GIF encoded data is corrupt",
      "GIF code size not in range 2 to 9",
      "Wrong number of colors; must be a power of 2",
      "Stream read error",
      "GIF image is too large to decode",
  };
  for (const char* Text : Listed)
    if (Message == Text) return true;
  // The prefix is 30 characters long, so a length of 32 leaves exactly two for the block code.
  return Message.rfind("Unrecognized extension block: ", 0) == 0 && Message.size() == 32;
}

}  // namespace support
