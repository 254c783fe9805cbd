/*
 * Registers the classes, then creates the two forms in an order chosen by the first parameter.
 */
#include "shell/Startup.h"

#include "animator/GIFCtrl.h"
#include "gif/GIFImg.h"
#include "platform/controls/Application.h"
#include "platform/controls/ControlClasses.h"
#include "platform/pack/FrameTimer.h"
#include "shell/CfgFrm.h"
#include "shell/SaverMode.h"
#include "shell/ScrnFrm.h"

void RegisterProgramClasses() {
  RegisterGIFImageUnit();
  RegisterControlClasses();
  RegisterFrameTimerClass();
  RegisterGIFAnimatorClass();
}

void CreateProgramForms(const std::string& FirstParameter) {
  // Both modes need both forms: TScrnFrm::FormShow reads the file name from CfgFrm's edit box, so
  // CfgFrm must exist before the screen is shown.
  if (IsSaverParameter(FirstParameter)) {
    Application->CreateForm(ScrnFrm);
    Application->CreateForm(CfgFrm);
  } else {
    Application->CreateForm(CfgFrm);
    Application->CreateForm(ScrnFrm);
  }
}
