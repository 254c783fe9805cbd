// Fuzzes the stored form layout reader: any text read into a form must
// either fail with one of our own exceptions or give a form whose written
// layout reads back into a form that writes the very same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/classes/Exceptions.h"
#include "platform/controls/Application.h"
#include "platform/controls/ControlClasses.h"
#include "platform/controls/FormLayout.h"
#include "platform/pack/FrameTimer.h"
#include "platform/user/headless/HeadlessBackend.h"

namespace {

class TFuzzForm : public TForm {
 public:
  TFuzzForm() : TForm(nullptr) {
    RegisterHandler("Click", [](TObject*) {});
    RegisterHandler("Change", [](TObject*) {});
  }
};

bool Prepare() {
  platform::headless::InstallHeadlessBackend(640, 480);
  RegisterControlClasses();
  RegisterFrameTimerClass();
  Application->SetOnModalBegin([](TForm& Box) { Box.SetModalResult(mrOk); });
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool prepared = Prepare();
  (void)prepared;
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  std::string written;
  {
    TFuzzForm form;
    try {
      LoadFormLayout(form, text);
    } catch (const Exception&) {
      return 0;
    }
    written = SaveFormLayout(form);
  }
  TFuzzForm again;
  LoadFormLayout(again, written);  // what we wrote must read; a failure here is a bug
  if (SaveFormLayout(again) != written) __builtin_trap();
  return 0;
}
