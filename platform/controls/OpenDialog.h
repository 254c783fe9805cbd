#pragma once
// TOpenDialog: a modal dialog of our own to pick an existing file. It walks
// folders (".." and subfolders), lists the files that match the chosen filter
// ("Animated Gif (*.gif)|*.gif": description and pattern pairs), and takes a
// typed name. Execute is true when a file was chosen; FileName is then its
// full name. Cancel changes nothing.
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/controls/Published.h"

struct TFileFilter {
  std::string Description;
  std::vector<std::string> Patterns;  // "*.gif"; several were joined by ';'
};

// Splits "Desc|pat;pat|Desc|pat" into its entries; a trailing description
// without a pattern matches everything.
std::vector<TFileFilter> ParseFileFilter(const std::string& Filter);
// Shell-style match of a file name against one pattern (* and ?), ignoring
// ASCII case as the old file systems did.
bool MatchesPattern(const std::string& Name, const std::string& Pattern);

class TOpenDialog : public TComponent, public TPublished {
 public:
  explicit TOpenDialog(TComponent* AOwner);
  std::string ClassName() const override { return "TOpenDialog"; }

  bool Execute();

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  const std::string& Filter() const { return FFilter; }
  void SetFilter(const std::string& Value) { FFilter = Value; }
  int FilterIndex() const { return FFilterIndex; }  // 1-based, as stored
  void SetFilterIndex(int Value) { FFilterIndex = Value; }
  const std::string& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const std::string& Value) { FInitialDir = Value; }
  const std::string& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const std::string& Value) { FDefaultExt = Value; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }

  void DescribeProperties(TPropertyList& List) override;

 private:
  std::string FFileName;
  std::string FFilter;
  int FFilterIndex = 1;
  std::string FInitialDir;
  std::string FDefaultExt;
  std::string FTitle;
};
