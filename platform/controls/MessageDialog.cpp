/*
 * Builds a modal message box on the stack, sized around its text, and returns the modal result of
 * the way it was closed. MessageDlg records the text with the application, picks a caption for the
 * type and hands over to ShowMessageBox. That function measures the text first, since the button
 * row, the window size and the label all depend on it, then creates the icon, label and buttons as
 * children of the form and runs it.
 */
#include "platform/controls/MessageDialog.h"

#include <algorithm>
#include <vector>

#include "platform/controls/Application.h"
#include "platform/controls/Button.h"
#include "platform/controls/DrawingTools.h"
#include "platform/controls/GraphicControl.h"
#include "platform/controls/Label.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Text.h"
#include "platform/user/WindowSystem.h"

namespace {

constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 8;
constexpr int MaxTextWidth = 420;

// The round sign left of the text: "i" for information, "!" for a warning,
// "X" for an error, "?" for a question.
class TMessageIcon : public TGraphicControl {
 public:
  TMessageIcon(TComponent* AOwner, TMsgDlgType Type) : TGraphicControl(AOwner), FType(Type) {
    SetBounds(Margin, Margin, IconSize, IconSize);
  }

 protected:
  void Paint() override {
    TColor face = clBlue;
    const char* sign = "i";
    switch (FType) {
      case mtError: face = clRed; sign = "X"; break;
      case mtWarning: face = clOlive; sign = "!"; break;
      case mtConfirmation: face = clNavy; sign = "?"; break;
      // Covers mtInformation, which keeps the blue "i"; mtCustom gets no icon in ShowMessageBox.
      default: break;
    }
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(face);
    canvas.Pen().SetColor(clBlack);
    canvas.Ellipse(0, 0, Width(), Height());
    TFont font;
    font.SetName("Arial");
    font.SetHeight(-20);
    font.SetStyle(fsBold);
    font.SetColor(clWhite);
    RECT r{0, 0, Width(), Height()};
    DrawTextIn(canvas.Handle(), font, sign, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }

 private:
  TMsgDlgType FType;
};

struct TBoxButton {
  TMsgDlgBtn Kind;
  const char* Caption;
  int Result;
};

// Table order fixes both the left-to-right order and the default button, whatever order the caller
// combined the bits in: mbCancel with mbYes still shows Yes first.
const TBoxButton BoxButtons[] = {
    {mbYes, "Yes", 6}, {mbNo, "No", 7}, {mbOK, "OK", mrOk}, {mbCancel, "Cancel", mrCancel}};

// Measures Text wrapped at MaxTextWidth. DT_CALCRECT draws nothing and writes the needed size into
// r; as r starts at 0,0, its right and bottom are the width and height. Empty text is measured as
// one space so that the label still gets the height of a line.
SIZE TextSize(const TFont& Font, const std::string& Text) {
  HDC dc = CreateDisplayDC();
  RECT r{0, 0, MaxTextWidth, 0};
  DrawTextIn(dc, Font, Text.empty() ? std::string(" ") : Text, r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
  DeleteDC(dc);
  return SIZE{r.right, r.bottom};
}

const char* TypeCaption(TMsgDlgType Type) {
  switch (Type) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    default: return "";
  }
}

}  // namespace

int ShowMessageBox(const std::string& Caption, const std::string& Text, TMsgDlgType Type,
                   TMsgDlgButtons Buttons) {
  // An empty set becomes a lone OK, because front() and back() below need at least one button.
  if (Buttons == 0) Buttons = MsgDlgButtons(mbOK);
  TForm box(nullptr);
  box.MarkAsDialogBox();
  box.SetBorderStyle(bsDialog);
  box.SetBorderIcons(1u << biSystemMenu);
  box.SetFormStyle(fsStayOnTop);
  box.SetPosition(poScreenCenter);
  // The key handler below has to see Escape while a button holds the focus.
  box.SetKeyPreview(true);
  box.SetCaption(Caption);
  box.Font().SetName("MS Sans Serif");
  box.Font().SetHeight(-12);
  box.Font().SetColor(clWindowText);

  const bool withIcon = Type != mtCustom;
  const int textLeft = withIcon ? Margin + IconSize + Margin : Margin;
  const SIZE text = TextSize(box.Font(), Text);
  std::vector<const TBoxButton*> buttons;
  for (const TBoxButton& b : BoxButtons)
    if (Buttons & MsgDlgButtons(b.Kind)) buttons.push_back(&b);
  // The last button has no gap after it: two buttons take 2 * 83 - 8 = 158 pixels.
  const int buttonsWidth = static_cast<int>(buttons.size()) * (ButtonWidth + ButtonGap) - ButtonGap;
  const int clientWidth = std::max(textLeft + text.cx + Margin, buttonsWidth + 2 * Margin);
  // Text shorter than the icon is centred beside it. With a text height of 16, textTop is 12 + 8 =
  // 20, buttonTop is max(44, 36) + 12 = 56 and the box is 56 + 25 + 12 = 93 high. Taller text
  // starts at the margin and pushes the buttons down.
  const int textTop = Margin + std::max(0, (IconSize - text.cy) / 2);
  const int buttonTop = std::max(Margin + IconSize, textTop + text.cy) + Margin;
  box.SetBounds(0, 0, clientWidth, buttonTop + ButtonHeight + Margin);

  if (withIcon) (new TMessageIcon(&box, Type))->SetParent(&box);
  auto* label = new TLabel(&box);
  label->SetParent(&box);
  label->SetWordWrap(true);
  label->SetBounds(textLeft, textTop, text.cx, text.cy);
  label->SetCaption(Text);

  int left = (clientWidth - buttonsWidth) / 2;
  const bool hasOk = (Buttons & MsgDlgButtons(mbOK)) != 0;
  const bool hasCancel = (Buttons & MsgDlgButtons(mbCancel)) != 0;
  // Escape prefers Cancel, then OK, then the last button shown, so a Yes/No box answers 7, the
  // result of No.
  int escapeResult = hasCancel ? mrCancel : hasOk ? mrOk : buttons.back()->Result;
  for (const TBoxButton* b : buttons) {
    auto* button = new TButton(&box);
    button->SetParent(&box);
    button->SetBounds(left, buttonTop, ButtonWidth, ButtonHeight);
    button->SetCaption(b->Caption);
    button->SetModalResult(b->Result);
    button->SetDefault(b == buttons.front());
    left += ButtonWidth + ButtonGap;
  }
  // Enter takes the first button, Escape the cancelling one; Space presses
  // the focused button, which is the first at the start.
  box.SetOnKeyDown([&box, escapeResult](TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
      box.SetModalResult(escapeResult);
      Key = 0;
    }
  });
  return box.ShowModal();
}

// The message is recorded before the box blocks in ShowModal; a direct call of ShowMessageBox
// records nothing. The help context is accepted but not used.
int MessageDlg(const std::string& Text, TMsgDlgType Type, TMsgDlgButtons Buttons, int) {
  if (Application != nullptr) Application->RecordMessage(Text);
  return ShowMessageBox(TypeCaption(Type), Text, Type, Buttons);
}
