#pragma once
// TDisplayScreen: the saver screen as the display mode shows it, drawn into
// a host window: the same black background and animator, centred on the
// host window's size and scaled down where the picture does not fit, and
// none of the saver's input watch, cursor hiding or activation handling.
#include <string>

#include "shell/ScrnFrm.h"

class TDisplayScreen : public TScrnFrm {
 public:
  explicit TDisplayScreen(TComponent* AOwner);

  // Reads FileName and plays it. A file that cannot be read raises its
  // error and leaves the picture playing as it was.
  void Play(const std::string& FileName);

 protected:
  void Resized() override;

 private:
  void FitGifScr();
};
