/*
 * Records fills and drawing callbacks and replays them in the order they were added, so later ones
 * cover earlier ones. The Add methods append to FRecords; Draw maps the recorded rectangles from
 * the extent FWidth x FHeight into the target. Changes to the records or the extent end in
 * Changed. SaveToStream and LoadFromStream share one field order and must be altered together.
 */
#include "platform/classes/Metafile.h"

#include "platform/classes/Canvas.h"
#include "platform/classes/Exceptions.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiGuards.h"

namespace {

constexpr uint32_t Signature = 0x464D5650;  // "PVMF"
constexpr uint32_t MaxRecords = 1u << 20;

[[noreturn]] void Invalid() { throw EInvalidGraphic("Metafile is not valid"); }

// The 64-bit product keeps large values from overflowing before the division, which drops the
// fraction. From must not be zero; Draw's Empty check sees to that.
int Scale(int Value, int To, int From) {
  return static_cast<int>(static_cast<int64_t>(Value) * To / From);
}

}  // namespace

void TMetafile::Assign(TPersistent* Source) {
  if (Source == nullptr) {
    Clear();
    // Clear drops the records but keeps the extent, which Empty goes by.
    FWidth = 0;
    FHeight = 0;
    Changed();
    return;
  }
  if (auto* metafile = dynamic_cast<TMetafile*>(Source)) {
    if (metafile == this) return;
    FWidth = metafile->FWidth;
    FHeight = metafile->FHeight;
    // Callbacks are copied too, so whatever they refer to must stay alive for both metafiles.
    FRecords = metafile->FRecords;
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TMetafile::Draw(TCanvas& ACanvas, const TRect& Rect) {
  if (Empty()) return;
  HDC dest = ACanvas.Handle();
  for (const TRecord& record : FRecords) {
    // Extent 100 wide, target at 10 and 200 wide: an edge at 25 lands on 10 + 25 * 200 / 100 = 60.
    // Scaling edges, not sizes, keeps touching rectangles touching.
    const TRect r{Rect.Left + Scale(record.Rect.Left, Rect.Width(), FWidth),
                  Rect.Top + Scale(record.Rect.Top, Rect.Height(), FHeight),
                  Rect.Left + Scale(record.Rect.Right, Rect.Width(), FWidth),
                  Rect.Top + Scale(record.Rect.Bottom, Rect.Height(), FHeight)};
    if (record.Kind == rkDrawProc) {
      // The callback gets the whole target, not r, and does its own scaling.
      record.Proc(ACanvas, Rect);
      continue;
    }
    const TGdiHandle<HBRUSH> brush(CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(record.Color))));
    if (record.Kind == rkFillRect) {
      const RECT area = ToRECT(r);
      ::FillRect(dest, &area, brush.Get());
    } else {
      // Declared after brush and so ended before it: GDI does not delete a brush that is still
      // selected.
      const TObjectSelection brushSelection(dest, brush.Get());
      const TObjectSelection penSelection(dest, GetStockObject(NULL_PEN));
      ::Ellipse(dest, r.Left, r.Top, r.Right, r.Bottom);
    }
  }
}

void TMetafile::SetHeight(int Value) {
  if (Value == FHeight) return;
  // Recorded coordinates stay as they are, so doubling the extent halves the height of recorded
  // shapes in the same target.
  FHeight = Value;
  Changed();
}

void TMetafile::SetWidth(int Value) {
  if (Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TMetafile::AddFillRect(const TRect& Rect, TColor Color) {
  FRecords.push_back(TRecord{rkFillRect, Rect, Color, nullptr});
  Changed();
}

void TMetafile::AddEllipse(const TRect& Rect, TColor Color) {
  FRecords.push_back(TRecord{rkEllipse, Rect, Color, nullptr});
  Changed();
}

void TMetafile::AddDrawProc(TDrawProc Proc) {
  FRecords.push_back(TRecord{rkDrawProc, TRect{}, 0, std::move(Proc)});
  Changed();
}

void TMetafile::Clear() {
  FRecords.clear();
  Changed();
}

void TMetafile::LoadFromStream(TStream& Stream) {
  if (Stream.ReadDWord() != Signature) Invalid();
  const auto width = static_cast<int32_t>(Stream.ReadDWord());
  const auto height = static_cast<int32_t>(Stream.ReadDWord());
  const uint32_t count = Stream.ReadDWord();
  if (count > MaxRecords) Invalid();
  // Filled aside, so a record refused below leaves the metafile as it was.
  std::vector<TRecord> records;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t kind = Stream.ReadByte();
    if (kind != rkFillRect && kind != rkEllipse) Invalid();
    TRecord record{static_cast<TRecordKind>(kind), TRect{}, 0, nullptr};
    record.Rect.Left = static_cast<int32_t>(Stream.ReadDWord());
    record.Rect.Top = static_cast<int32_t>(Stream.ReadDWord());
    record.Rect.Right = static_cast<int32_t>(Stream.ReadDWord());
    record.Rect.Bottom = static_cast<int32_t>(Stream.ReadDWord());
    record.Color = static_cast<TColor>(Stream.ReadDWord());
    records.push_back(std::move(record));
  }
  FWidth = width;
  FHeight = height;
  FRecords = std::move(records);
  Changed();
}

void TMetafile::SaveToStream(TStream& Stream) {
  uint32_t count = 0;
  // Must skip the same records as the loop below, as LoadFromStream reads exactly this many: two
  // fills and a callback give 2.
  for (const TRecord& record : FRecords) count += record.Kind != rkDrawProc;
  Stream.WriteDWord(Signature);
  Stream.WriteDWord(static_cast<uint32_t>(FWidth));
  Stream.WriteDWord(static_cast<uint32_t>(FHeight));
  Stream.WriteDWord(count);
  for (const TRecord& record : FRecords) {
    if (record.Kind == rkDrawProc) continue;
    Stream.WriteByte(record.Kind);
    Stream.WriteDWord(static_cast<uint32_t>(record.Rect.Left));
    Stream.WriteDWord(static_cast<uint32_t>(record.Rect.Top));
    Stream.WriteDWord(static_cast<uint32_t>(record.Rect.Right));
    Stream.WriteDWord(static_cast<uint32_t>(record.Rect.Bottom));
    Stream.WriteDWord(static_cast<uint32_t>(record.Color));
  }
}

void TMetafile::LoadFromClipboardFormat(uint32_t, const std::vector<uint8_t>&, HPALETTE) {
  throw EInvalidGraphic("Metafiles cannot be pasted from the clipboard");
}

void TMetafile::SaveToClipboardFormat(uint32_t&, std::vector<uint8_t>&, HPALETTE&) {
  throw EInvalidGraphic("Metafiles cannot be copied to the clipboard");
}
