/*
 * Drives the platform's global Application through a headless backend and checks how messages,
 * form lifecycle events, exceptions and modal boxes interact. Test forms log their own events as
 * strings, so most expectations compare a whole ordered list. Input and posted messages are queued
 * first and handled only when the test pumps or calls Run, so what a loop sees is fixed
 * beforehand. Modal boxes block their caller, so their input is injected from the OnModalBegin
 * callback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HeadlessApplication.h"
#include "platform/controls/Application.h"
#include "platform/controls/Button.h"
#include "platform/controls/MessageDialog.h"

using testing_support::HeadlessApplication;

namespace {

// Logs its lifecycle events in the order they fire. A test that sets one of these handlers again
// replaces the logging for that event, so Events then lacks it unless the new handler adds it.
class TProbeForm : public TForm {
 public:
  explicit TProbeForm(TComponent* AOwner) : TForm(AOwner) {
    SetBounds(10, 10, 200, 100);
    SetOnShow([this](TObject*) { Events.push_back("show"); });
    SetOnHide([this](TObject*) { Events.push_back("hide"); });
    SetOnActivate([this](TObject*) { Events.push_back("activate"); });
    SetOnCreate([this](TObject*) { Events.push_back("create"); });
    SetOnDestroy([this](TObject*) { Events.push_back("destroy"); });
  }
  // Notes wParam before passing the message on, so it is recorded whatever TForm then does with
  // it.
  int32_t WindowProc(TMsg& Msg) {
    if (Msg.message == WM_USER) Dispatched.push_back(Msg.wParam);
    return TForm::WindowProc(Msg);
  }
  std::vector<std::string> Events;
  std::vector<uint32_t> Dispatched;
};

// Records WM_USER messages that reach the window procedure.
class TRecordingForm : public TProbeForm {
 public:
  explicit TRecordingForm(TComponent* AOwner) : TProbeForm(AOwner) {
    // WindowProc is looked up from this class, so messages for the handle go through the recording
    // version above before they reach TForm.
    SetWindowProc(Handle(), [this](TMsg& Msg) { return WindowProc(Msg); });
  }
};

// Replaces the create handler with one that logs and then throws. The log entry proves that the
// handler ran, separately from what becomes of its exception.
class TFailingCreateForm : public TProbeForm {
 public:
  explicit TFailingCreateForm(TComponent* AOwner) : TProbeForm(AOwner) {
    SetOnCreate([this](TObject*) {
      Events.push_back("create");
      throw EFOpenError("Cannot open file x.gif");
    });
  }
};

using ApplicationTest = HeadlessApplication;

TEST_F(ApplicationTest, HookSeesEveryQueuedMessageAndHandledStopsDispatch) {
  TRecordingForm* form = nullptr;
  Application->CreateForm(form);
  std::vector<uint32_t> hooked;
  Application->SetOnMessage([&](TMsg& Msg, bool& Handled) {
    // The hook is offered other messages too; returning early leaves Handled as it came, so those
    // are dispatched as usual.
    if (Msg.message != WM_USER) return;
    hooked.push_back(Msg.wParam);
    Handled = Msg.wParam == 2;  // the hook keeps message 2 for itself
  });
  // The hook logs 1, 2 and 3, but sets Handled for 2, so only 1 and 3 arrive in Dispatched.
  for (uint32_t i = 1; i <= 3; ++i) PostMessage(form->Handle(), WM_USER, i, 0);
  Pump();
  EXPECT_EQ(hooked, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(form->Dispatched, (std::vector<uint32_t>{1, 3}));

  // A sent message goes straight to the window: the hook never sees it.
  SendMessage(form->Handle(), WM_USER, 4, 0);
  EXPECT_EQ(hooked, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(form->Dispatched.back(), 4u);
}

TEST_F(ApplicationTest, FirstCreatedFormIsMainAndClosingItEndsRun) {
  TProbeForm* first = nullptr;
  TProbeForm* second = nullptr;
  Application->CreateForm(first);
  Application->CreateForm(second);
  ASSERT_EQ(Application->MainForm(), first);
  // CreateForm fires OnCreate but does not show the form, hence no "show" or "activate" yet.
  EXPECT_EQ(first->Events, (std::vector<std::string>{"create"}));

  // The loop shows the main form; a posted close of the other form only
  // hides it, the main form's close ends the loop.
  second->Show();
  // The order matters: the main form's close ends the loop, so the other close has to be ahead of
  // it in the queue to be handled at all. Both wait there until Run starts.
  PostMessage(second->Handle(), WM_CLOSE, 0, 0);
  PostMessage(first->Handle(), WM_CLOSE, 0, 0);
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(second->Visible());
  EXPECT_TRUE(first->Visible());  // hidden only when destroyed
}

TEST_F(ApplicationTest, DestroyingAVisibleFormHidesItFirst) {
  std::vector<std::string> events;
  TProbeForm* form = nullptr;
  Application->CreateForm(form);
  // These handlers write to a local list because the form, and its own Events with it, is gone by
  // the time the list is checked.
  form->SetOnHide([&](TObject*) { events.push_back("hide"); });
  form->SetOnDestroy([&](TObject*) { events.push_back("destroy"); });
  form->Show();
  Application->DestroyForms();
  EXPECT_EQ(events, (std::vector<std::string>{"hide", "destroy"}));
  EXPECT_EQ(Application->FormCount(), 0);
}

TEST_F(ApplicationTest, ExceptionInAHandlerIsShownAndTheLoopGoesOn) {
  TProbeForm* form = nullptr;
  Application->CreateForm(form);
  auto* button = new TButton(form);
  button->SetParent(form);
  button->SetBounds(10, 10, 80, 25);
  // Each click takes another path: the first throws an error that is shown, the second aborts
  // silently, the third closes the main form and so lets Run return. If an exception ended the
  // loop, clicks would stop short of 3.
  int clicks = 0;
  button->SetOnClick([&](TObject*) {
    ++clicks;
    if (clicks == 1) throw EInvalidGraphic("Bitmap image is not valid");
    if (clicks == 2) Abort();  // silent
    form->Close();
  });
  form->Show();
  // The point (20, 20) lies inside the button, which covers 10 to 90 across and 10 to 35 down. The
  // clicks are queued here and handled in Run.
  for (int i = 0; i < 3; ++i) ClickAt(*form, 20, 20);
  Application->Run();
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(Application->ShownMessages(), (std::vector<std::string>{"Bitmap image is not valid"}));
}

TEST_F(ApplicationTest, OnCreateExceptionIsShownAndCreationCompletes) {
  TFailingCreateForm* form = nullptr;
  Application->CreateForm(form);
  // The pointer is set and the form becomes the main form although its OnCreate threw; the error
  // goes to the message list and does not reach the caller.
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Application->MainForm(), form);
  EXPECT_EQ(form->Events, (std::vector<std::string>{"create"}));
  EXPECT_EQ(Application->ShownMessages(), (std::vector<std::string>{"Cannot open file x.gif"}));
}

TEST_F(ApplicationTest, ExceptionInOnShowIsShownAndTheFormShowsAnyway) {
  TProbeForm* form = nullptr;
  Application->CreateForm(form);
  form->SetOnShow([](TObject*) { throw EFOpenError("Cannot open file a.gif"); });
  form->Show();
  // Both the form's own state and the native window are checked, since an exception between the
  // two steps could leave them disagreeing.
  EXPECT_TRUE(form->Showing());
  EXPECT_TRUE(Backend->NativeVisible(form->Handle()));
  EXPECT_EQ(Application->ShownMessages(), (std::vector<std::string>{"Cannot open file a.gif"}));
}

TEST_F(ApplicationTest, ErrorBoxRunsItsOwnLoopWithoutTheHook) {
  TProbeForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  int hooked = 0;
  Application->SetOnMessage([&](TMsg& Msg, bool&) {
    if (Msg.message == WM_KEYDOWN) ++hooked;
  });
  // The box is closed by keys typed into it; its loop takes them past the hook.
  std::vector<std::string> titles;
  // HandleException returns only after the box has closed, so the key that closes it must be
  // injected from this callback, while the box is starting.
  Application->SetOnModalBegin([&](TForm& Box) {
    titles.push_back(Box.Caption());
    Backend->InjectKeyStroke(VK_RETURN);
  });
  Application->HandleException(EReadError("Stream read error"));
  EXPECT_EQ(hooked, 0);
  EXPECT_EQ(titles.size(), 1u);
  EXPECT_EQ(Application->ShownMessages(), (std::vector<std::string>{"Stream read error"}));
  // The form that was active is active again, without a second OnActivate.
  EXPECT_EQ(std::count(form->Events.begin(), form->Events.end(), "activate"), 1);
  EXPECT_TRUE(form->Active());
}

// One way of closing the box. A Key of 0 means a mouse click on the button in place of a key.
struct TBoxKeyCase {
  uint32_t Key;
  const char* Name;
};

TEST_F(ApplicationTest, InformationBoxClosesWithEnterSpaceEscapeOrAClick) {
  const TBoxKeyCase cases[] = {{VK_RETURN, "Enter"}, {VK_SPACE, "Space"}, {VK_ESCAPE, "Escape"}, {0, "click"}};
  for (const TBoxKeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int begun = 0;
    Application->SetOnModalBegin([&](TForm& Box) {
      ++begun;
      if (c.Key != 0) {
        Backend->InjectKeyStroke(c.Key);
        return;
      }
      // the OK button is the box's only windowed control
      for (int i = 0; i < Box.ControlCount(); ++i) {
        if (auto* ok = dynamic_cast<TButton*>(Box.Controls(i))) {
          // Five pixels in from the button's top left corner is inside it; Left and Top are
          // relative to the box, as ClickAt expects.
          ClickAt(Box, ok->Left() + 5, ok->Top() + 5);
        }
      }
    });
    EXPECT_EQ(MessageDlg("Function not yet implemented", mtInformation, MsgDlgButtons(mbOK)), mrOk);
    // The callback ran once, so one box answered the call and it took no second one to get mrOk.
    EXPECT_EQ(begun, 1);
  }
  // The message list is not emptied between cases: four cases with one box each make 4.
  EXPECT_EQ(Application->ShownMessages().size(), 4u);
}

TEST_F(ApplicationTest, MaximisingWhileShowingActivatesAtOnce) {
  TProbeForm* form = nullptr;
  Application->CreateForm(form);
  // Drops the "create" entry so that the lists below hold only what showing causes.
  form->Events.clear();
  form->SetOnShow([&](TObject*) {
    form->Events.push_back("show");
    // On the first showing this call activates the form before it returns, so "activate" lands
    // between the two entries the handler writes.
    form->SetWindowState(wsMaximized);
    form->Events.push_back("after maximise");
  });
  form->Show();
  EXPECT_EQ(form->Events, (std::vector<std::string>{"show", "activate", "after maximise"}));
  EXPECT_EQ(form->Width(), testing_support::ScreenWidth);

  // The second showing finds the state maximised already: activation follows the show.
  form->Hide();
  form->Events.clear();
  form->Show();
  EXPECT_EQ(form->Events, (std::vector<std::string>{"show", "after maximise", "activate"}));
}

TEST_F(ApplicationTest, HidingTheActiveFormActivatesTheOtherAgain) {
  TProbeForm* dialog = nullptr;
  TProbeForm* screen = nullptr;
  Application->CreateForm(dialog);
  Application->CreateForm(screen);
  dialog->Show();
  screen->Show();
  EXPECT_EQ(Application->ActiveForm(), screen);
  // Forgets the events of the first showing, so the one "activate" expected below can only come
  // from closing the other form.
  dialog->Events.clear();
  // The dialog was created first and is the main form, so closing this one merely hides it.
  screen->Close();
  EXPECT_EQ(Application->ActiveForm(), dialog);
  EXPECT_EQ(dialog->Events, (std::vector<std::string>{"activate"}));
}

TEST_F(ApplicationTest, ScreenCentredFormIsPlacedInTheMiddle) {
  TProbeForm* form = nullptr;
  Application->CreateForm(form);
  // Starts in the corner so that a position left unchanged would be noticed. The odd height also
  // pins the rounding: the integer division drops the half pixel if the difference is odd.
  form->SetBounds(0, 0, 362, 319);
  form->SetPosition(poScreenCenter);
  form->Show();
  EXPECT_EQ(form->Left(), (testing_support::ScreenWidth - 362) / 2);
  EXPECT_EQ(form->Top(), (testing_support::ScreenHeight - 319) / 2);
  // The native window must have moved as well, not just the form's own fields.
  const RECT bounds = Backend->NativeBounds(form->Handle());
  EXPECT_EQ(bounds.left, form->Left());
  EXPECT_EQ(bounds.right - bounds.left, 362);
}

}  // namespace
