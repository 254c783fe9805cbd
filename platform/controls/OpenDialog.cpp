/*
 * Runs the file-picking dialog and holds the filter parsing and name matching behind its lists.
 * Execute picks a starting folder, shows a TOpenDialogForm and copies the name and filter index
 * back only after mrOk. Inside the form, the current folder and the active patterns are the shared
 * state: each handler that changes one calls Refresh, which rereads the directory and refills both
 * lists. Accept decides whether the typed text changes that state or ends the dialog.
 */
#include "platform/controls/OpenDialog.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/controls/Application.h"
#include "platform/controls/Button.h"
#include "platform/controls/DrawingTools.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListBox.h"
#include "platform/user/WindowSystem.h"
#include "platform/kernel/AsciiCase.h"
#include "platform/gdi/DeviceContexts.h"

namespace fs = std::filesystem;

// Cuts the text at each '|' and reads the parts in pairs, so "A|*.a;*.b|B|*.c" gives two filters,
// the first with two patterns. An empty Filter gives no entries, and the constructor of the form
// supplies one then.
std::vector<TFileFilter> ParseFileFilter(const std::string& Filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = Filter.find('|', start);
    parts.push_back(Filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<TFileFilter> filters;
  for (size_t i = 0; i < parts.size(); i += 2) {
    // A closing '|' leaves one empty part with no partner, which is not an entry of its own.
    if (parts[i].empty() && i + 1 >= parts.size()) break;
    TFileFilter filter;
    filter.Description = parts[i];
    const std::string patterns = i + 1 < parts.size() ? parts[i + 1] : "*";
    size_t from = 0;
    for (;;) {
      const size_t semicolon = patterns.find(';', from);
      std::string pattern = patterns.substr(from, semicolon == std::string::npos ? std::string::npos : semicolon - from);
      // Trims spaces on both sides. For a pattern of spaces alone the first erase removes
      // everything, and the second then sees npos + 1, which is 0, and erases nothing more.
      pattern.erase(0, pattern.find_first_not_of(' '));
      pattern.erase(pattern.find_last_not_of(' ') + 1);
      if (!pattern.empty()) filter.Patterns.push_back(pattern);
      if (semicolon == std::string::npos) break;
      from = semicolon + 1;
    }
    // Blank patterns, as in "A||B|*.b", also mean every file, so each filter has at least one
    // pattern.
    if (filter.Patterns.empty()) filter.Patterns.push_back("*");
    filters.push_back(std::move(filter));
  }
  return filters;
}

namespace {

// Compares Name from N with Pattern from P and succeeds only if both are used up together.
// Characters other than '*' advance both; a '*' tries each remaining tail of the name by
// recursion. For "a.gif" and "*.gif" the tail "a.gif" fails at 'a' and the tail ".gif" matches.
bool MatchFrom(const std::string& Name, size_t N, const std::string& Pattern, size_t P) {
  while (P < Pattern.size()) {
    const char p = Pattern[P];
    if (p == '*') {
      // "*.*" stands for every name, with or without a dot, as it always did.
      if (Pattern.compare(P, std::string::npos, "*.*") == 0) return true;
      // k runs up to and including Name.size(), so that '*' can also match nothing or the whole
      // rest.
      for (size_t k = N; k <= Name.size(); ++k)
        if (MatchFrom(Name, k, Pattern, P + 1)) return true;
      return false;
    }
    if (N >= Name.size()) return false;
    if (p != '?' && AsciiLower(p) != AsciiLower(Name[N])) return false;
    ++N;
    ++P;
  }
  return N == Name.size();
}

bool HasWildcards(const std::string& Text) { return Text.find_first_of("*?") != std::string::npos; }

// The error_code overload makes a missing or unreadable path count as no directory instead of
// throwing.
bool IsDirectory(const fs::path& Path) {
  std::error_code error;
  return fs::is_directory(Path, error);
}

bool LessIgnoringCase(const std::string& A, const std::string& B) { return strcasecmp(A.c_str(), B.c_str()) < 0; }

// Makes the path absolute and folds "." and ".." by text alone, without following links:
// "/a/b/../c" becomes "/a/c". If the absolute path cannot be found, the given one is normalised
// instead.
std::string FullName(const fs::path& Path) {
  std::error_code error;
  fs::path absolute = fs::absolute(Path, error);
  if (error) absolute = Path;
  return absolute.lexically_normal().string();
}

// The dialog's form: a name field over the files that match, the folders
// beside it, the file types below; OK and Cancel on the right.
class TOpenDialogForm : public TForm {
 public:
  TOpenDialogForm(TOpenDialog& Dialog, const std::string& Folder) : TForm(nullptr), FDialog(Dialog), FFolder(Folder) {
    MarkAsDialogBox();
    SetBorderStyle(bsDialog);
    SetBorderIcons(1u << biSystemMenu);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetCaption(Dialog.Title().empty() ? "Open" : Dialog.Title());
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    Font().SetColor(clWindowText);
    SetBounds(0, 0, 430, 290);

    FFilters = ParseFileFilter(Dialog.Filter());
    // At least one filter must exist before the clamp below, whose upper bound would otherwise be
    // -1, and before Patterns indexes the list.
    if (FFilters.empty()) FFilters.push_back(TFileFilter{"All files (*.*)", {"*"}});
    // The dialog counts filters from 1 and the form from 0. With three filters, 0 or 1 selects the
    // first and 9 the last.
    FFilterIndex = std::clamp(Dialog.FilterIndex() - 1, 0, static_cast<int>(FFilters.size()) - 1);

    AddLabel("File &name:", 8, 8, 180);
    FNameEdit = Add<TEdit>(8, 24, 180, 22);
    // Only the last part of the name is shown; Execute has already settled the folder.
    FNameEdit->SetText(fs::path(Dialog.FileName()).filename().string());
    FFiles = Add<TListBox>(8, 50, 180, 150);
    FFiles->SetOnClick([this](TObject*) { FileSelected(); });
    FFiles->SetOnDblClick([this](TObject*) { Accept(); });

    AddLabel("&Folders:", 200, 8, 130);
    FFolderLabel = AddLabel("", 200, 24, 130);
    FFolders = Add<TListBox>(200, 50, 130, 150);
    FFolders->SetOnDblClick([this](TObject*) { OpenSelectedFolder(); });

    AddLabel("List files of &type:", 8, 208, 180);
    FTypes = Add<TListBox>(8, 224, 180, 44);
    std::vector<std::string> descriptions;
    for (const TFileFilter& f : FFilters) descriptions.push_back(f.Description);
    FTypes->SetItems(descriptions);
    FTypes->SetItemIndex(FFilterIndex);
    // Choosing a type drops a pattern typed earlier, which would otherwise keep overriding it in
    // Patterns.
    FTypes->SetOnClick([this](TObject*) {
      FFilterIndex = std::max(FTypes->ItemIndex(), 0);
      FCustomPattern.clear();
      Refresh();
    });

    FOk = Add<TButton>(342, 24, 75, 25);
    FOk->SetCaption("OK");
    FOk->SetDefault(true);
    FOk->SetOnClick([this](TObject*) { Accept(); });
    FCancel = Add<TButton>(342, 56, 75, 25);
    FCancel->SetCaption("Cancel");
    FCancel->SetCancel(true);
    FCancel->SetModalResult(mrCancel);
    // Comes last because it fills the lists and the folder label created above.
    Refresh();
  }

  const std::string& ChosenName() const { return FChosen; }
  int ChosenFilterIndex() const { return FFilterIndex + 1; }
  TEdit& NameEdit() { return *FNameEdit; }

 private:
  // Creates a control with the form as both owner and parent; the pointers kept in the fields are
  // for access only.
  template <class T>
  T* Add(int Left, int Top, int Width, int Height) {
    auto* control = new T(this);
    control->SetParent(this);
    control->SetBounds(Left, Top, Width, Height);
    return control;
  }

  TLabel* AddLabel(const std::string& Text, int Left, int Top, int Width) {
    auto* label = Add<TLabel>(Left, Top, Width, 16);
    std::string caption = Text;
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    label->SetCaption(caption);
    return label;
  }

  // A typed pattern takes the place of the whole filter and is used as one pattern, without
  // splitting at ';'.
  std::vector<std::string> Patterns() const {
    if (!FCustomPattern.empty()) return {FCustomPattern};
    return FFilters[static_cast<size_t>(FFilterIndex)].Patterns;
  }

  // Rereads FFolder into both lists. Patterns apply to files only, so folders stay reachable under
  // any filter, and names starting with a dot are left out of both. A directory error ends the
  // loop and leaves the entries read so far.
  void Refresh() {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    if (FFolder.has_parent_path() && FFolder != FFolder.root_path()) folders.push_back("..");
    std::error_code error;
    const std::vector<std::string> patterns = Patterns();
    for (fs::directory_iterator it(FFolder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (name.empty() || name[0] == '.') continue;
      std::error_code kindError;
      if (it->is_directory(kindError)) {
        folders.push_back(name);
      } else if (std::any_of(patterns.begin(), patterns.end(),
                             [&](const std::string& p) { return MatchesPattern(name, p); })) {
        files.push_back(name);
      }
    }
    // Keeps ".." at the top by sorting from the second entry when it is present; a name such as
    // "#tmp" would otherwise sort before it.
    std::sort(folders.begin() + (folders.empty() || folders[0] != ".." ? 0 : 1), folders.end(), LessIgnoringCase);
    std::sort(files.begin(), files.end(), LessIgnoringCase);
    FFolders->SetItems(folders);
    FFiles->SetItems(files);
    // A long path shows its end, where the folder's own name is.
    const std::string path = FFolder.string();
    HDC dc = CreateDisplayDC();
    const SIZE extent = MeasureText(dc, FFolderLabel->Font(), path);
    DeleteDC(dc);
    FFolderLabel->SetAlignment(extent.cx > FFolderLabel->Width() ? taRightJustify : taLeftJustify);
    FFolderLabel->SetCaption(path);
  }

  void ChangeFolder(const fs::path& Folder) {
    FFolder = fs::path(FullName(Folder));
    Refresh();
  }

  void FileSelected() {
    const int index = FFiles->ItemIndex();
    if (index >= 0) FNameEdit->SetText(FFiles->Items()[static_cast<size_t>(index)]);
  }

  void OpenSelectedFolder() {
    const int index = FFolders->ItemIndex();
    if (index < 0) return;
    const std::string& name = FFolders->Items()[static_cast<size_t>(index)];
    // The new path is a complete value before Refresh replaces the items that name refers to.
    ChangeFolder(name == ".." ? FFolder.parent_path() : FFolder / name);
  }

  // A folder name walks there, a pattern filters the list, anything else is
  // the chosen file: it need not exist, the caller's open reports that.
  void Accept() {
    // With the focus in the folder list, Enter opens the selected folder and ignores the name
    // field.
    if (ActiveControl() == FFolders) {
      OpenSelectedFolder();
      return;
    }
    if (ActiveControl() == FFiles) FileSelected();
    const std::string typed = FNameEdit->Text();
    if (typed.empty()) return;
    // A relative name counts from the folder on show, not from the process's current directory.
    const fs::path path = fs::path(typed).is_absolute() ? fs::path(typed) : FFolder / typed;
    if (HasWildcards(typed)) {
      if (path.has_parent_path() && IsDirectory(path.parent_path())) FFolder = FullName(path.parent_path());
      FCustomPattern = path.filename().string();
      FNameEdit->SetText(FCustomPattern);
      Refresh();
      return;
    }
    if (IsDirectory(path)) {
      ChangeFolder(path);
      FNameEdit->SetText("");
      return;
    }
    fs::path chosen = path;
    // With DefaultExt "gif", "photo" becomes "photo.gif", unless a file named plain "photo"
    // exists. A name that has an extension is left alone.
    if (!FDialog.DefaultExt().empty() && !chosen.has_extension()) {
      std::error_code error;
      if (!fs::exists(chosen, error)) chosen += "." + FDialog.DefaultExt();
    }
    FChosen = FullName(chosen);
    SetModalResult(mrOk);
  }

  TOpenDialog& FDialog;
  fs::path FFolder;
  std::vector<TFileFilter> FFilters;
  // Counts from 0; ChosenFilterIndex adds the 1 back.
  int FFilterIndex = 0;
  std::string FCustomPattern;
  std::string FChosen;
  TEdit* FNameEdit = nullptr;
  TListBox* FFiles = nullptr;
  TLabel* FFolderLabel = nullptr;
  TListBox* FFolders = nullptr;
  TListBox* FTypes = nullptr;
  TButton* FOk = nullptr;
  TButton* FCancel = nullptr;
};

}  // namespace

bool MatchesPattern(const std::string& Name, const std::string& Pattern) {
  return MatchFrom(Name, 0, Pattern, 0);
}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

// Starts in InitialDir if that is a directory, else in the folder of FileName, else in the current
// directory, with "/" as the last resort. After a cancel, a filter picked in the form is dropped
// along with the name.
bool TOpenDialog::Execute() {
  fs::path folder;
  std::error_code error;
  if (!FInitialDir.empty() && IsDirectory(FInitialDir)) {
    folder = FInitialDir;
  } else if (fs::path(FFileName).has_parent_path() && IsDirectory(fs::path(FFileName).parent_path())) {
    folder = fs::path(FFileName).parent_path();
  } else {
    folder = fs::current_path(error);
    if (error) folder = "/";
  }
  TOpenDialogForm form(*this, FullName(folder));
  if (form.ShowModal() != mrOk) return false;
  FFileName = form.ChosenName();
  FFilterIndex = form.ChosenFilterIndex();
  return true;
}

// The accessors capture this, so the list must not be used after the dialog is gone. FilterIndex
// is refused outside 0 to 1000 when set through the list, which also makes the cast to int
// lossless.
void TOpenDialog::DescribeProperties(TPropertyList& L) {
  L.AddString("DefaultExt", [this] { return FDefaultExt; }, [this](const std::string& v) { FDefaultExt = v; });
  L.AddString("FileName", [this] { return FFileName; }, [this](const std::string& v) { FFileName = v; });
  L.AddString("Filter", [this] { return FFilter; }, [this](const std::string& v) { FFilter = v; });
  L.AddInteger("FilterIndex", [this] { return FFilterIndex; },
               [this](int64_t v) { FFilterIndex = static_cast<int>(v); }, 1, 0, 1000);
  L.AddString("InitialDir", [this] { return FInitialDir; }, [this](const std::string& v) { FInitialDir = v; });
  L.AddString("Title", [this] { return FTitle; }, [this](const std::string& v) { FTitle = v; });
}
