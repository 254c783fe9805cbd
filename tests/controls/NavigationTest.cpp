/*
 * Drives a form holding a two-page notebook with injected keys and clicks, then checks which
 * control has the focus and which page is shown. SetUp loads the layout, shows the form and
 * handles the queue, so a test begins with a settled form. Tests that inject input call Pump
 * before they look, because the input takes effect only as its messages are handled. The form
 * belongs to the application and its controls to the form, so the pointers kept here are not
 * deleted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessApplication.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/FormLayout.h"
#include "platform/controls/TabbedNotebook.h"

using testing_support::HeadlessApplication;

namespace {

// Controls created in one order and given another tab order, the way the
// configuration dialog's layout does it.
const char* const DialogLayout =
    "object Dialog: TForm\n"
    "  ClientWidth = 362\n"
    "  ClientHeight = 319\n"
    "  object Notebook: TTabbedNotebook\n"
    "    Left = 0\n    Top = 0\n    Width = 362\n    Height = 319\n"
    "    Pages = (\n      'Gif'\n      'About')\n"
    "    object TTabPage\n"
    "      Caption = 'Gif'\n"
    "      object Edit1: TEdit\n        Left = 64\n        Top = 258\n        Width = 201\n        Height = 22\n"
    "        TabOrder = 0\n      end\n"
    "      object Button1: TButton\n        Left = 280\n        Top = 256\n        Width = 60\n        Height = 25\n"
    "        Caption = 'Test'\n        TabOrder = 1\n      end\n"
    "      object Button5: TButton\n        Left = 280\n        Top = 177\n        Width = 60\n        Height = 25\n"
    "        Caption = 'Exit'\n        TabOrder = 2\n      end\n"
    "      object Button2: TButton\n        Left = 280\n        Top = 217\n        Width = 60\n        Height = 25\n"
    "        Caption = 'Save'\n        TabOrder = 3\n      end\n"
    "      object Button3: TButton\n        Left = 8\n        Top = 256\n        Width = 45\n        Height = 25\n"
    "        Caption = 'Change'\n        TabOrder = 4\n      end\n"
    "    end\n"
    "    object TTabPage\n"
    "      Caption = 'About'\n"
    "      object Hidden: TButton\n        Left = 8\n        Top = 8\n        Caption = 'On the other page'\n      end\n"
    "    end\n"
    "  end\n"
    "end\n";

class NavigationTest : public HeadlessApplication {
 protected:
  void SetUp() override {
    // Must come first: it sets up the backend and the application that creates the form on the
    // next line.
    HeadlessApplication::SetUp();
    Application->CreateForm(Form);
    LoadFormLayout(*Form, DialogLayout);
    Notebook = dynamic_cast<TTabbedNotebook*>(Form->FindComponent("Notebook"));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use Notebook
    // without a check.
    ASSERT_NE(Notebook, nullptr);
    Form->Show();
    Pump();
  }
  std::string Focused() const {
    return Form->ActiveControl() != nullptr ? Form->ActiveControl()->Name() : std::string("none");
  }
  TForm* Form = nullptr;
  TTabbedNotebook* Notebook = nullptr;
};

TEST_F(NavigationTest, TabWalksTheTabOrderAndWraps) {
  // The notebook comes first in the form's order, then the page's controls.
  std::vector<std::string> order{Focused()};
  // The starting focus is the first entry, so six strokes give seven names: the notebook, five
  // controls of the first page, and the notebook again. The button on the hidden page is passed
  // over.
  for (int i = 0; i < 6; ++i) {
    Backend->InjectKeyStroke(VK_TAB);
    Pump();
    order.push_back(Focused());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Notebook", "Edit1", "Button1", "Button5", "Button2", "Button3",
                                             "Notebook"}));
  // Shift has to be down before Tab and released after it, and all of this is queued before Pump.
  // Going back from the notebook, the first stop, wraps to the last, Button3.
  Backend->InjectKey(VK_SHIFT, true);
  Backend->InjectKeyStroke(VK_TAB);
  Backend->InjectKey(VK_SHIFT, false);
  Pump();
  EXPECT_EQ(Focused(), "Button3");
}

TEST_F(NavigationTest, ClickOnATabSwitchesThePage) {
  ASSERT_EQ(Notebook->PageIndex(), 0);
  // The notebook lies at 0, 0 in the form, so the tab's rectangle serves as form coordinates
  // without a shift.
  const TRect about = Notebook->TabRect(1);
  ClickAt(*Form, (about.Left + about.Right) / 2, (about.Top + about.Bottom) / 2);
  Pump();
  EXPECT_EQ(Notebook->PageIndex(), 1);
  EXPECT_EQ(Notebook->ActivePage(), "About");
  EXPECT_FALSE(Notebook->Page(0)->Visible());
  EXPECT_TRUE(Notebook->Page(1)->Visible());
  // Controls of the hidden page are out of the tab order and out of reach.
  Form->FindComponent("Edit1");
  // Hidden is the only control on the second page, so a single Tab reaches it.
  Backend->InjectKeyStroke(VK_TAB);
  Pump();
  EXPECT_EQ(Focused(), "Hidden");
  // Page offset, the edit's position in the page and five pixels into it: the point is 74, 289.
  ClickAt(*Form, 5 + 64 + 5, 26 + 258 + 5);  // where Edit1 was
  Pump();
  EXPECT_NE(Focused(), "Edit1");
}

TEST_F(NavigationTest, PageAreaLiesAtFiveTwentySix) {
  EXPECT_EQ(Notebook->Page(0)->Left(), 5);
  EXPECT_EQ(Notebook->Page(0)->Top(), 26);
  auto* edit = dynamic_cast<TEdit*>(Form->FindComponent("Edit1"));
  // The offset adds up the positions of the parents on the way to the form, here 69, 284.
  EXPECT_EQ(edit->FormOffset(), (TPoint{5 + 64, 26 + 258}));
}

TEST_F(NavigationTest, ArrowsSwitchPagesWhenTheNotebookHasTheFocus) {
  Notebook->SetFocus();
  Backend->InjectKeyStroke(VK_RIGHT);
  Pump();
  EXPECT_EQ(Notebook->PageIndex(), 1);
  // Page 1 is the last of the two, so another step to the right wraps round to page 0.
  Backend->InjectKeyStroke(VK_RIGHT);
  Pump();
  EXPECT_EQ(Notebook->PageIndex(), 0);
}

}  // namespace
