#pragma once
// TCfgFrm: the configuration dialog. The user names the GIF file the saver
// plays, previews it, tries the saver out and saves the choice. In saver mode
// it is created but never shown: it only holds the stored name in Edit1.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/controls/Form.h"

class TBevel;
class TButton;
class TEdit;
class TGIFAnimator;
class TLabel;
class TOpenDialog;
class TShape;
class TTabbedNotebook;

class TCfgFrm : public TForm {
 public:
  explicit TCfgFrm(TComponent* AOwner);
  std::string ClassName() const override { return "TCfgFrm"; }

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void Edit1Change(TObject* Sender);
  void Button1Click(TObject* Sender);  // Test
  void Button2Click(TObject* Sender);  // Save
  void Button3Click(TObject* Sender);  // Change
  void Button5Click(TObject* Sender);  // Exit

  // The settings file: read into Edit1, written from it. A name that would
  // not read back whole is refused, not cut.
  void LoadSettings();
  void SaveSettings();

  // Whether GifBox holds FileName as it stands on disk now, read whole by the
  // last change of Edit1: the saver screen then takes the picture from it
  // instead of reading the file a second time.
  bool HoldsGifFile(const std::string& FileName) const;

  TTabbedNotebook* TabbedNotebook1 = nullptr;
  TShape* Shape1 = nullptr;
  TGIFAnimator* GifBox = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TBevel* Bevel1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;

 private:
  template <class T>
  T* Find(const char* Name);

  std::string FReportedSettingsFailure;
  // The file GifBox was read from, and its size and time then; empty when
  // GifBox holds no picture read whole from a file.
  std::string FLoadedGif;
  std::uintmax_t FLoadedGifSize = 0;
  std::filesystem::file_time_type FLoadedGifTime{};
};

extern TCfgFrm* CfgFrm;
