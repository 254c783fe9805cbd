/*
 * Runs the configuration dialog around one text field, Edit1, which holds the chosen file name.
 * Loading settings, typing and browsing all put the name there, and its change handler loads the
 * preview and records which file, size and time the picture came from. HoldsGifFile later compares
 * that record with the disk, so the picture can be reused only while the file is unchanged.
 */
#include "shell/CfgFrm.h"

#include "animator/GIFCtrl.h"
#include "platform/classes/Exceptions.h"
#include "platform/controls/Bevel.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/FormLayout.h"
#include "platform/controls/Label.h"
#include "platform/controls/OpenDialog.h"
#include "platform/controls/Shape.h"
#include "platform/controls/TabbedNotebook.h"
#include "shell/FileExtension.h"
#include "shell/FormLayouts.h"
#include "shell/ScrnFrm.h"

TCfgFrm* CfgFrm = nullptr;

// The cast fails both for a missing component and for one of another type, so either stops
// construction with the name in the message.
template <class T>
T* TCfgFrm::Find(const char* Name) {
  auto* component = dynamic_cast<T*>(FindComponent(Name));
  if (component == nullptr) throw EInvalidOperation(std::string("The dialog's layout has no ") + Name);
  return component;
}

TCfgFrm::TCfgFrm(TComponent* AOwner) : TForm(AOwner) {
  // The handlers are registered before the layout is loaded, so their names are already known when
  // it is read.
  RegisterHandler("FormCreate", [this](TObject* Sender) { FormCreate(Sender); });
  RegisterHandler("FormActivate", [this](TObject* Sender) { FormActivate(Sender); });
  RegisterHandler("Edit1Change", [this](TObject* Sender) { Edit1Change(Sender); });
  RegisterHandler("Button1Click", [this](TObject* Sender) { Button1Click(Sender); });
  RegisterHandler("Button2Click", [this](TObject* Sender) { Button2Click(Sender); });
  RegisterHandler("Button3Click", [this](TObject* Sender) { Button3Click(Sender); });
  RegisterHandler("Button5Click", [this](TObject* Sender) { Button5Click(Sender); });
  LoadFormLayout(*this, CfgFrmLayout());
  TabbedNotebook1 = Find<TTabbedNotebook>("TabbedNotebook1");
  Shape1 = Find<TShape>("Shape1");
  GifBox = Find<TGIFAnimator>("GifBox");
  Edit1 = Find<TEdit>("Edit1");
  Button1 = Find<TButton>("Button1");
  Button5 = Find<TButton>("Button5");
  Button2 = Find<TButton>("Button2");
  Button3 = Find<TButton>("Button3");
  Bevel1 = Find<TBevel>("Bevel1");
  Label1 = Find<TLabel>("Label1");
  Label2 = Find<TLabel>("Label2");
  OpenDialog1 = Find<TOpenDialog>("OpenDialog1");
}

void TCfgFrm::FormCreate(TObject*) { LoadSettings(); }

// Reads the settings again on activation, so Edit1 goes back to the stored name.
void TCfgFrm::FormActivate(TObject*) { LoadSettings(); }

void TCfgFrm::Edit1Change(TObject*) {
  if (FileExtensionKey(Edit1->Text()) == GifExtensionKey) {
    // Cleared before loading: if LoadFromFile throws, no stale record claims that GifBox holds a
    // whole picture. A name without the GIF key skips this, as GifBox still holds the earlier
    // file.
    FLoadedGif.clear();
    std::error_code failure;
    // Size and time are taken before the read, so a file rewritten during it no longer matches its
    // record.
    const auto time = std::filesystem::last_write_time(Edit1->Text(), failure);
    const auto size = std::filesystem::file_size(Edit1->Text(), failure);
    GifBox->Image()->LoadFromFile(Edit1->Text());
    if (!failure) {
      FLoadedGif = Edit1->Text();
      FLoadedGifSize = size;
      FLoadedGifTime = time;
    }
  }
  GifBox->SetAnimate(true);
  GifBox->SetCenter(true);
  // Signed division truncating toward zero, so a larger picture overlaps the shape.
  const int left = Shape1->Width() / 2 + Shape1->Left() - GifBox->Width() / 2;
  // Each half is truncated on its own: a shape of height 101 at top 10 and a box of height 201
  // give 50 + 10 - 100 = -40.
  const int top = Shape1->Height() / 2 + Shape1->Top() - GifBox->Height() / 2;
  GifBox->SetBounds(left, top, GifBox->Width(), GifBox->Height());
}

bool TCfgFrm::HoldsGifFile(const std::string& FileName) const {
  // Names are compared as text, before the disk is touched; another spelling of the same path
  // counts as a different file.
  if (FLoadedGif.empty() || FileName != FLoadedGif) return false;
  std::error_code failure;
  const auto time = std::filesystem::last_write_time(FileName, failure);
  const auto size = std::filesystem::file_size(FileName, failure);
  return !failure && time == FLoadedGifTime && size == FLoadedGifSize;
}

void TCfgFrm::Button1Click(TObject*) { ScrnFrm->Show(); }

void TCfgFrm::Button2Click(TObject*) {
  // Saving comes first, so an exception from it skips Close and leaves the dialog open.
  SaveSettings();
  Close();
}

void TCfgFrm::Button3Click(TObject*) {
  // Cancelling leaves the name and the preview as they were.
  if (OpenDialog1->Execute()) Edit1->SetText(OpenDialog1->FileName());
}

void TCfgFrm::Button5Click(TObject*) { Close(); }
