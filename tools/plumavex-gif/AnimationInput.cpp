/*
 * Turns GIF, BMP and PNG files, and manifests that list pictures, into frames appended to one
 * animation. AddInput tells them apart by their first bytes: a GIF is decoded frame by frame with
 * its own colours, a picture goes through PictureFrame, and a manifest sends each file it lists
 * down that same path. Indexed pictures keep their indices and table unless a reduction method is
 * given. The animation gathers state over several calls: a GIF or manifest sets the loop count
 * only while there are no frames yet, comments add up, and the screen grows but does not shrink.
 */
#include "tools/plumavex-gif/AnimationInput.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

#include "gif/GIFImg.h"
#include "platform/classes/Bitmap.h"
#include "platform/classes/BitmapFile.h"
#include "platform/kernel/ByteBlock.h"
#include "tools/plumavex-gif/Command.h"
#include "tools/plumavex-gif/GifFiles.h"
#include "tools/plumavex-gif/Manifest.h"
#include "tools/plumavex-gif/PngFile.h"
#include "tools/plumavex-gif/IndexedPicture.h"

namespace {

// The length is checked first, so memcmp does not read past a short or empty file.
bool StartsWith(const std::vector<uint8_t>& Bytes, const char* Magic) {
  const size_t N = std::strlen(Magic);
  return Bytes.size() >= N && std::memcmp(Bytes.data(), Magic, N) == 0;
}

TAnimFrame FrameFromBitmap(TBitmap& Bitmap, const TInputOptions& Options) {
  const TBitmapDepth Depth = GetBitmapDepth(Bitmap);
  const bool Indexed = Depth == bd1Bit || Depth == bd4Bit || Depth == bd8Bit;
  // An indexed bitmap keeps its indices and table when no method is asked for; with one, it is
  // reduced like a true-colour bitmap.
  if (Indexed && !Options.Method) {
    TMemoryStream Stream;
    Bitmap.SaveToStream(Stream);
    return FrameFromIndexedDib(Stream.Bytes());
  }
  return ReduceBitmap(Bitmap, Options.Method.value_or(DefaultReductionMethod), Options.Dither);
}

std::unique_ptr<TBitmap> BitmapFromBytes(const std::vector<uint8_t>& Bytes) {
  auto Bitmap = std::make_unique<TBitmap>();
  TMemoryStream Stream;
  Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  // Writing leaves the position at the end, and loading starts from the current one.
  Stream.SetPosition(0);
  Bitmap->LoadFromStream(Stream);
  return Bitmap;
}

// A true-colour PNG: its colours reduced as a 24-bit bitmap's, its clear
// pixels (alpha below 128) given one transparent index of their own.
TAnimFrame FrameFromRgba(const TPngPicture& Picture, const TInputOptions& Options) {
  TBitmapFileView View;
  View.Width = Picture.Width;
  View.Height = Picture.Height;
  View.BitsPixel = 24;
  // BMP rows, bottom first, hold blue, green, red.
  const size_t Width = static_cast<size_t>(Picture.Width);
  const size_t Height = static_cast<size_t>(Picture.Height);
  const size_t RowBytes = static_cast<size_t>(View.RowBytes());
  std::vector<uint8_t> Rows(RowBytes * Height);
  bool AnyClear = false;
  for (size_t Y = 0; Y < Height; ++Y) {
    const uint8_t* From = Picture.Rgba.data() + Y * Width * 4;
    // The PNG's rows come top first, so row 0 of a picture 3 high lands in row 2 of the buffer.
    uint8_t* To = Rows.data() + (Height - 1 - Y) * RowBytes;
    for (size_t X = 0; X < Width; ++X) {
      To[X * 3] = From[X * 4 + 2];
      To[X * 3 + 1] = From[X * 4 + 1];
      To[X * 3 + 2] = From[X * 4];
      AnyClear = AnyClear || From[X * 4 + 3] < 128;
    }
  }
  const TReductionMethod Method = Options.Method.value_or(DefaultReductionMethod);
  TAnimFrame Frame;
  if (Method == rmQuality) {
    Frame = ReduceRowsByQuality(Picture.Width, Picture.Height, Rows.data(), Options.Dither);
  } else {
    // Top points at the last row in memory, which is the picture's first, and the negative stride
    // steps back from there to the rows below it.
    View.Top = Rows.data() + (Height - 1) * RowBytes;
    View.Stride = -static_cast<ptrdiff_t>(RowBytes);
    const std::unique_ptr<TBitmap> Bitmap = BitmapFromBytes(WriteBitmapFile(View));
    Frame = ReduceBitmap(*Bitmap, Method, Options.Dither);
  }
  if (AnyClear) {
    // Taken after the reduction, so the index belongs to the finished table. Indices and Rgba both
    // run top row first, so K names the same pixel in each.
    Frame.Transparent = FreeIndex(Frame);
    for (size_t K = 0; K * 4 < Picture.Rgba.size(); ++K)
      if (Picture.Rgba[K * 4 + 3] < 128) Frame.Indices[K] = static_cast<uint8_t>(Frame.Transparent);
  }
  return Frame;
}

TAnimFrame FrameFromPng(const std::vector<uint8_t>& Bytes, const TInputOptions& Options) {
  const TPngPicture Picture = ReadPng(Bytes);
  // Checked before the sizes are cast to 16 bits below, where 65536 would turn into 0.
  if (Picture.Width > 65535 || Picture.Height > 65535) throw std::runtime_error("PNG: wider or taller than a GIF frame can be");
  if (!Picture.Indexed || Options.Method) {
    if (Picture.Indexed) {
      // A method works on colours, so the indices are spelled out as RGBA. The transparent entry
      // gets alpha 0, which FrameFromRgba turns into a transparent index of the new table; an
      // index past the table's end becomes black.
      TPngPicture Expanded = Picture;
      Expanded.Indexed = false;
      for (uint8_t Index : Picture.Indices) {
        const TRgb C = Index < Picture.Colors.size() ? Picture.Colors[Index] : TRgb{};
        Expanded.Rgba.insert(Expanded.Rgba.end(), {C.R, C.G, C.B, static_cast<uint8_t>(Index == Picture.Transparent ? 0 : 255)});
      }
      return FrameFromRgba(Expanded, Options);
    }
    return FrameFromRgba(Picture, Options);
  }
  TAnimFrame Frame;
  Frame.Width = static_cast<uint16_t>(Picture.Width);
  Frame.Height = static_cast<uint16_t>(Picture.Height);
  Frame.Indices = Picture.Indices;
  Frame.Colors = Picture.Colors;
  Frame.Transparent = Picture.Transparent;
  return Frame;
}

// A BMP or PNG picture as a frame at 0,0.
TAnimFrame PictureFrame(const std::vector<uint8_t>& Bytes, const TInputOptions& Options) {
  if (IsPng(Bytes)) return FrameFromPng(Bytes, Options);
  if (!StartsWith(Bytes, "BM")) throw std::runtime_error("not a BMP or PNG picture");
  // A 24-bit BMP goes to the quality reduction straight from Bytes; other depths fall through to
  // TBitmap, and FrameFromBitmap then applies the method.
  if (Options.Method == rmQuality) {
    size_t Consumed = 0;
    const TBitmapFileView View = ReadBitmapFile(Bytes, Consumed);
    if (View.BitsPixel == 24 && View.Width > 0 && View.Height > 0) return ReduceDibByQuality(View, Options.Dither);
  }
  const std::unique_ptr<TBitmap> Bitmap = BitmapFromBytes(Bytes);
  // The 0 x 0 frame lets AddInput report the picture and skip it.
  if (Bitmap->Empty()) return TAnimFrame{};
  return FrameFromBitmap(*Bitmap, Options);
}

// Where an indexed BMP or PNG picture holds Index; empty for a true-colour one.
std::vector<bool> PixelsOfIndex(const std::vector<uint8_t>& Bytes, int Index) {
  std::vector<uint8_t> Indices;
  if (IsPng(Bytes)) {
    TPngPicture Picture = ReadPng(Bytes);
    if (Picture.Indexed) Indices = std::move(Picture.Indices);
  } else {
    const std::unique_ptr<TBitmap> Bitmap = BitmapFromBytes(Bytes);
    const TBitmapDepth Depth = GetBitmapDepth(*Bitmap);
    if (!Bitmap->Empty() && (Depth == bd1Bit || Depth == bd4Bit || Depth == bd8Bit)) {
      TMemoryStream Stream;
      Bitmap->SaveToStream(Stream);
      Indices = FrameFromIndexedDib(Stream.Bytes()).Indices;
    }
  }
  // Stays empty for a true-colour picture, and KeepClear then finds a size mismatch and changes
  // nothing.
  std::vector<bool> Held(Indices.size());
  for (size_t K = 0; K < Indices.size(); ++K) Held[K] = Indices[K] == Index;
  return Held;
}

// The Clear pixels as the frame's transparent index, one it frees when it
// has none yet.
void KeepClear(TAnimFrame& Frame, const std::vector<bool>& Clear) {
  // With no clear pixel the frame returns untouched, and no index is spent.
  if (Clear.size() != Frame.Indices.size() || std::find(Clear.begin(), Clear.end(), true) == Clear.end()) return;
  // A transparent index the picture already has, such as a PNG's own, is shared, because a GIF
  // frame has room for just one.
  if (Frame.Transparent < 0) Frame.Transparent = FreeIndex(Frame);
  for (size_t K = 0; K < Clear.size(); ++K)
    if (Clear[K]) Frame.Indices[K] = static_cast<uint8_t>(Frame.Transparent);
}

// The manifest's frames, each with the pixels of its file and the
// properties the manifest gives it.
void AddManifest(TAnimation& Animation, const std::string& Text, const std::filesystem::path& Folder,
                 const TInputOptions& Options) {
  TManifest Manifest = ParseManifest(Text);
  // Taken only while there are no frames, so a later manifest does not change how often the
  // animation repeats.
  if (Animation.Frames.empty()) Animation.Loop = Manifest.Animation.Loop;
  Animation.Width = std::max(Animation.Width, Manifest.Animation.Width);
  Animation.Height = std::max(Animation.Height, Manifest.Animation.Height);
  Animation.Comment.insert(Animation.Comment.end(), Manifest.Animation.Comment.begin(), Manifest.Animation.Comment.end());
  for (size_t K = 0; K < Manifest.Files.size(); ++K) {
    // A relative name is looked up from the manifest's folder; operator/ lets an absolute one
    // replace it.
    const std::string File = (Folder / Manifest.Files[K]).string();
    const TAnimFrame& Given = Manifest.Animation.Frames[K];
    TAnimFrame Frame;
    try {
      std::vector<uint8_t> Bytes = ReadInput(File);
      // Reduced again, the picture's indices change: the pixels that held
      // the transparent index get one of the new table's.
      std::vector<bool> Clear;
      if (Given.Transparent >= 0 && Options.Method) Clear = PixelsOfIndex(Bytes, Given.Transparent);
      Frame = PictureFrame(Bytes, Options);
      KeepClear(Frame, Clear);
    } catch (const std::exception& Error) {
      throw std::runtime_error(File + ": " + Error.what());
    }
    // Size, indices and colours stay the picture's; placement, timing and comments are the
    // manifest's, even where it left them at their defaults.
    Frame.Left = Given.Left;
    Frame.Top = Given.Top;
    Frame.Delay = Given.Delay;
    Frame.Disposal = Given.Disposal;
    Frame.Interlaced = Given.Interlaced;
    Frame.Comment = Given.Comment;
    // An index the picture's table does not reach still names the pixels that hold it.
    if (Given.Transparent >= 0 && !Options.Method) {
      Frame.Transparent = Given.Transparent;
      // With 16 colours and transparent index 20 the table grows to 21 entries, the added ones
      // black, so the index has an entry.
      if (Frame.Colors.size() <= static_cast<size_t>(Given.Transparent)) Frame.Colors.resize(Given.Transparent + 1u);
    }
    Animation.Frames.push_back(std::move(Frame));
  }
}

}  // namespace

// Fills in what surrounds the pixels; AnimationFromGif adds size, indices and colours. Without a
// graphic control, delay and disposal stay 0.
TAnimFrame GifFrameProperties(TGIFFrame& Source) {
  TAnimFrame Frame;
  Frame.Left = Source.Origin.X;
  Frame.Top = Source.Origin.Y;
  Frame.Interlaced = Source.Interlaced;
  Frame.Transparent = FileTransparentIndex(Source).value_or(-1);
  // The graphic control's own fields: the model keeps the delay in
  // milliseconds, which wraps.
  if (const TExtension* Control = FindExtension(Source.Extensions(), ekGraphicControl)) {
    Frame.Delay = Control->Fixed.GraphicControl.DelayTime;
    // The shift binds before the mask, leaving bits 2 to 4: packed 0x09 gives 2.
    Frame.Disposal = static_cast<uint8_t>(Control->Fixed.GraphicControl.PackedFields >> 2 & 7);
  }
  if (const TStringList* Comment = Source.FindComment(false)) Frame.Comment = Comment->Items();
  return Frame;
}

TAnimation AnimationFromGif(const std::vector<uint8_t>& Bytes) {
  TGIFImage Image;
  TMemoryStream Stream;
  Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  Stream.SetPosition(0);
  Image.LoadFromStream(Stream);
  TAnimation Animation;
  Animation.Width = Image.ScreenWidth();
  Animation.Height = Image.ScreenHeight();
  Animation.Loop = LoopCountOf(Bytes);
  Animation.Comment = Image.Data()->Comment.Items();
  for (int K = 0; K < Image.Count(); ++K) {
    TGIFFrame& Source = *Image.Frames(K);
    if (Source.Item()->Width == 0 || Source.Item()->Height == 0) {
      // A frame without pixels shows nothing.
      ReportNote("frame " + std::to_string(K) + " has no pixels (" + std::to_string(Source.Item()->Width) + " x " +
                 std::to_string(Source.Item()->Height) + "): skipped");
      continue;
    }
    TMemoryStream Dib;
    Source.DecodeToDIBStream(Dib);
    TAnimFrame Frame = GifFrameProperties(Source);
    if (Dib.Size() > 0 && Source.Item()->Width > 0 && Source.Item()->Height > 0) {
      // Only the size and indices are taken from the DIB; the colours come from the GIF's table
      // below, so they keep its order and length.
      TAnimFrame Pixels = FrameFromIndexedDib(Dib.Bytes());
      Frame.Width = Pixels.Width;
      Frame.Height = Pixels.Height;
      Frame.Indices = std::move(Pixels.Indices);
    }
    const TGIFColorTable& Table = Source.Item()->ColorMap;
    Frame.Colors.clear();
    for (int C = 0; C < Table.Count; ++C) Frame.Colors.push_back({Table.Colors[C].Red, Table.Colors[C].Green, Table.Colors[C].Blue});
    uint8_t Highest = 0;
    for (uint8_t Index : Frame.Indices) Highest = std::max(Highest, Index);
    // A picture may use an index its table lacks: highest index 9 with 8 colours grows the table
    // to 10, the added entries black.
    if (!Frame.Indices.empty() && Highest >= Frame.Colors.size()) Frame.Colors.resize(Highest + 1u);
    Animation.Frames.push_back(std::move(Frame));
  }
  // Frames may reach past the screen size the GIF states.
  FitScreen(Animation);
  return Animation;
}

namespace {

// A true-colour BMP file by the quality method, read where it lies in the
// file's own block; nothing when the file is anything else, whose bytes
// then go to Rest.
std::optional<TAnimFrame> QualityFrameOfBmpFile(const std::string& File, const TInputOptions& Options,
                                                std::vector<uint8_t>& Rest) {
  // View points into Block's bytes, so the reduction has to finish here, while Block lives.
  const std::unique_ptr<TByteBlock> Block = ReadFileBlock(File);
  const std::span<const uint8_t> Bytes = Block->Bytes();
  if (Bytes.size() >= 2 && Bytes[0] == 'B' && Bytes[1] == 'M') {
    size_t Consumed = 0;
    const TBitmapFileView View = ReadBitmapFile(Bytes, Consumed);
    if (View.BitsPixel == 24 && View.Width > 0 && View.Height > 0) return ReduceDibByQuality(View, Options.Dither);
  }
  // Handing the bytes over saves AddInput a second read of the file.
  Rest.assign(Bytes.begin(), Bytes.end());
  return std::nullopt;
}

}  // namespace

void AddInput(TAnimation& Animation, const std::string& File, const TInputOptions& Options) {
  std::vector<uint8_t> Bytes;
  if (Options.Method == rmQuality && File != "-") {
    // When no frame comes back, Bytes holds the file and the code below sorts it by type.
    if (std::optional<TAnimFrame> Frame = QualityFrameOfBmpFile(File, Options, Bytes)) {
      Animation.Frames.push_back(std::move(*Frame));
      FitScreen(Animation);
      return;
    }
  } else {
    Bytes = ReadInput(File);
  }
  const bool First = Animation.Frames.empty();
  // Four characters cover both GIF87a and GIF89a.
  if (StartsWith(Bytes, "GIF8")) {
    if (Options.Method) ReportNote(InputName(File) + ": GIF frames keep their own colours; --method does not apply to them");
    TAnimation Gif = AnimationFromGif(Bytes);
    if (First) Animation.Loop = Gif.Loop;
    Animation.Comment.insert(Animation.Comment.end(), Gif.Comment.begin(), Gif.Comment.end());
    for (TAnimFrame& Frame : Gif.Frames) Animation.Frames.push_back(std::move(Frame));
    Animation.Width = std::max(Animation.Width, Gif.Width);
    Animation.Height = std::max(Animation.Height, Gif.Height);
  } else if (IsPng(Bytes) || StartsWith(Bytes, "BM")) {
    TAnimFrame Frame = PictureFrame(Bytes, Options);
    if (Frame.Width == 0 || Frame.Height == 0) {
      // A picture without pixels would make a frame no program reads.
      ReportFailure(InputName(File), "the bitmap has no pixels (" + std::to_string(Frame.Width) + " x " +
                                         std::to_string(Frame.Height) + "): skipped");
      // Leaves without throwing, with the frames gathered so far as they were.
      return;
    }
    Animation.Frames.push_back(std::move(Frame));
  } else if (StartsWith(Bytes, "{")) {
    // For a/b.json the folder is a; a manifest read through "-" has no folder, so the current one
    // serves.
    const std::filesystem::path Folder = File == "-" ? std::filesystem::current_path() : std::filesystem::path(File).parent_path();
    AddManifest(Animation, std::string(Bytes.begin(), Bytes.end()), Folder, Options);
  } else {
    throw std::runtime_error("not a GIF, BMP, PNG or frames manifest");
  }
  FitScreen(Animation);
}
