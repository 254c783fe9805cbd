/*
 * Turns bitmaps into animation frames: one index byte per pixel, rows top first, and a table of at
 * most 256 colours. Pictures of 1, 4 or 8 bits are unpacked, while 24-bit rows go through the
 * quality reduction. Another method's result is either unpacked or, when dithering, used just for
 * its table, onto which a 24-bit capture is mapped. Captures and reductions work bottom row first,
 * so those paths turn the rows over on the way into the frame. FreeIndex then works on a finished
 * frame, finding or making an index no pixel uses.
 */
#include "tools/plumavex-gif/IndexedPicture.h"

#include <algorithm>
#include <stdexcept>

#include "imaging/PixelFormats.h"
#include "imaging/QualityReduction.h"
#include "platform/classes/Bitmap.h"
#include "platform/classes/BitmapFile.h"

// The indices and table of a 1, 4 or 8-bit BMP file image.
TAnimFrame FrameFromIndexedDib(const std::vector<uint8_t>& Dib) {
  size_t Consumed = 0;
  const TBitmapFileView View = ReadBitmapFile(Dib, Consumed);
  if (View.BitsPixel > 8) throw std::logic_error("an indexed picture was expected");
  TAnimFrame Frame;
  Frame.Width = static_cast<uint16_t>(View.Width);
  Frame.Height = static_cast<uint16_t>(View.Height);
  Frame.Indices.resize(static_cast<size_t>(View.Width) * static_cast<size_t>(View.Height));
  const int Bits = View.BitsPixel;
  const int PerByte = 8 / Bits;
  const uint8_t Mask = static_cast<uint8_t>((1u << Bits) - 1);
  int Highest = 0;
  for (int32_t Y = 0; Y < View.Height; ++Y) {
    const uint8_t* Row = View.Row(Y);
    uint8_t* Out = Frame.Indices.data() + static_cast<size_t>(Y) * static_cast<size_t>(View.Width);
    for (int32_t X = 0; X < View.Width; ++X) {
      // Pixels are packed from the high bits down. At 4 bits, X = 0 shifts by 4 and X = 1 by 0; at
      // 1 bit, X = 0 shifts by 7 and X = 7 by 0.
      const int Shift = 8 - Bits * (X % PerByte + 1);
      Out[X] = static_cast<uint8_t>(Row[X / PerByte] >> Shift & Mask);
      Highest = std::max<int>(Highest, Out[X]);
    }
  }
  // The table up to the last index a pixel uses: its natural size in a GIF.
  const size_t Entries = static_cast<size_t>(Highest) + 1;
  // The smaller count keeps the loop inside a file table shorter than the highest index; the
  // frame's table is then short as well.
  for (size_t K = 0; K < std::min(Entries, View.Colors.size()); ++K)
    Frame.Colors.push_back({View.Colors[K].rgbRed, View.Colors[K].rgbGreen, View.Colors[K].rgbBlue});
  return Frame;
}

namespace {

// The bitmap's 24-bit capture as bottom-first rows, which the reductions
// turn into indices in place.
struct TCapture {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Rows;
};

TCapture CaptureOf(const TBitmapFileView& View) {
  TCapture Result{View.Width, View.Height, {}};
  const size_t Width = static_cast<size_t>(View.Width);
  const size_t Height = static_cast<size_t>(View.Height);
  // DIB rows are padded to a multiple of four bytes: a width of 5 has 15 bytes of pixels in a row
  // of 16. The copy below leaves the padding zero.
  const size_t SourceRow = DIBRowBytes(static_cast<uint32_t>(Width) * 24);
  Result.Rows.resize(SourceRow * Height);
  for (size_t Y = 0; Y < Height; ++Y)
    std::copy_n(View.Row(static_cast<int32_t>(Height - 1 - Y)), Width * 3, Result.Rows.data() + Y * SourceRow);
  return Result;
}

// The bitmap goes through a BMP file image in memory. CaptureOf copies the rows out, so the result
// does not depend on Bytes, which ends with this function.
TCapture Capture(TBitmap& Bitmap) {
  const std::unique_ptr<TMemoryStream> Captured = BitmapToDIBStream(Bitmap, bd24Bit, rmQuality);
  size_t Consumed = 0;
  const std::vector<uint8_t> Bytes = Captured->Bytes();
  const TBitmapFileView View = ReadBitmapFile(Bytes, Consumed);
  if (View.BitsPixel != 24) throw std::logic_error("a 24-bit capture was expected");
  return CaptureOf(View);
}

// The indices the reduction left over the capture's rows, and its table.
TAnimFrame FrameFromReducedRows(int32_t ReducedWidth, int32_t ReducedHeight, const uint8_t* Rows, const RGBQUAD* Table,
                                int Colors) {
  const size_t Width = static_cast<size_t>(ReducedWidth);
  const size_t Height = static_cast<size_t>(ReducedHeight);
  TAnimFrame Frame;
  Frame.Width = static_cast<uint16_t>(Width);
  Frame.Height = static_cast<uint16_t>(Height);
  Frame.Indices.resize(Width * Height);
  // The indices were written over the 24-bit rows at the 8-bit row length, so the step is shorter
  // than the capture's: for a width of 5, 8 bytes instead of 16.
  const size_t TargetRow = DIBRowBytes(static_cast<uint32_t>(Width) * 8);
  for (size_t Y = 0; Y < Height; ++Y)
    std::copy_n(Rows + (Height - 1 - Y) * TargetRow, Width, Frame.Indices.data() + Y * Width);
  for (int K = 0; K < Colors; ++K) Frame.Colors.push_back({Table[K].rgbRed, Table[K].rgbGreen, Table[K].rgbBlue});
  return Frame;
}

// 24-bit rows, row Y (counted from the bottom) at Bottom + Y * Stride,
// reduced straight into the frame's indices, rows top first.
TAnimFrame ReduceByQualityInto(int32_t Width, int32_t Height, const uint8_t* Bottom, ptrdiff_t Stride, bool Dither) {
  TAnimFrame Frame;
  Frame.Width = static_cast<uint16_t>(Width);
  Frame.Height = static_cast<uint16_t>(Height);
  Frame.Indices.resize(static_cast<size_t>(Width) * static_cast<size_t>(Height));
  const ptrdiff_t Row = static_cast<ptrdiff_t>(Width);
  // The rows are taken bottom first, as a BMP file stores them: the error
  // dithering spreads goes up the picture.
  const TQualityRows Rows{Bottom, Stride, Frame.Indices.data() + (Height - 1) * Row, -Row};
  RGBQUAD Table[256];
  const int Colors = ReduceByQuality(Width, Height, Rows, Table, 256, Dither);
  for (int K = 0; K < Colors; ++K) Frame.Colors.push_back({Table[K].rgbRed, Table[K].rgbGreen, Table[K].rgbBlue});
  return Frame;
}

TAnimFrame ReduceByQualityMethod(TBitmap& Bitmap, bool Dither) {
  const TCapture Picture = Capture(Bitmap);
  const ptrdiff_t Row = static_cast<ptrdiff_t>(DIBRowBytes(static_cast<uint32_t>(Picture.Width) * 24));
  return ReduceByQualityInto(Picture.Width, Picture.Height, Picture.Rows.data(), Row, Dither);
}

// Another method's table, the pixels mapped onto it with their error spread.
TAnimFrame DitherOntoMethodsTable(TBitmap& Bitmap, TReductionMethod Method) {
  // This reduction is made for its table alone; its indices are dropped. View is used to the end
  // of the function, so Bytes has to stay.
  const std::unique_ptr<TMemoryStream> Reduced = BitmapToDIBStream(Bitmap, bd8Bit, Method);
  const std::vector<uint8_t> Bytes = Reduced->Bytes();
  size_t Consumed = 0;
  const TBitmapFileView View = ReadBitmapFile(Bytes, Consumed);
  if (View.BitsPixel != 8) throw std::logic_error("an 8-bit reduction was expected");
  TCapture Picture = Capture(Bitmap);
  const int Colors = static_cast<int>(View.Colors.size());
  // Overwrites the capture's rows with indices, so the 24-bit pixels are gone afterwards.
  MapToColorTable(Picture.Width, Picture.Height, Picture.Rows.data(), View.Colors.data(), Colors, true);
  return FrameFromReducedRows(Picture.Width, Picture.Height, Picture.Rows.data(), View.Colors.data(), Colors);
}

// The squared distance is enough for comparing and needs no root; with 8-bit channels it is at
// most 3 * 255 * 255 = 195075.
int Distance(const TRgb& A, const TRgb& B) {
  return (A.R - B.R) * (A.R - B.R) + (A.G - B.G) * (A.G - B.G) + (A.B - B.B) * (A.B - B.B);
}

}  // namespace

// The stride is worked out here, so the caller's rows must have the DIB padding.
TAnimFrame ReduceRowsByQuality(int32_t Width, int32_t Height, const uint8_t* BottomFirstRows, bool Dither) {
  const ptrdiff_t Row = static_cast<ptrdiff_t>(DIBRowBytes(static_cast<uint32_t>(Width) * 24));
  return ReduceByQualityInto(Width, Height, BottomFirstRows, Row, Dither);
}

TAnimFrame ReduceDibByQuality(const TBitmapFileView& View, bool Dither) {
  if (View.BitsPixel != 24) throw std::logic_error("24-bit rows were expected");
  if (View.Width <= 0 || View.Height <= 0) return TAnimFrame{};
  // Starts at the bottom row and steps upwards with the negated stride, reading the view's rows in
  // place. The size test above comes first because an empty picture has no bottom row.
  return ReduceByQualityInto(View.Width, View.Height, View.Row(View.Height - 1), -View.Stride, Dither);
}

bool DithersWith(TReductionMethod Method) { return Method != rmChannelMosaic && Method != rmGrey; }

// Quality has its own path, which yields indices and table in one reduction. For a method that
// cannot dither, Dither is ignored here, not refused.
TAnimFrame ReduceBitmap(TBitmap& Bitmap, TReductionMethod Method, bool Dither) {
  if (Method == rmQuality) return ReduceByQualityMethod(Bitmap, Dither);
  TAnimFrame Frame;
  if (Dither && DithersWith(Method)) {
    Frame = DitherOntoMethodsTable(Bitmap, Method);
  } else {
    const std::unique_ptr<TMemoryStream> Reduced = BitmapToDIBStream(Bitmap, bd8Bit, Method);
    Frame = FrameFromIndexedDib(Reduced->Bytes());
  }
  // The methods fill a 256-entry table; the entries past the last used one go.
  uint8_t Highest = 0;
  for (uint8_t Index : Frame.Indices) Highest = std::max(Highest, Index);
  // Unused entries below the highest index stay, so no pixel is renumbered: indices 0 and 9 keep
  // ten entries. The min stops resize from growing a short table, and 1u makes the sum 256 for
  // index 255.
  Frame.Colors.resize(std::min<size_t>(Frame.Colors.size(), Highest + 1u));
  return Frame;
}

// Takes the lowest unused index if there is one, which changes no pixel. Only when all 256 are in
// use does it give up the least used, moving its pixels to the nearest other colour.
int FreeIndex(TAnimFrame& Frame) {
  std::vector<size_t> Uses(256, 0);
  for (uint8_t Index : Frame.Indices) ++Uses[Index];
  for (size_t K = 0; K < 256; ++K)
    if (Uses[K] == 0) {
      // With five colours, all used, K is 5 and the table grows to six entries.
      if (Frame.Colors.size() <= K) Frame.Colors.resize(K + 1);
      return static_cast<int>(K);
    }
  const size_t Least = static_cast<size_t>(std::min_element(Uses.begin(), Uses.end()) - Uses.begin());
  // The search starts from an entry other than Least, whose distance to itself, 0, would beat the
  // rest. The strict comparison lets the lowest index win a tie.
  size_t Nearest = Least == 0 ? 1 : 0;
  for (size_t K = 0; K < Frame.Colors.size(); ++K)
    if (K != Least && Distance(Frame.Colors[K], Frame.Colors[Least]) < Distance(Frame.Colors[Nearest], Frame.Colors[Least]))
      Nearest = K;
  for (uint8_t& Index : Frame.Indices)
    if (Index == Least) Index = static_cast<uint8_t>(Nearest);
  return static_cast<int>(Least);
}
