#pragma once
// Message boxes: the application's error box and MessageDlg. Each is a small
// modal window of its own with the text and its buttons; Enter, Space or
// Escape close a box with one OK button.
#include <string>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };
using TMsgDlgButtons = unsigned;  // bits 1 << TMsgDlgBtn

constexpr TMsgDlgButtons MsgDlgButtons(TMsgDlgBtn Button) { return 1u << Button; }

// Shows Text in a modal box of the given kind; the result is the modal
// result of the button that closed it (mrOk for OK, mrCancel for Escape on a
// box without OK).
int MessageDlg(const std::string& Text, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpContext = 0);
// The box behind MessageDlg and the error box, with a caption of its own.
int ShowMessageBox(const std::string& Caption, const std::string& Text, TMsgDlgType Type,
                   TMsgDlgButtons Buttons);
