// Program entry: the saver with "/S", the configuration dialog otherwise.
#include "imaging/NotImplemented.h"
#include "platform/controls/Application.h"
#include "platform/controls/MessageDialog.h"
#include "platform/kernel/TaskStartup.h"
#include "platform/user/WindowSystem.h"
#include "shell/Startup.h"

namespace {

// The imaging unit's answer to a request it cannot serve: the information box.
void ShowNotImplemented(const std::string& Message) {
  MessageDlg(Message, mtInformation, MsgDlgButtons(mbOK));
}

}  // namespace

int main(int argc, char** argv) {
  InitTask(argc, argv);
  RegisterProgramClasses();

  if (HasPreviousInstance()) return 0;

  InitWindowSystem();
  SetNotImplementedHandler(ShowNotImplemented);
  CreateProgramForms(ParamStr(1));
  Application->Run();
  Application->DestroyForms();
  ShutdownWindowSystem();
  return 0;
}
