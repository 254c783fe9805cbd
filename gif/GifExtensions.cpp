#include "gif/GifFormat.h"
#include "gif/GIFImg.h"

using namespace GifFormat;

TStringList* TGIFFrame::FindComment(bool Create) {
  TExtension* Extension = FindExtension(FExtensions.get(), ekComment);
  if (Extension == nullptr && Create) {
    auto Made = std::make_unique<TExtension>();
    Made->Kind = ekComment;
    if (!FExtensions) FExtensions = std::make_unique<TExtensionList>();
    FExtensions->push_back(std::move(Made));
    Extension = FExtensions->back().get();
  }
  if (Extension == nullptr) return nullptr;
  if (!Extension->Data && Create) Extension->Data = std::make_unique<TStringList>();
  return Extension->Data.get();
}

void TGIFFrame::SetComment(const TStringList& Strings) {
  const std::vector<std::string> Copy = Strings.Items();
  TStringList& Target = Comment();
  Target.Clear();
  for (const auto& Line : Copy) Target.Add(Line);
}

// The index the frame came with is written back while its colour still
// matches, so a table holding that colour twice keeps the file's choice.
int16_t TGIFFrame::FindTransparentIndex() const {
  if (TransparentIndex() >= 0) return TransparentIndex();
  if (TransparentColor == NoColor) return -1;
  const TColor Wanted = ColorToRGB(TransparentColor);
  for (int Index = 0; Index < FItem->ColorMap.Count; ++Index)
    if (ItemToColor(FItem->ColorMap.Colors[Index]) == Wanted) return static_cast<int16_t>(Index);
  return -1;
}

// Run by the writer before a frame is written, so the stored graphic control
// extension says what the frame's properties say.
void TGIFFrame::UpdateExtensions() {
  TExtension* Control = FindExtension(FExtensions.get(), ekGraphicControl);
  const bool Needed = AnimateInterval > 0 || HasTransparency() || DisposalMethod != dmNone;
  if (Control == nullptr && Needed) {
    auto Made = std::make_unique<TExtension>();
    Made->Kind = ekGraphicControl;
    Made->Fixed.GraphicControl = TGraphicControlBlock{ControlBlockSize, 0, 0, 0, 0};
    if (!FExtensions) FExtensions = std::make_unique<TExtensionList>();
    FExtensions->push_back(std::move(Made));
    Control = FExtensions->back().get();
  }
  if (Control != nullptr) {
    TGraphicControlBlock& Block = Control->Fixed.GraphicControl;
    Block.DelayTime = static_cast<uint16_t>(AnimateInterval / 10);
    const int16_t Index = FindTransparentIndex();
    if (Index >= 0) {
      Block.TransparentIndex = static_cast<uint8_t>(Index);
      Block.PackedFields |= ControlTransparentFlag;
    } else {
      Block.PackedFields &= static_cast<uint8_t>(~ControlTransparentFlag);
    }
    Block.PackedFields = static_cast<uint8_t>((Block.PackedFields & ~ControlDisposalMask) |
                                              ((DisposalMethod << ControlDisposalShift) & ControlDisposalMask));
  }
  if (FExtensions) {
    for (size_t I = FExtensions->size(); I-- > 0;) {
      const TExtension& Extension = *(*FExtensions)[I];
      if (Extension.Kind == ekComment && (!Extension.Data || Extension.Data->Count() == 0))
        FExtensions->erase(FExtensions->begin() + static_cast<std::ptrdiff_t>(I));
    }
    if (FExtensions->empty()) FExtensions.reset();
  }
  if (FExtensions && FOwner != nullptr) FOwner->SetVersion(gv89a);
}

// A copy of a frame plays as the original does, so it keeps the picture's
// application extensions (the loop count, XMP): this frame's own are replaced
// by copies of the source's, ahead of its other extensions.
void TGIFFrame::CopyApplicationExtensions(const TGIFFrame& Source) {
  TExtensionList Copies;
  if (const TExtensionList* Theirs = Source.Extensions())
    for (const auto& Extension : *Theirs)
      if (Extension && Extension->Kind == ekApplication) {
        Copies.push_back(std::make_unique<TExtension>());
        Copies.back()->Assign(Extension.get());
      }
  if (FExtensions)
    std::erase_if(*FExtensions, [](const std::unique_ptr<TExtension>& E) { return E && E->Kind == ekApplication; });
  if (Copies.empty()) {
    if (FExtensions && FExtensions->empty()) FExtensions.reset();
    return;
  }
  if (!FExtensions) FExtensions = std::make_unique<TExtensionList>();
  FExtensions->insert(FExtensions->begin(), std::make_move_iterator(Copies.begin()),
                      std::make_move_iterator(Copies.end()));
}
