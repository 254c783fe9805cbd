#pragma once
// TScrnFrm: the saver screen. Shown, it covers the whole screen in black,
// hides the cursor, plays the chosen animation centred, and watches every
// queued message; the first key, button, activation change or mouse move of
// more than 200 pixels closes it.
#include <cstdint>

#include "platform/controls/Form.h"
#include "platform/user/Messages.h"

class TGIFAnimator;

// A screen position as the form keeps it: two signed 16-bit coordinates.
struct TCursorPos16 {
  int16_t X = 0;
  int16_t Y = 0;
};

class TScrnFrm : public TForm {
 public:
  explicit TScrnFrm(TComponent* AOwner);
  std::string ClassName() const override { return "TScrnFrm"; }

  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormHide(TObject* Sender);
  // The application's message hook while the screen is shown. It never sets
  // Handled, so every message is dispatched as usual afterwards.
  void AppMessage(TMsg& Msg, bool& Handled);

  TGIFAnimator* GifScr = nullptr;
  TCursorPos16 StartCursorPos;

 private:
  void CenterGifScr();
  bool ClosesScreen(const TMsg& Msg) const;
};

extern TScrnFrm* ScrnFrm;
