#pragma once
// TApplication: the forms, the message loop with its one hook, and the
// standard error box. One object, the global Application.
#include <functional>
#include <string>
#include <vector>

#include "platform/classes/Exceptions.h"
#include "platform/controls/Form.h"
#include "platform/user/Messages.h"

using TMessageEvent = std::function<void(TMsg& Msg, bool& Handled)>;
// Runs when a modal form starts its loop (tests close boxes through it).
using TModalEvent = std::function<void(TForm& Form)>;
// Reports an exception in place of the standard error box.
using TExceptionEvent = std::function<void(const std::exception& E)>;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;  // destroys the forms
  std::string ClassName() const override { return "TApplication"; }

  // Creates a form owned by the application; the first one created is the
  // main form. Reference is set before the form's OnCreate runs.
  template <class T>
  void CreateForm(T*& Reference) {
    T* form = new T(this);
    Reference = form;
    AddForm(form);
    form->DoCreate();
  }
  TForm* MainForm() const { return FMainForm; }
  int FormCount() const { return static_cast<int>(FForms.size()); }
  TForm* Forms(int Index) const { return FForms.at(static_cast<size_t>(Index)); }
  TForm* ActiveForm() const;

  // Shows the main form, then fetches and dispatches messages until
  // Terminate; returns when the main form closes.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Handles every message waiting in the queue, then returns.
  void ProcessMessages();
  // Waits for one message and handles it: the hook first, then dispatch.
  // False once the loop is to end.
  bool HandleMessage();
  // Handles one message already taken from the queue, hook and all.
  void ProcessMessage(TMsg& Msg);

  // Shows the error box with the exception's message, or hands the exception
  // to OnException when that is set; EAbort is silent.
  void HandleException(const std::exception& E);
  void ShowException(const std::exception& E);
  // Runs Action and reports an exception it raises; never throws.
  void Guarded(const std::function<void()>& Action) noexcept;

  const TMessageEvent& OnMessage() const { return FOnMessage; }
  void SetOnMessage(TMessageEvent Value) { FOnMessage = std::move(Value); }
  const TExceptionEvent& OnException() const { return FOnException; }
  void SetOnException(TExceptionEvent Value) { FOnException = std::move(Value); }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }

  // Test hooks: each message box's text, in the order shown, and a handler
  // that runs when a modal form begins its loop.
  const std::vector<std::string>& ShownMessages() const { return FShownMessages; }
  void ClearShownMessages() { FShownMessages.clear(); }
  void RecordMessage(const std::string& Text) { FShownMessages.push_back(Text); }
  const TModalEvent& OnModalBegin() const { return FOnModalBegin; }
  void SetOnModalBegin(TModalEvent Value) { FOnModalBegin = std::move(Value); }

  // Destroys every form, last created first, hiding visible ones first.
  void DestroyForms();

 private:
  friend class TForm;
  void AddForm(TForm* Form);
  void RemoveForm(TForm* Form);
  void ModalStart(TForm& Form);
  void ModalBegin(TForm& Form);
  void ModalEnd(TForm& Form);
  bool Dispatchable(const TMsg& Msg) const;
  // Activation of a form's window; the application's active form changes
  // (and OnActivate runs) only for forms that are not dialog boxes.
  void FormActivated(TForm* Form);
  // A form's window was hidden: when it was the active form, the most
  // recently active visible form takes over.
  void FormHidden(TForm* Form, bool ActivateAnother);

  std::vector<TForm*> FForms;
  std::vector<TForm*> FModalForms;  // the innermost modal form last
  TForm* FMainForm = nullptr;
  TForm* FActiveForm = nullptr;
  std::vector<TForm*> FActivationOrder;  // most recently active last
  bool FTerminated = false;
  TMessageEvent FOnMessage;
  TExceptionEvent FOnException;
  std::string FTitle = "Error";
  std::vector<std::string> FShownMessages;
  TModalEvent FOnModalBegin;
};

extern TApplication* Application;
// Replaces the application object with a fresh one (tests; the old one's
// forms are destroyed).
void ResetApplication();
