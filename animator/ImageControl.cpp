/*
 * Turns a change of the shown graphic into a palette message for the active form and a repaint,
 * with the paint guard choosing between immediate and deferred delivery.
 */
#include "animator/ImageControl.h"

#include "platform/controls/Form.h"
#include "platform/user/WindowSystem.h"

TImageControl::TImageControl(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque);
  SetBounds(Left(), Top(), 105, 105);
  SetParentColor(true);
}

void TImageControl::GraphicChanged() {
  if (FGraphic != nullptr && NotifyPaletteChange() && FDrawing) Update();
  if (!FDrawing) Invalidate();
}

bool TImageControl::NotifyPaletteChange() {
  if (!Visible() || (ComponentState() & csLoading) || FGraphic == nullptr || GetPalette() == nullptr) return false;
  TForm* Form = GetParentForm(this);
  if (Form == nullptr || !Form->Active() || !Form->HandleAllocated()) return false;
  if (FDrawing) {
    // SendMessage returns only once the form has handled the message, so that is done before
    // GraphicChanged calls Update.
    SendMessage(Form->Handle(), WM_QUERYNEWPALETTE, 0, 0);
  } else {
    PostMessage(Form->Handle(), WM_QUERYNEWPALETTE, 0, 0);
  }
  return true;
}
