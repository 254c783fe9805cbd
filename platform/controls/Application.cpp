/*
 * Runs the message loop and keeps track of the forms, the order they were active in and the modal
 * ones. Run shows the main form and then handles messages until termination; each goes through
 * RunReported, so an exception ends the handling of that message and not the loop. FormActivated
 * and FormHidden maintain the active form and choose its successor. Exceptions pass through
 * ReportException to the current application, or to stderr when there is none or reporting fails.
 */
#include "platform/controls/Application.h"

#include <algorithm>
#include <cstdio>

#include "platform/controls/ExceptionReport.h"
#include "platform/controls/MessageDialog.h"
#include "platform/user/WindowSystem.h"

TApplication* Application = new TApplication();

void ResetApplication() {
  TApplication* old = Application;
  // The new object is in place before the old one is deleted, so code run while the old forms are
  // destroyed finds an Application, and the old destructor, seeing another object there, does not
  // clear the pointer.
  Application = new TApplication();
  delete old;
}

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  DestroyForms();
  if (Application == this) Application = nullptr;
}

void TApplication::AddForm(TForm* Form) {
  FForms.push_back(Form);
  // The first form added becomes the main form; once that is removed, the next one added takes the
  // role.
  if (FMainForm == nullptr) FMainForm = Form;
}

void TApplication::RemoveForm(TForm* Form) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  FActivationOrder.erase(std::remove(FActivationOrder.begin(), FActivationOrder.end(), Form),
                         FActivationOrder.end());
  FModalForms.erase(std::remove(FModalForms.begin(), FModalForms.end(), Form), FModalForms.end());
  if (FMainForm == Form) FMainForm = nullptr;
  if (FActiveForm == Form) FActiveForm = nullptr;
}

TForm* TApplication::ActiveForm() const { return FActiveForm; }

void TApplication::DestroyForms() {
  while (!FForms.empty()) {
    // Forms go in reverse order of adding. Each leaves the lists before its delete, so no list
    // holds a dead pointer and the loop advances; the list is looked at afresh each time because
    // destruction code may change it.
    TForm* form = FForms.back();
    form->BeforeDestruction();
    RemoveForm(form);
    delete form;
  }
}

void TApplication::Run() {
  if (FMainForm != nullptr) RunReported([this] { FMainForm->Show(); });
  while (!FTerminated) HandleMessage();
}

void TApplication::Terminate() { FTerminated = true; }

bool TApplication::HandleMessage() {
  TMsg msg;
  if (!GetMessage(&msg)) {
    FTerminated = true;
    return false;
  }
  ProcessMessage(msg);
  return !FTerminated;
}

void TApplication::ProcessMessages() {
  TMsg msg;
  while (!FTerminated && PeekMessage(&msg, PM_REMOVE)) {
    // PeekMessage returns WM_QUIT like any other message, whereas GetMessage signals it by its
    // result, so it has to be recognised here.
    if (msg.message == WM_QUIT) {
      FTerminated = true;
      break;
    }
    ProcessMessage(msg);
  }
}

void TApplication::ProcessMessage(TMsg& Msg) {
  RunReported([&] {
    bool handled = false;
    if (FOnMessage) FOnMessage(Msg, handled);
    if (!handled) DispatchMessage(&Msg);
  });
}

void TApplication::HandleException(const std::exception& E) {
  // EAbort ends an action silently: neither the handler nor the message box sees it.
  if (dynamic_cast<const EAbort*>(&E) != nullptr) return;
  if (FOnException) {
    FOnException(E);
    return;
  }
  ShowException(E);
}

void TApplication::ShowException(const std::exception& E) {
  const auto* exception = dynamic_cast<const Exception*>(&E);
  const std::string text = exception != nullptr ? exception->Message() : std::string(E.what());
  RecordMessage(text);
  ShowMessageBox(FTitle, text, mtError, MsgDlgButtons(mbOK));
}

void TApplication::Guarded(const std::function<void()>& Action) noexcept { RunReported(Action); }

void TApplication::ModalStart(TForm& Form) { FModalForms.push_back(&Form); }

void TApplication::ModalBegin(TForm& Form) {
  if (FOnModalBegin) FOnModalBegin(Form);
}

void TApplication::ModalEnd(TForm& Form) {
  FModalForms.erase(std::remove(FModalForms.begin(), FModalForms.end(), &Form), FModalForms.end());
}

namespace {
// WM_CLOSE counts as input so that a window behind a modal form cannot be closed.
bool IsInput(uint32_t Message) {
  return (Message >= WM_KEYDOWN && Message <= WM_SYSCHAR) ||
         (Message >= WM_MOUSEMOVE && Message <= WM_MOUSEWHEEL) || Message == WM_CLOSE;
}
}  // namespace

// While a modal form runs, input for the other windows is dropped, as if they
// were disabled; paints, timers and the rest go on.
bool TApplication::Dispatchable(const TMsg& Msg) const {
  if (FModalForms.empty() || !IsInput(Msg.message)) return true;
  // The form started last is the innermost and alone gets input. Comparing top-level windows lets
  // messages for its child controls through.
  const TForm* modal = FModalForms.back();
  return modal->HandleAllocated() && GetTopLevel(Msg.hwnd) == const_cast<TForm*>(modal)->Handle();
}

void TApplication::FormActivated(TForm* Form) {
  // A dialog box does not become the active form, so FActiveForm still names the form to return to
  // when the box is hidden.
  if (Form->DialogBox() || Form == FActiveForm) return;
  TForm* previous = FActiveForm;
  // Set before the handlers run, so a nested call for the same form returns at the check above.
  FActiveForm = Form;
  FActivationOrder.erase(std::remove(FActivationOrder.begin(), FActivationOrder.end(), Form),
                         FActivationOrder.end());
  // The most recently active form stands last: activating A, B and A again leaves B, A.
  FActivationOrder.push_back(Form);
  if (previous != nullptr) previous->Deactivate();
  Form->Activate();
}

void TApplication::FormHidden(TForm* Form, bool ActivateAnother) {
  FActivationOrder.erase(std::remove(FActivationOrder.begin(), FActivationOrder.end(), Form),
                         FActivationOrder.end());
  if (Form->DialogBox()) {
    // The form that was active before the box takes the focus back, without
    // becoming active anew.
    if (ActivateAnother && FActiveForm != nullptr && FActiveForm->Visible() && FActiveForm->HandleAllocated()) {
      SetActiveWindow(FActiveForm->Handle());
      ::SetFocus(FActiveForm->Handle());
    }
    return;
  }
  if (FActiveForm != Form) return;
  // Cleared before Deactivate, so its handler no longer finds the hidden form as the active one.
  FActiveForm = nullptr;
  Form->Deactivate();
  if (!ActivateAnother) return;
  // Walks from the most recently active form back to the first that can be shown as active.
  // Returning straight after the activation matters, since that reorders the vector and would
  // invalidate the iterator.
  for (auto it = FActivationOrder.rbegin(); it != FActivationOrder.rend(); ++it) {
    TForm* other = *it;
    if (other->Visible() && other->HandleAllocated()) {
      SetActiveWindow(other->Handle());
      ::SetFocus(other->Handle());
      // The window system may deliver the activation itself; either way the
      // form becomes the active one exactly once.
      other->ActivateByWindow(true);
      return;
    }
  }
}

void ReportException(const std::exception& E) noexcept {
  // An exception leaving a noexcept function would end the program, so failures of the handler
  // itself are caught too. One not derived from std::exception falls through to the plain line
  // below.
  try {
    if (Application != nullptr) {
      Application->HandleException(E);
      return;
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n(while reporting: %s)\n", E.what(), failure.what());
    return;
  } catch (...) {
  }
  std::fprintf(stderr, "%s\n", E.what());
}

void RunReported(const std::function<void()>& Action) noexcept {
  try {
    Action();
  } catch (const std::exception& e) {
    ReportException(e);
  } catch (...) {
    // Something thrown that is not a std::exception has no text of its own, so it is wrapped to
    // take the same path.
    ReportException(Exception("Unknown exception"));
  }
}
