/*
 * Rebuilds what lies beneath a windowless control: the parent paints its own surface first, then
 * the visible windowless siblings listed before the control paint over it in order. All of them
 * draw into the same context, shifted and clipped so that each can use its own coordinates.
 */
#include "animator/ParentBackground.h"

#include "platform/controls/Control.h"
#include "platform/controls/WinControl.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/user/Messages.h"
#include "platform/gdi/DeviceContexts.h"

namespace {

bool Intersects(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

}  // namespace

// Origins are moved relative to the canvas's own, so a canvas that already
// stands for the control somewhere inside a larger surface still works.
void PaintParentBackground(TControl& Control, TCanvas& Canvas) {
  TWinControl* Parent = Control.Parent();
  if (Parent == nullptr) return;
  const TRect Bounds = Control.BoundsRect();
  HDC DC = Canvas.Handle();
  {
    TSavedDC Saved(DC);
    // For a control at 30, 20 the origin moves by -30, -20, so the parent's point 30, 20 lands on
    // the canvas origin.
    OffsetViewportOrgEx(DC, -Bounds.Left, -Bounds.Top, nullptr);
    const TRect Client = Parent->ClientRect();
    IntersectClipRect(DC, 0, 0, Client.Width(), Client.Height());
    Parent->PaintWindow(DC);
  }
  for (int Index = 0; Index < Parent->ControlCount(); ++Index) {
    TControl* Sibling = Parent->Controls(Index);
    if (Sibling == &Control) break;
    if (dynamic_cast<TWinControl*>(Sibling) != nullptr) continue;
    const TRect Area = Sibling->BoundsRect();
    if (!Sibling->Visible() || !Intersects(Area, Bounds)) continue;
    // Restored at the end of each pass, so shifts and clips do not add up from sibling to sibling.
    TSavedDC Saved(DC);
    OffsetViewportOrgEx(DC, Area.Left - Bounds.Left, Area.Top - Bounds.Top, nullptr);
    IntersectClipRect(DC, 0, 0, Area.Width(), Area.Height());
    Sibling->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(DC), 0);
  }
}
