#include <algorithm>
#include <typeinfo>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"

TGIFImage::TGIFImage() {
  RegisterGIFImageUnit();
  NewImage();
}

// Tearing down notifies nobody: the change event goes first.
TGIFImage::~TGIFImage() {
  SetOnChange(nullptr);
  TSharedImage::Release(FData);
  FData = nullptr;
  ClearFrames();
}

void TGIFImage::TakeData(TGIFData* NewData) {
  NewData->Reference();
  TSharedImage::Release(FData);
  FData = NewData;
}

void TGIFImage::NewImage() {
  TakeData(new TGIFData);
  ClearFrames();
  FFrameIndex = -1;
  FBackgroundColor = NoColor;
  FVersion = gvUnknown;
}

// First to last, each frame gone before the next; the list is let go of
// at once, so a picture of many frames closes in time linear in their count.
void TGIFImage::ClearFrames() {
  std::vector<std::unique_ptr<TGIFFrame>> Closing;
  Closing.swap(FFrames);
  for (auto& Frame : Closing) Frame.reset();
}

TGIFFrame* TGIFImage::Frames(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(FormatText(PlatformText::SListIndexError, Index));
  return FFrames[static_cast<size_t>(Index)].get();
}

int TGIFImage::AddFrame(TGraphic* Graphic) {
  FFrames.push_back(std::make_unique<TGIFFrame>(this));
  const int Index = Count() - 1;
  FFrameIndex = static_cast<int16_t>(Index);
  FFrames.back()->Assign(Graphic);
  if (FVersion == gvUnknown) FVersion = gv87a;
  if (Count() > 1) FVersion = gv89a;
  return Index;
}

// The sums are formed in 16 bits and compared as signed values, so a frame
// whose right or bottom edge passes 32767 does not widen the screen.
void TGIFImage::UpdateScreenSize() {
  FScreenWidth = 0;
  FScreenHeight = 0;
  for (auto& Frame : FFrames) {
    if (!Frame) continue;
    const int32_t Right = static_cast<int16_t>(static_cast<uint16_t>(Frame->Origin.X + Frame->Width()));
    const int32_t Bottom = static_cast<int16_t>(static_cast<uint16_t>(Frame->Origin.Y + Frame->Height()));
    FScreenWidth = static_cast<uint16_t>(std::max<int32_t>(FScreenWidth, Right));
    FScreenHeight = static_cast<uint16_t>(std::max<int32_t>(FScreenHeight, Bottom));
  }
}

void TGIFImage::SetHeight(int) { GIFError(LoadStr(StringId::CannotResize)); }

void TGIFImage::SetWidth(int) { GIFError(LoadStr(StringId::CannotResize)); }

void TGIFImage::CodecProgress(TCodecStage Stage, uint8_t PercentDone, const std::string& Msg) {
  Progress(this, Stage, PercentDone, false, TRect{0, 0, 0, 0}, Msg);
}

// A plain picture without a handler has nobody to tell: the codec then gets
// no callback at all and skips its per-code reports. A derived class may
// override Progress, so it is always told.
TCodecProgress TGIFImage::CodecProgressHandler() {
  if (!FOnProgress && typeid(*this) == typeid(TGIFImage)) return {};
  return [this](TCodecStage Stage, uint8_t PercentDone, const std::string& Msg) {
    CodecProgress(Stage, PercentDone, Msg);
  };
}

void TGIFImage::Progress(TObject* Sender, TCodecStage Stage, uint8_t PercentDone, bool RedrawNow, const TRect& R,
                         const std::string& Msg) {
  if (FOnProgress) FOnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}
