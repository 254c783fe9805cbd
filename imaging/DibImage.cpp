/*
 * Reads a bitmap's pixels through GetDIBits and lays them out as a DIB file image in one block.
 * CaptureDIB sizes the block, writes the file header, has ReadDIBBits put the rows straight into
 * their final place, and copies the info header and colour table in last. TReadingContext supplies
 * the device context for the read and releases it afterwards.
 */
#include "imaging/DibImage.h"

#include <cstring>

#include "platform/classes/Exceptions.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Palettes.h"
#include "platform/kernel/StringTable.h"

namespace {

// A context for reading pixels, with the bitmap's palette realised in it.
// The raster layer converts the same way for every display context, so the
// context of the focused window and the screen's are interchangeable here.
class TReadingContext {
 public:
  explicit TReadingContext(HPALETTE Palette) : FDC(CreateDisplayDC()) {
    if (Palette != nullptr && FDC != nullptr) {
      FOldPalette = SelectPalette(FDC, Palette, false);
      FPaletteSelected = true;
      RealizePalette(FDC);
    }
  }
  ~TReadingContext() {
    if (FDC == nullptr) return;
    // The old palette goes back first, so that the caller's palette is no longer selected when the
    // context is deleted.
    if (FPaletteSelected) SelectPalette(FDC, FOldPalette, false);
    DeleteDC(FDC);
  }
  TReadingContext(const TReadingContext&) = delete;
  TReadingContext& operator=(const TReadingContext&) = delete;

  HDC DC() const { return FDC; }

 private:
  HDC FDC;
  HPALETTE FOldPalette = nullptr;
  bool FPaletteSelected = false;
};

void PutWord(uint8_t* P, uint16_t Value) {
  P[0] = static_cast<uint8_t>(Value);
  P[1] = static_cast<uint8_t>(Value >> 8);
}

// Stores the lowest byte first and at any address: the size field at offset 2 is not aligned for a
// 32-bit store.
void PutDWord(uint8_t* P, uint32_t Value) {
  for (int i = 0; i < 4; ++i) P[i] = static_cast<uint8_t>(Value >> (8 * i));
}

}  // namespace

bool ReadDIBBits(HBITMAP Bitmap, HPALETTE Palette, TDIBInfo& Info, void* Bits, TBitmapDepth Depth) {
  FillDIBHeader(Bitmap, Info.Header, Depth);
  TReadingContext context(Palette);
  if (context.DC() == nullptr) return false;
  // Info serves as a BITMAPINFO with room for 256 entries, so even an 8-bit table fits behind the
  // header.
  return GetDIBits(context.DC(), Bitmap, 0, static_cast<uint32_t>(Info.Header.biHeight), Bits,
                   reinterpret_cast<BITMAPINFO*>(&Info), DIB_RGB_COLORS) != 0;
}

void WriteDIBFileHeader(uint8_t* Block, uint32_t FileSize, uint32_t HeaderSize) {
  Block[0] = 'B';
  Block[1] = 'M';
  PutDWord(Block + 2, FileSize);
  PutWord(Block + 6, 0);
  PutWord(Block + 8, 0);
  // The pixels start after both headers and the table: 14 + 1064 = 1078 with 40 header bytes and
  // 256 entries.
  PutDWord(Block + 10, FileHeaderSize + HeaderSize);
}

THugeBlock CaptureDIB(HBITMAP Bitmap, HPALETTE Palette, TBitmapDepth Depth) {
  if (Bitmap == nullptr) throw EInvalidGraphic(PlatformText::SInvalidBitmap);
  int32_t headerSize = 0;
  int32_t imageSize = 0;
  GetDIBSizes(Bitmap, Depth, headerSize, imageSize);
  THugeBlock block(int64_t{FileHeaderSize} + headerSize + imageSize);
  WriteDIBFileHeader(block.Data(), static_cast<uint32_t>(block.Size()), static_cast<uint32_t>(headerSize));
  TDIBInfo info{};
  // The outcome is not examined: a failed read leaves zero pixels.
  ReadDIBBits(Bitmap, Palette, info, block.Data() + FileHeaderSize + headerSize, Depth);
  // Copied after the read, because GetDIBits fills in the colour table.
  std::memcpy(block.Data() + FileHeaderSize, &info, static_cast<size_t>(headerSize));
  return block;
}
