/*
 * Loads the demo layout into a form, saves it, loads the saved text into a second form and checks
 * that nothing was lost on the way. The comparison is between the two saved texts, so the file
 * itself may be formatted differently from what the writer produces. Property values and named
 * handlers are then tried on the second form, which has seen only the written text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "HeadlessApplication.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/FormLayout.h"
#include "platform/controls/Label.h"
#include "platform/controls/OpenDialog.h"
#include "platform/controls/Shape.h"
#include "platform/controls/TabbedNotebook.h"

using testing_support::HeadlessApplication;

namespace {

// A file that cannot be opened gives an empty string and no error, so the caller has to check for
// that.
std::string ReadDemoLayout() {
  std::ifstream file(std::string(PLUMAVEX_SOURCE_DIR) + "/resources/demo.layout", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class TDemoForm : public TForm {
 public:
  explicit TDemoForm(TComponent* AOwner) : TForm(AOwner) {
    // Handlers are registered in the constructor because the layout refers to them by name and is
    // loaded afterwards.
    RegisterHandler("Edit1Change", [this](TObject*) { ++Changes; });
    RegisterHandler("ButtonClick", [this](TObject* Sender) { Clicked = static_cast<TComponent*>(Sender)->Name(); });
  }
  int Changes = 0;
  std::string Clicked;
};

using DemoLayoutTest = HeadlessApplication;

TEST_F(DemoLayoutTest, ReadWriteReadGivesTheSameForm) {
  const std::string text = ReadDemoLayout();
  ASSERT_FALSE(text.empty());
  TDemoForm* first = nullptr;
  Application->CreateForm(first);
  LoadFormLayout(*first, text);
  const std::string written = SaveFormLayout(*first);

  TDemoForm* second = nullptr;
  Application->CreateForm(second);
  LoadFormLayout(*second, written);
  EXPECT_EQ(SaveFormLayout(*second), written);
  // A component that saving left out would be missing from both texts and slip past the comparison
  // above; the count catches it.
  EXPECT_EQ(second->ComponentCount(), first->ComponentCount());

  // Spot checks of what the layout says, on the form read back.
  EXPECT_EQ(second->Caption(), "Controls");
  EXPECT_EQ(second->ClientWidth(), 480);
  EXPECT_EQ(second->BorderStyle(), bsDialog);
  auto* shape = dynamic_cast<TShape*>(second->FindComponent("Shape1"));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->Shape(), stRoundRect);
  EXPECT_EQ(shape->Brush().Color(), clBlack);
  EXPECT_EQ(shape->Pen().Mode(), pmBlack);
  auto* notebook = dynamic_cast<TTabbedNotebook*>(second->FindComponent("Notebook"));
  ASSERT_NE(notebook, nullptr);
  EXPECT_EQ(notebook->Pages(), (std::vector<std::string>{"Controls", "About"}));
  // The shape must hang on the notebook's first page, not on the notebook or the form.
  EXPECT_EQ(shape->Parent(), notebook->Page(0));
  auto* label = dynamic_cast<TLabel*>(second->FindComponent("RightLabel"));
  EXPECT_EQ(label->Alignment(), taRightJustify);
  EXPECT_EQ(label->Font().Style(), fsBold);
  // A negative height gives the character height rather than the cell height, so the sign has to
  // survive too.
  EXPECT_EQ(label->Font().Height(), -13);
  auto* edit = dynamic_cast<TEdit*>(second->FindComponent("Edit1"));
  EXPECT_EQ(edit->Text(), "/home/user/gifs/plumes.gif");
  EXPECT_EQ(edit->TabOrder(), 1);
  auto* dialog = dynamic_cast<TOpenDialog*>(second->FindComponent("OpenDialog1"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Filter(), "Animated Gif (*.gif)|*.gif");

  // Handlers bound by name work on the copy.
  edit->SetText("x");
  EXPECT_EQ(second->Changes, 1);  // the layout sets the text before it binds OnChange
  // The handler stores the sender's name, so this checks both the binding and the name of the
  // button read back.
  dynamic_cast<TButton*>(second->FindComponent("Button2"))->Click();
  EXPECT_EQ(second->Clicked, "Button2");
}

}  // namespace
