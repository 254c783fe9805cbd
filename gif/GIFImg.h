#pragma once
// GIFImg: the in-memory form of a GIF picture.
//
// TGIFImage is a graphic of the picture framework, so any picture container
// or animator holds it like a bitmap. Its frames keep their code streams as
// read and become bitmaps only when their pixels are first needed. TGIFData
// (image-level data) and TGIFItem (one frame's encoded picture) are shared
// between copies by reference counting and replaced, never changed in place,
// when a copy needs different data; only encoding a frame that has no stored
// data yet fills its item in place.
//
// The read side (model, reader, decoding, assignment, registration) lives in
// the gif/ files named after each concept; the write side (gif/GifWriter.cpp,
// gif/FrameEncoding.cpp, gif/GifClipboard.cpp) defines the operations marked
// below as its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gif/ImageData.h"
#include "gif/NoColor.h"
#include "lzw/CodecProgress.h"
#include "platform/classes/Bitmap.h"
#include "platform/classes/Canvas.h"
#include "platform/classes/Graphic.h"
#include "platform/classes/Graphics.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/gdi/GdiTypes.h"

class TExtension;
class TGIFImage;
class TGifByteReader;
struct TImageDescriptor;


enum TGIFVersion : uint8_t { gvUnknown = 0, gv87a = 1, gv89a = 2 };

enum TGIFExtensionKind : uint8_t { ekGraphicControl = 0, ekPlainText = 1, ekApplication = 2, ekComment = 3 };

// The GIF89a meanings; 4 to 7 are kept as read and mean nothing here, so a
// field of this type holds any value 0..7.
enum TDisposalMethod : uint8_t { dmNone = 0, dmLeave = 1, dmRestoreBackground = 2, dmRestorePrevious = 3 };

// "", "87a", "89a" for gvUnknown, gv87a, gv89a.
const char* GIFVersionText(TGIFVersion Version);
// F9, 01, FF, FE for the kinds in their order.
uint8_t ExtensionLabel(TGIFExtensionKind Kind);

struct TGIFColorItem {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
};
static_assert(sizeof(TGIFColorItem) == 3);

// Count is 0 (no table) or 2, 4, ..., 256; entries at and beyond Count are
// never used.
struct TGIFColorTable {
  uint16_t Count = 0;
  TGIFColorItem Colors[256] = {};
};

// Red + Green * 256 + Blue * 65536.
TColor ItemToColor(const TGIFColorItem& Item);
// The b in 1..8 with 2^b = Count; "Wrong number of colors; must be a power of 2" otherwise.
uint8_t ColorsToBits(uint16_t Count);
// Raises EInvalidGraphicOperation with Msg; every failure of the GIF classes goes through here.
[[noreturn]] void GIFError(const std::string& Msg);

// The progress of decoding or encoding one of the image's frames.
using TGIFProgressEvent = std::function<void(TObject* Sender, TCodecStage Stage, uint8_t PercentDone,
                                             bool RedrawNow, const TRect& R, const std::string& Msg)>;

// The counted base of the two shared holders. A new object starts at 0 and is
// referenced by whoever creates it; the last Release frees it.
class TSharedImage : public TObject {
 public:
  std::string ClassName() const override { return "TSharedImage"; }
  TSharedImage(const TSharedImage&) = delete;
  TSharedImage& operator=(const TSharedImage&) = delete;

  uint16_t RefCount() const { return FRefCount; }
  void Reference() { ++FRefCount; }
  // Does nothing for null; otherwise drops one reference and, at 0, calls
  // FreeHandle and destroys the object.
  static void Release(TSharedImage* Image);

 protected:
  TSharedImage() = default;
  ~TSharedImage() override = default;
  virtual void FreeHandle() = 0;

 private:
  uint16_t FRefCount = 0;
};

// The image-level data that copies of one picture share.
class TGIFData : public TSharedImage {
 public:
  TGIFData() = default;
  std::string ClassName() const override { return "TGIFData"; }

  TStringList Comment;           // one string per comment sub-block
  uint8_t AspectRatio = 0;       // the screen descriptor's byte, as read
  uint8_t BitsPerPixel = 0;      // (screen flags and 7) + 1
  uint8_t ColorResBits = 0;      // ((screen flags shr 4) and 7) + 1
  TGIFColorTable ColorMap;       // the global table; Count 0 when the stream has none
  // The screen descriptor's background index, as read: written back while
  // its entry still has the image's background colour.
  uint8_t BackgroundIndex = 0;
  // Application extensions that follow the last image, in stream order;
  // those before an image stay with that frame's extensions.
  std::vector<std::unique_ptr<TExtension>> TrailingExtensions;

 protected:
  void FreeHandle() override;    // empties Comment
};

// One frame's encoded picture, shared by copies of that frame.
class TGIFItem : public TSharedImage {
 public:
  TGIFItem() = default;
  std::string ClassName() const override { return "TGIFItem"; }

  // Exactly the bytes after the image descriptor and local colour table: the
  // minimum code size, the data sub-blocks with their length bytes and the
  // zero terminator; a range of the large file it was read from, else a
  // view into a copy of the bytes read. Null until the picture is read or
  // encoded.
  std::unique_ptr<TImageData> ImageData;
  uint16_t Width = 0;            // the image descriptor's size
  uint16_t Height = 0;
  uint8_t PackedFields = 0;      // the image descriptor's flags, as read
  uint8_t BitsPerPixel = 0;      // depth 1..8 of the table in force; 0 when there is none
  TGIFColorTable ColorMap;       // the local table, or a copy of the global one

 protected:
  void FreeHandle() override;    // lets go of ImageData
};

// The fixed part of an extension: the bytes after the label up to the first
// data sub-block, laid out as in the stream (little-endian 16-bit fields).
#pragma pack(push, 1)
struct TGraphicControlBlock {
  uint8_t BlockSize;             // 4
  uint8_t PackedFields;          // bit 0 transparency, bit 1 user input, bits 2-4 disposal
  uint16_t DelayTime;            // hundredths of a second
  uint8_t TransparentIndex;
  uint8_t Terminator;            // 0
};
struct TPlainTextBlock {
  uint8_t BlockSize;             // 12
  uint16_t Left;
  uint16_t Top;
  uint16_t Width;
  uint16_t Height;
  uint8_t CellWidth;
  uint8_t CellHeight;
  uint8_t ForegroundIndex;
  uint8_t BackgroundIndex;
};
struct TApplicationBlock {
  uint8_t BlockSize;             // 11
  uint8_t Identifier[8];
  uint8_t AuthenticationCode[3];
};
#pragma pack(pop)
static_assert(sizeof(TGraphicControlBlock) == 6);
static_assert(sizeof(TPlainTextBlock) == 13);
static_assert(sizeof(TApplicationBlock) == 12);

union TExtensionFixedPart {
  uint8_t Bytes[13];
  TGraphicControlBlock GraphicControl;
  TPlainTextBlock PlainText;
  TApplicationBlock Application;
};

// Bytes of the fixed part of each kind: 6, 13, 12, 0.
int ExtensionFixedSize(TGIFExtensionKind Kind);

// One extension block kept with a frame.
class TExtension : public TPersistent {
 public:
  TExtension() = default;
  std::string ClassName() const override { return "TExtension"; }
  // From a TExtension: its kind and fixed part; its Data strings when it has Data.
  void Assign(TPersistent* Source) override;

  TGIFExtensionKind Kind = ekGraphicControl;
  // The data sub-blocks, one string each (at most 255 bytes), in stream
  // order; null for a graphic control extension.
  std::unique_ptr<TStringList> Data;
  TExtensionFixedPart Fixed{};
};

// A frame's extensions, owned; a frame without extensions holds no list.
using TExtensionList = std::vector<std::unique_ptr<TExtension>>;

// The last extension of Kind (searched from the end); null for a null or empty list.
TExtension* FindExtension(const TExtensionList* List, TGIFExtensionKind Kind);
// Destroys the extensions first to last, then the list; a null list is allowed.
void FreeExtensionList(std::unique_ptr<TExtensionList>& List);

// The frame's position in the logical screen, as the descriptor stores it.
struct TGIFOrigin {
  uint16_t X = 0;
  uint16_t Y = 0;
};

// One frame: its shared item, its own bitmap (decoded on first use) and
// extensions, and the properties the animator and the writer use.
class TGIFFrame : public TPersistent {
 public:
  // Sets Owner, then NewImage.
  explicit TGIFFrame(TGIFImage* AOwner);
  ~TGIFFrame() override;
  TGIFFrame(const TGIFFrame&) = delete;
  TGIFFrame& operator=(const TGIFFrame&) = delete;
  std::string ClassName() const override { return "TGIFFrame"; }
  friend class TGIFImage;

  // From null, another frame (sharing its item), an image (its current
  // frame) or any other graphic (a new bitmap); ends with the owner's
  // UpdateScreenSize.
  void Assign(TPersistent* Source) override;

  // A new empty item and the default properties; Bitmap and Extensions stay.
  void NewImage();
  // Replaces Bitmap by a new empty bitmap.
  void NewBitmap();
  // The decoded picture, decoding it on first use; never null.
  TBitmap* GetBitmap();
  // The size of the decoded bitmap; before decoding, the image descriptor's
  // size (0 by 0 when it has no area, and without image data). Decodes nothing.
  uint16_t Width();
  uint16_t Height();
  // Stretches the bitmap to ARect, leaving out its transparent pixels when
  // Transparent is set: those of TransparentIndex where the frame has one
  // and its bitmap holds colour indices, else those of TransparentColor.
  void DrawFrame(TCanvas& ACanvas, const TRect& ARect, bool Transparent);
  // The frame has a transparent index and a decoded bitmap of colour
  // indices to find it in (decoding the frame when needed).
  bool MasksByIndex();

  // Reads one image (descriptor, local colour table, code stream) from just
  // after its 0x2C introducer and applies the frame's graphic control extensions.
  void ReadFrame(TGifByteReader& Reader);
  // Writes the frame as a DIB file image into Stream (previous contents
  // discarded), position 0 on return.
  void DecodeToDIBStream(TMemoryStream& Stream);

  // The strings of the frame's comment extension; Create makes the extension
  // and its list when missing.
  TStringList* FindComment(bool Create);
  TStringList& Comment() { return *FindComment(true); }
  void SetComment(const TStringList& Strings);
  // The index to write as transparent: TransparentIndex while it stands,
  // else the first colour table index of TransparentColor, else -1.
  int16_t FindTransparentIndex() const;
  // The transparent index the frame came with (from its graphic control
  // extension), kept beside TransparentColor; -1 when it has none, and once
  // TransparentColor is no longer the colour it came with (the colour then
  // decides alone). It may lie at or past the end of the colour table, where
  // TransparentColor has no value: its pixels are transparent all the same.
  int16_t TransparentIndex() const { return TransparentColor == FIndexColor ? FTransparentIndex : -1; }
  // Pairs Index (-1 for none) with the current TransparentColor.
  void SetTransparentIndex(int16_t Index);
  // Some pixels are transparent: by index or by colour.
  bool HasTransparency() const { return TransparentIndex() >= 0 || TransparentColor != NoColor; }
  // Brings the graphic control extension in step with the properties and drops empty comments.
  void UpdateExtensions();

  // Defined by the write side, gif/FrameEncoding.cpp.
  void EncodeBitmap();
  void EncodeFromDIBStream(TMemoryStream& Stream);
  void WriteImageDescriptor(TStream& Stream);
  void WriteLocalColorMap(TStream& Stream);
  void WriteImageData(TStream& Stream);

  TGIFImage* Owner() const { return FOwner; }
  TBitmap* Bitmap() const { return FBitmap.get(); }        // null until needed
  TGIFItem* Item() const { return FItem; }
  TExtensionList* Extensions() const { return FExtensions.get(); }  // null when there are none
  // Takes over List (null for none), destroying the extensions held so far.
  void SetExtensions(std::unique_ptr<TExtensionList> List);

  TGIFOrigin Origin;
  bool Interlaced = false;
  bool GrayScale = false;                 // reduce to grey levels when encoded
  TColor TransparentColor = NoColor;
  uint16_t AnimateInterval = 0;           // milliseconds; the delay x 10, wrapping in 16 bits
  TDisposalMethod DisposalMethod = dmNone;
  bool LocalColors = false;               // the item's table is the frame's own

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  void AssignFromFrame(TGIFFrame& Source);
  void AssignFromGraphic(TGraphic& Source);
  TImageDescriptor ReadImageData(TGifByteReader& Reader);
  void ApplyGraphicControlExtensions();
  bool SizedByDescriptor() const;
  void CopyApplicationExtensions(const TGIFFrame& Source);
  // Decodes the item straight into Bitmap's rows (gif/FrameDecoding.cpp).
  void DecodeIntoBitmap(TBitmap& Bitmap);
  // The owner's count of kept decoded pixels follows the bitmap.
  void CountDecoded();
  void ForgetDecoded();
  // Lets go of a bitmap decoded from the item; the next GetBitmap decodes again.
  void DropDecoded();

  TGIFImage* FOwner = nullptr;            // not owned
  std::unique_ptr<TBitmap> FBitmap;
  uint64_t FDecodedPixels = 0;            // of FBitmap, when decoded from the item
  uint64_t FDecodedAt = 0;                // the owner's count of decodes when FBitmap was counted
  int16_t FTransparentIndex = -1;
  TColor FIndexColor = NoColor;           // TransparentColor when FTransparentIndex was set
  TGIFItem* FItem = nullptr;              // one reference held
  std::unique_ptr<TExtensionList> FExtensions;
};

// A GIF picture: the platform graphic that loads, draws, plays and saves GIF streams.
class TGIFImage : public TGraphic {
 public:
  // The graphic's constructor, then NewImage.
  TGIFImage();
  ~TGIFImage() override;
  TGIFImage(const TGIFImage&) = delete;
  TGIFImage& operator=(const TGIFImage&) = delete;
  std::string ClassName() const override { return "TGIFImage"; }

  // From null, another image (sharing its data and items), a frame, a bitmap,
  // or whatever the inherited assignment accepts; ends with Changed.
  void Assign(TPersistent* Source) override;

  // The graphic's roles.
  void Draw(TCanvas& ACanvas, const TRect& Rect) override;
  bool Empty() const override;
  int Height() const override;
  int Width() const override;
  // Both fail with "Cannot change the Size of a GIF image".
  void SetHeight(int Value) override;
  void SetWidth(int Value) override;
  void ReadData(TStream& Stream) override;
  void LoadFromStream(TStream& Stream) override;
  HPALETTE Palette() const override;
  bool Transparent() const override;

  // Defined by the write side: gif/GifWriter.cpp and gif/GifClipboard.cpp.
  void WriteData(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;
  void LoadFromClipboardFormat(uint32_t Format, const std::vector<uint8_t>& Data, HPALETTE APalette) override;
  void SaveToClipboardFormat(uint32_t& Format, std::vector<uint8_t>& Data, HPALETTE& APalette) override;
  void WriteStream(TStream& Stream, bool WriteSize);
  void EncodeFrames();
  // The logical screen the writer stores: the kept one, grown to hold every
  // frame's descriptor; fails for a frame beyond 65535.
  void FitScreenToFrames();

  // A new TGIFData, no frames, FrameIndex -1, no background, gvUnknown; the
  // screen size stays. No change notification.
  void NewImage();
  void ClearFrames();
  int Count() const { return static_cast<int>(FFrames.size()); }
  // The platform list's index error for a bad index.
  TGIFFrame* Frames(int Index) const;
  // Appends a frame assigned from Graphic and makes it current; the index of the new frame.
  int AddFrame(TGraphic* Graphic);
  // The extent of every frame's origin plus its decoded size.
  void UpdateScreenSize();
  // The current frame's bitmap (the first frame's when FrameIndex is out of range).
  TBitmap* GetBitmap();
  // Pixels of the frame bitmaps kept as decoded from their items; they count
  // against the memory bound (gif/DecodeBound.h).
  uint64_t KeptDecodedPixels() const { return FKeptPixels; }

  // Replaces the content by the GIF data in the next Size bytes of Stream;
  // DecodeFirst decodes frame 0 at once. Ends with Changed.
  void ReadStream(int32_t Size, TStream& Stream, bool DecodeFirst);

  // What a frame hands to the codec: calls Progress with this image as sender.
  void CodecProgress(TCodecStage Stage, uint8_t PercentDone, const std::string& Msg);
  TCodecProgress CodecProgressHandler();
  virtual void Progress(TObject* Sender, TCodecStage Stage, uint8_t PercentDone, bool RedrawNow, const TRect& R,
                        const std::string& Msg);

  TGIFData* Data() const { return FData; }
  TGIFVersion Version() const { return FVersion; }
  void SetVersion(TGIFVersion Value) { FVersion = Value; }
  int16_t FrameIndex() const { return FFrameIndex; }
  void SetFrameIndex(int16_t Value) { FFrameIndex = Value; }
  // Both read as 0 while the image is empty.
  uint16_t ScreenWidth() const { return Empty() ? 0 : FScreenWidth; }
  uint16_t ScreenHeight() const { return Empty() ? 0 : FScreenHeight; }
  void SetScreenWidth(uint16_t Value) { FScreenWidth = Value; }
  void SetScreenHeight(uint16_t Value) { FScreenHeight = Value; }
  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor Value) { FBackgroundColor = Value; }
  const TGIFProgressEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TGIFProgressEvent Value) { FOnProgress = std::move(Value); }

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  friend class TGIFFrame;
  TGIFFrame* CurrentOrFirstFrame() const;
  void AssignFromImage(TGIFImage& Source);
  void AssignFromFrame(TGIFFrame& Source);
  void ReadHeaderAndScreen(TGifByteReader& Reader);
  void ReadBlocks(TGifByteReader& Reader);
  bool TakeImageComment(const TExtensionList* Extensions);
  void KeepTrailingApplications(TExtensionList* Extensions);
  // Reads one image and the block code after it.
  uint8_t ReadImage(TGifByteReader& Reader, std::unique_ptr<TExtensionList> Extensions);
  void DecodeFirstFrame();
  void TakeData(TGIFData* NewData);
  // Before Frame decodes Pixels more: lets go of other frames' decoded
  // bitmaps (never the current frame's, whose palette may be in use), the
  // last decoded first, until the kept pixels and Pixels fit the kept-frames
  // limit and the bound; "GIF image is too large to decode" when they cannot
  // fit the bound.
  void MakeRoomForDecoded(const TGIFFrame& Frame, uint64_t Pixels);

  TGIFData* FData = nullptr;              // one reference held; never null after construction
  TGIFVersion FVersion = gvUnknown;
  std::vector<std::unique_ptr<TGIFFrame>> FFrames;
  int16_t FFrameIndex = -1;
  uint16_t FScreenWidth = 0;
  uint16_t FScreenHeight = 0;
  TColor FBackgroundColor = NoColor;
  TGIFProgressEvent FOnProgress;
  uint64_t FKeptPixels = 0;
  uint64_t FDecodeCount = 0;              // bitmaps counted as kept so far, the age of each
};

// The clipboard format number of "GIF Image", known once RegisterGIFImageUnit has run.
uint32_t GIFClipboardFormat();

// Registers the GIF classes, the picture file format "gif" and the clipboard
// format "GIF Image", once per run; later calls do nothing. Programs call it
// at start; TGIFImage's constructor calls it too, because a static library
// drops initialisers nothing refers to.
void RegisterGIFImageUnit();
