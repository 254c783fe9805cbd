/*
 * Publishes the animator's properties and events to the property system and registers the class by
 * name, so that a stored layout can create one. The base class describes itself into a scratch
 * list, from which just the entries named here are copied, in the order given. The accessors
 * capture the control, so the list must not be used once the control is gone.
 */
#include "animator/GIFCtrl.h"

namespace {

// Moves a property the base class published into List, keeping its place in our order.
void TakeFrom(const TPropertyList& Base, TPropertyList& List, const char* Name) {
  // A name the base does not publish is skipped silently, so a misspelt one simply goes missing.
  if (const TPropertyInfo* Info = Base.Find(Name)) List.Add(*Info);
}

}  // namespace

// Positions first, as every control stores them; then the animator's own
// properties, then the control properties and events it publishes.
void TGIFAnimator::DescribeProperties(TPropertyList& L) {
  TPropertyList Base;
  TImageControl::DescribeProperties(Base);
  for (const char* Name : {"Left", "Top", "Width", "Height"}) TakeFrom(Base, L, Name);

  L.AddBoolean("Animate", [this] { return FAnimate; }, [this](bool v) { SetAnimate(v); }, false);
  L.AddBoolean("AutoSize", [this] { return FAutoSize; }, [this](bool v) { SetAutoSize(v); }, true);
  L.AddBoolean("Center", [this] { return FCenter; }, [this](bool v) { SetCenter(v); }, false);
  // The bounds are those of int16_t, which the cast relies on. SetFrameIndex then ignores an index
  // without a frame, such as 5 in a picture of 5 frames.
  L.AddInteger("FrameIndex", [this] { return FFrameIndex; },
               [this](int64_t v) { SetFrameIndex(static_cast<int16_t>(v)); }, 0, -32768, 32767);
  L.AddObject("Image", [this] { return FImage.get(); });
  L.AddBoolean("Loop", [this] { return FLoop; }, [this](bool v) { SetLoop(v); }, true);
  L.AddBoolean("Stretch", [this] { return FStretch; }, [this](bool v) { SetStretch(v); }, false);
  L.AddBoolean("Transparent", [this] { return FTransparent; }, [this](bool v) { SetTransparent(v); }, true);

  for (const char* Name : {"Align", "Enabled", "Visible"}) TakeFrom(Base, L, Name);

  L.AddEvent("OnChange", [this](const TNotifyEvent& e) { FOnChange = e; });
  L.AddEvent("OnFrameChanged", [this](const TNotifyEvent& e) { FOnFrameChanged = e; });
  L.AddEvent("OnStart", [this](const TNotifyEvent& e) { FOnStart = e; });
  L.AddEvent("OnStop", [this](const TNotifyEvent& e) { FOnStop = e; });
  for (const char* Name : {"OnClick", "OnDblClick"}) TakeFrom(Base, L, Name);
  // A form's handlers take the sender only; the mouse details are dropped for them.
  L.AddEvent("OnMouseMove", [this](const TNotifyEvent& e) {
    // An empty handler clears the event; wrapped in a lambda it would count as assigned and be
    // called while empty.
    SetOnMouseMove(e ? TMouseMoveEvent([e](TObject* Sender, TShiftState, int, int) { e(Sender); }) : nullptr);
  });
  L.AddEvent("OnMouseDown", [this](const TNotifyEvent& e) {
    SetOnMouseDown(e ? TMouseEvent([e](TObject* Sender, TMouseButton, TShiftState, int, int) { e(Sender); })
                     : nullptr);
  });
  L.AddEvent("OnMouseUp", [this](const TNotifyEvent& e) {
    SetOnMouseUp(e ? TMouseEvent([e](TObject* Sender, TMouseButton, TShiftState, int, int) { e(Sender); })
                   : nullptr);
  });
}

void RegisterGIFAnimatorClass() {
  // The initialiser runs once, even with several threads calling; if it throws, the next call
  // tries again.
  static const bool Registered = [] {
    RegisterGIFImageUnit();
    RegisterComponentClass("TGIFAnimator", [](TComponent* Owner) { return new TGIFAnimator(Owner); });
    return true;
  }();
  (void)Registered;
}
