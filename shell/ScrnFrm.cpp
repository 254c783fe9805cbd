#include "shell/ScrnFrm.h"

#include <cstdlib>

#include "animator/GIFCtrl.h"
#include "platform/controls/Application.h"
#include "platform/controls/Edit.h"
#include "platform/controls/FormLayout.h"
#include "platform/user/WindowSystem.h"
#include "shell/CfgFrm.h"
#include "shell/FileExtension.h"
#include "shell/FormLayouts.h"

TScrnFrm* ScrnFrm = nullptr;

namespace {

// Moves beyond this many pixels along either axis end the saver.
constexpr int32_t MouseMoveLimit = 200;

}  // namespace

TScrnFrm::TScrnFrm(TComponent* AOwner) : TForm(AOwner) {
  RegisterHandler("FormShow", [this](TObject* Sender) { FormShow(Sender); });
  RegisterHandler("FormHide", [this](TObject* Sender) { FormHide(Sender); });
  RegisterHandler("FormActivate", [this](TObject* Sender) { FormActivate(Sender); });
  LoadFormLayout(*this, ScrnFrmLayout());
  GifScr = dynamic_cast<TGIFAnimator*>(FindComponent("GifScr"));
}

void TScrnFrm::FormShow(TObject*) {
  POINT cursor{};
  GetCursorPos(&cursor);
  StartCursorPos = {static_cast<int16_t>(cursor.x), static_cast<int16_t>(cursor.y)};
  Application->SetOnMessage([this](TMsg& Msg, bool& Handled) { AppMessage(Msg, Handled); });
  ShowCursor(false);
  SetBounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  SetColor(clBlack);
  // The first time, this shows the window maximised and active at once, so
  // FormActivate runs here, before the file is loaded.
  SetWindowState(wsMaximized);

  const std::string name = CfgFrm->Edit1->Text();
  if (!IsLoadableGifName(name)) return;
  // The dialog has read the same file already: the copy shares its frames'
  // stored data, so start-up reads and holds the file once.
  if (CfgFrm->HoldsGifFile(name))
    GifScr->SetImage(CfgFrm->GifBox->Image());
  else
    GifScr->Image()->LoadFromFile(name);
  GifScr->SetAnimate(true);
  CenterGifScr();
}

void TScrnFrm::FormActivate(TObject*) { CenterGifScr(); }

void TScrnFrm::FormHide(TObject*) {
  Application->SetOnMessage(nullptr);
  ShowCursor(true);
}

void TScrnFrm::CenterGifScr() {
  // The screen covers every monitor; the animation sits in the middle of the
  // primary one, not across a bezel. Signed division truncating toward zero:
  // a picture larger than the monitor gets a negative left and top.
  const RECT monitor = GetPrimaryMonitorRect();
  const int left = monitor.left + (monitor.right - monitor.left) / 2 - GifScr->Width() / 2;
  const int top = monitor.top + (monitor.bottom - monitor.top) / 2 - GifScr->Height() / 2;
  GifScr->SetBounds(left, top, GifScr->Width(), GifScr->Height());
}

bool TScrnFrm::ClosesScreen(const TMsg& Msg) const {
  switch (Msg.message) {
    case WM_MOUSEMOVE: {
      const int32_t x = static_cast<uint16_t>(Msg.lParam & 0xFFFF);
      const int32_t y = static_cast<uint16_t>((static_cast<uint32_t>(Msg.lParam) >> 16) & 0xFFFF);
      return std::abs(x - StartCursorPos.X) > MouseMoveLimit || std::abs(y - StartCursorPos.Y) > MouseMoveLimit;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return true;
    default:
      return false;
  }
}

void TScrnFrm::AppMessage(TMsg& Msg, bool&) {
  if (ClosesScreen(Msg)) Close();
}
