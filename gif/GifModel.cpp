/*
 * Holds the small conversions between stored GIF values and the model's types, and the lifetime
 * rules of shared images and extension lists. Shared objects live until their last reference is
 * released, while extensions belong to the list that holds them.
 */
#include "gif/GifFormat.h"
#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"

const char* GIFVersionText(TGIFVersion Version) {
  static const char* const Texts[] = {"", "87a", "89a"};
  return Version <= gv89a ? Texts[Version] : "";
}

uint8_t ExtensionLabel(TGIFExtensionKind Kind) {
  static const uint8_t Labels[] = {GifFormat::GraphicControlLabel, GifFormat::PlainTextLabel,
                                   GifFormat::ApplicationLabel, GifFormat::CommentLabel};
  // The mask keeps the index within the four entries, whose order must match the enum's values.
  return Labels[Kind & 3];
}

int ExtensionFixedSize(TGIFExtensionKind Kind) {
  switch (Kind) {
    case ekGraphicControl: return sizeof(TGraphicControlBlock);
    case ekPlainText: return sizeof(TPlainTextBlock);
    case ekApplication: return sizeof(TApplicationBlock);
    case ekComment: return 0;
  }
  return 0;
}

TColor ItemToColor(const TGIFColorItem& Item) {
  // Red lands in the low byte: 0x10, 0x20, 0x30 gives 0x302010.
  return static_cast<TColor>(Item.Red | (Item.Green << 8) | (Item.Blue << 16));
}

uint8_t ColorsToBits(uint16_t Count) {
  // Only powers of two from 2 to 256 pass: 4 gives 2 and 256 gives 8, while 0, 1 or 3 raises the
  // error.
  for (uint8_t Bits = 1; Bits <= 8; ++Bits)
    if (Count == (1u << Bits)) return Bits;
  GIFError(LoadStr(StringId::WrongColorCount));
}

void GIFError(const std::string& Msg) { throw EInvalidGraphicOperation(Msg); }

void TSharedImage::Release(TSharedImage* Image) {
  if (Image == nullptr) return;
  if (--Image->FRefCount == 0) {
    Image->FreeHandle();
    delete Image;
  }
}

void TGIFData::FreeHandle() { Comment.Clear(); }

void TGIFItem::FreeHandle() { ImageData.reset(); }

void TExtension::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TExtension*>(Source);
  if (Other == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  Kind = Other->Kind;
  Fixed = Other->Fixed;
  if (Other->Data) {
    if (!Data) Data = std::make_unique<TStringList>();
    Data->Assign(Other->Data.get());
  }
}

TExtension* FindExtension(const TExtensionList* List, TGIFExtensionKind Kind) {
  if (List == nullptr) return nullptr;
  // Searching from the back makes the last extension of a kind win; the list must hold no null
  // entries.
  for (auto It = List->rbegin(); It != List->rend(); ++It)
    if ((*It)->Kind == Kind) return It->get();
  return nullptr;
}

void FreeExtensionList(std::unique_ptr<TExtensionList>& List) {
  if (!List) return;
  for (auto& Extension : *List) Extension.reset();
  List.reset();
}
