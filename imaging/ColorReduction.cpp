/*
 * Turns a bitmap into a stream holding a DIB file image at the asked depth. A bitmap already at
 * that depth is saved unchanged unless grey is asked for; otherwise 1, 4 and 24 bits are captured
 * directly and 8 bits go through ReduceTo8Bits. That path captures 24-bit pixels, lets one method
 * replace them by indices and fill a colour table, then joins new headers to the reduced rows. The
 * streams are handed over rewound to position 0.
 */
#include "imaging/ColorReduction.h"

#include <algorithm>
#include <cstring>

#include "imaging/DibImage.h"
#include "imaging/KeptColour.h"
#include "imaging/MedianCut.h"
#include "imaging/NotImplemented.h"
#include "imaging/QualityReduction.h"
#include "imaging/ReductionMethods.h"
#include "platform/classes/Bitmap.h"
#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"

// Read anew on each BitmapToDIBStreamForColors call, so a change takes effect from the next one.
TReductionMethod DefaultReductionMethod = rmFrequency;

namespace {

std::unique_ptr<TMemoryStream> StreamOf(const uint8_t* Data, int32_t Size) {
  auto stream = std::make_unique<TMemoryStream>();
  stream->WriteBuffer(Data, Size);
  stream->SetPosition(0);
  return stream;
}

// Runs Method over the captured 24-bit rows, in place, filling the target's
// colour table; returns the important-colours count the method declares.
uint32_t RunMethod(TReductionMethod Method, const BITMAPINFOHEADER& Captured, uint8_t* Pixels,
                   RGBQUAD* ColorTable, int Colors) {
  const int32_t width = Captured.biWidth;
  const int32_t height = Captured.biHeight;
  switch (Method) {
    // A 0 in biClrImportant means that all entries of the table matter.
    case rmFrequency: ReduceByFrequency(width, height, Pixels, ColorTable, Colors); return 0;
    case rmMedianCut: {
      int produced = 256;
      MedianCut(Captured, Pixels, Pixels, produced, ColorTable);
      return static_cast<uint32_t>(produced);
    }
    case rmLevels784: ReduceToLevels784(width, height, Pixels, ColorTable); return 224;
    case rmLevels666: ReduceToLevels666(width, height, Pixels, ColorTable); return 216;
    case rmChannelMosaic: ReduceToChannelMosaic(width, height, Pixels, ColorTable); return 0;
    case rmGrey: ReduceToGreyLevels(width, height, Pixels, ColorTable); return 0;
    case rmQuality: return static_cast<uint32_t>(ReduceByQuality(width, height, Pixels, ColorTable, Colors, false));
  }
  ReportNotImplemented();
}

std::unique_ptr<TMemoryStream> ReduceTo8Bits(TBitmap& Bitmap, TReductionMethod Method, std::optional<uint32_t> Keep) {
  const HBITMAP handle = Bitmap.Handle();
  const THugeBlock captured = CaptureDIB(handle, Bitmap.Palette(), bd24Bit);
  // Copied out because, behind the 14-byte file header, the fields are not aligned for direct
  // access.
  BITMAPINFOHEADER capturedHeader;
  std::memcpy(&capturedHeader, captured.Data() + FileHeaderSize, sizeof(capturedHeader));
  // RunMethod takes 24-bit rows, so no other layout may reach it.
  if (capturedHeader.biBitCount != 24) ReportNotImplemented();

  int32_t headerSize = 0;
  int32_t imageSize = 0;
  GetDIBSizes(handle, bd8Bit, headerSize, imageSize);
  // Holds the headers and the colour table only; the reduced pixels stay in the captured block.
  THugeBlock target(int64_t{FileHeaderSize} + headerSize);
  BITMAPINFOHEADER targetHeader;
  FillDIBHeader(handle, targetHeader, bd8Bit);

  uint8_t* pixels = captured.Data() + FileHeaderSize + DIBHeaderSize(capturedHeader);
  auto* colorTable = reinterpret_cast<RGBQUAD*>(target.Data() + FileHeaderSize + InfoHeaderSize);
  std::vector<uint8_t> marked;
  // Marked before the reduction, since afterwards the buffer holds indices and the colours are
  // gone.
  if (Keep) marked = MarkColour(capturedHeader.biWidth, capturedHeader.biHeight, pixels, *Keep);
  targetHeader.biClrImportant = RunMethod(Method, capturedHeader, pixels, colorTable, ColorsOfDepth(bd8Bit));
  // With no pixel marked, the table stays as the method made it and no entry is given up.
  if (Keep && std::find(marked.begin(), marked.end(), 1) != marked.end()) {
    KeepColourEntry(capturedHeader.biWidth, capturedHeader.biHeight, pixels, colorTable, marked, *Keep);
    // The kept entry may lie beyond the colours the method declared important.
    targetHeader.biClrImportant = 0;
  }

  std::memcpy(target.Data() + FileHeaderSize, &targetHeader, sizeof(targetHeader));
  // The file size counts the pixel rows too, though they go to the stream separately below.
  WriteDIBFileHeader(target.Data(), static_cast<uint32_t>(FileHeaderSize + headerSize + imageSize),
                     static_cast<uint32_t>(headerSize));
  auto stream = std::make_unique<TMemoryStream>();
  stream->WriteBuffer(target.Data(), target.Size());
  // The 8-bit rows lie packed at the start of the 24-bit buffer, so just its first imageSize bytes
  // are written. A picture 5 pixels wide has rows of 8 bytes here instead of 16.
  stream->WriteBuffer(pixels, imageSize);
  stream->SetPosition(0);
  return stream;
}

}  // namespace

std::unique_ptr<TMemoryStream> BitmapToDIBStream(TBitmap& Bitmap, TBitmapDepth Depth, TReductionMethod Method) {
  return BitmapToDIBStream(Bitmap, Depth, Method, std::nullopt);
}

std::unique_ptr<TMemoryStream> BitmapToDIBStream(TBitmap& Bitmap, TBitmapDepth Depth, TReductionMethod Method,
                                                 std::optional<uint32_t> KeepColour) {
  if (!Bitmap.HandleAllocated()) throw EInvalidGraphic(PlatformText::SInvalidBitmap);
  // Grey does not take the shortcut, because a bitmap already at the asked depth may still hold
  // colours to be turned grey.
  if (GetBitmapDepth(Bitmap) == Depth && Method != rmGrey) {
    auto stream = std::make_unique<TMemoryStream>();
    Bitmap.SaveToStream(*stream);
    stream->SetPosition(0);
    return stream;
  }
  switch (Depth) {
    case bd1Bit:
    case bd4Bit: {
      const THugeBlock image = CaptureDIB(Bitmap.Handle(), Bitmap.Palette(), Depth);
      return StreamOf(image.Data(), image.Size());
    }
    case bd24Bit: {
      // The reduction methods make 8-bit indices, which a 24-bit image cannot
      // hold: a 24-bit request (from a deeper or shallower bitmap, or with
      // rmGrey) gets the bitmap's own colours at 24 bits, unreduced.
      const THugeBlock image = CaptureDIB(Bitmap.Handle(), Bitmap.Palette(), bd24Bit);
      return StreamOf(image.Data(), image.Size());
    }
    case bd8Bit: return ReduceTo8Bits(Bitmap, Method, KeepColour);
    default: ReportNotImplemented();
  }
}

// Colors only picks the depth: 16 gives 4 bits and 17 gives 8, where the reduction may then use
// more than 17 entries. Zero and negative counts end at 1 bit.
std::unique_ptr<TMemoryStream> BitmapToDIBStreamForColors(TBitmap& Bitmap, int Colors) {
  TBitmapDepth depth = bd24Bit;
  if (Colors <= 2)
    depth = bd1Bit;
  else if (Colors <= 16)
    depth = bd4Bit;
  else if (Colors <= 256)
    depth = bd8Bit;
  return BitmapToDIBStream(Bitmap, depth, DefaultReductionMethod);
}
