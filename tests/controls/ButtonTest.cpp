/*
 * Checks when a button counts as clicked, using mouse and key input injected through the headless
 * backend. The fixture builds one form with an edit and two buttons, and each button's OnClick
 * appends its name to Clicks, so a test can see which buttons fired and in what order. Injected
 * input takes effect only once Pump runs, which lets a test look at the state between press and
 * release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessApplication.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"

using testing_support::HeadlessApplication;

namespace {

class ButtonTest : public HeadlessApplication {
 protected:
  void SetUp() override {
    HeadlessApplication::SetUp();
    Application->CreateForm(Form);
    Form->SetBounds(0, 0, 300, 200);
    Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(10, 10, 100, 22);
    Ok = AddButton("Ok", 10, 50);
    Other = AddButton("Other", 100, 50);
    Form->Show();
    Pump();
  }

  TButton* AddButton(const char* Name, int X, int Y) {
    auto* button = new TButton(Form);
    button->SetName(Name);
    button->SetParent(Form);
    button->SetBounds(X, Y, 60, 25);
    // Name is captured as a pointer, so it must outlive the button; the string literals passed in
    // do.
    button->SetOnClick([this, Name](TObject*) { Clicks.push_back(Name); });
    return button;
  }

  // The backend's mouse calls take screen coordinates, while the tests think in client coordinates
  // of the form.
  POINT Screen(int X, int Y) {
    POINT p{X, Y};
    ClientToScreen(Form->Handle(), &p);
    return p;
  }

  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  TButton* Ok = nullptr;
  TButton* Other = nullptr;
  std::vector<std::string> Clicks;
};

TEST_F(ButtonTest, PressAndReleaseInsideClicks) {
  // Ok covers 10 to 70 across and 50 to 75 down, so (20, 60) hits it.
  ClickAt(*Form, 20, 60);
  Pump();
  EXPECT_EQ(Clicks, (std::vector<std::string>{"Ok"}));
  EXPECT_EQ(Form->ActiveControl(), Ok);
}

TEST_F(ButtonTest, ReleaseOutsideDoesNotClick) {
  const POINT inside = Screen(20, 60);
  // This point is still on the form but clear of both buttons.
  const POINT outside = Screen(250, 150);
  Backend->InjectMouseMove(inside.x, inside.y);
  Backend->InjectButton(1, true);
  Pump();
  EXPECT_TRUE(Ok->Pressed());
  Backend->InjectMouseMove(outside.x, outside.y);
  Pump();
  EXPECT_FALSE(Ok->Pressed());
  Backend->InjectButton(1, false);
  Pump();
  EXPECT_TRUE(Clicks.empty());
}

TEST_F(ButtonTest, SpaceAndEnterClickTheFocusedButton) {
  Ok->SetFocus();
  // Press and release are injected apart, because a full keystroke would hide which of the two
  // makes the click.
  Backend->InjectKey(VK_SPACE, true, false, " ");
  Pump();
  EXPECT_TRUE(Clicks.empty()) << "a space click comes with the release";
  Backend->InjectKey(VK_SPACE, false);
  Pump();
  Other->SetFocus();
  Backend->InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(Clicks, (std::vector<std::string>{"Ok", "Other"}));
}

TEST_F(ButtonTest, EnterAndEscapeInAnEditPressNoButtonUnlessOneIsDefaultOrCancel) {
  Edit->SetFocus();
  Backend->InjectKeyStroke(VK_RETURN);
  Backend->InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_TRUE(Clicks.empty());
  // With the focus still in the edit, Enter now goes to Other and Escape to Ok, which gives the
  // order in Clicks.
  Other->SetDefault(true);
  Ok->SetCancel(true);
  Backend->InjectKeyStroke(VK_RETURN);
  Backend->InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Clicks, (std::vector<std::string>{"Other", "Ok"}));
}

TEST_F(ButtonTest, DisabledButtonTakesNoClick) {
  Ok->SetEnabled(false);
  ClickAt(*Form, 20, 60);
  Pump();
  EXPECT_TRUE(Clicks.empty());
}

TEST_F(ButtonTest, FocusedButtonShowsAFocusRectangle) {
  // The dotted rectangle runs round the caption: look for a pixel of the face
  // that turns dark when the button takes the focus.
  Edit->SetFocus();
  Form->Repaint();
  Pump();
  std::vector<uint32_t> before;
  // Row 55 is 5 pixels below the top of Ok, and columns 14 to 65 stay 4 pixels clear of its left
  // and right edges, so the border is not sampled.
  for (int x = 14; x < 66; ++x) before.push_back(SurfacePixel(Form->Handle(), x, 55));
  Ok->SetFocus();
  // No Repaint here: the focus change itself has to cause the painting.
  Pump();
  int changed = 0;
  for (int x = 14; x < 66; ++x)
    if (SurfacePixel(Form->Handle(), x, 55) != before[static_cast<size_t>(x - 14)]) ++changed;
  EXPECT_GT(changed, 0);
}

}  // namespace
