// The one setting: the name of the GIF file the saver plays, kept in
// plumavex.INI in the settings directory.
#include "platform/classes/Exceptions.h"
#include "platform/classes/IniFile.h"
#include "platform/controls/Edit.h"
#include "platform/kernel/StringTable.h"
#include "shell/CfgFrm.h"
#include "shell/Settings.h"

namespace {

const char* const SettingsFileName = "plumavex.INI";
const char* const SettingsSection = "Config";
const char* const GifKey = "Gif";
// What the settings object reads back whole; a longer name would come back cut.
constexpr size_t LongestStoredName = 255;
const char* const NameTooLong = "The file name is too long to save: it has %zu bytes, at most %zu can be stored";

}  // namespace

std::string StoredGifName() {
  TIniFile settings(SettingsFileName);
  return settings.ReadString(SettingsSection, GifKey, "");
}

void TCfgFrm::LoadSettings() {
  std::string name;
  try {
    name = StoredGifName();
  } catch (const Exception& E) {
    // A refused settings file reads as empty. The dialog reads it again at
    // each activation: the same failure is reported once.
    Edit1->SetText("");
    if (E.Message() == FReportedSettingsFailure) return;
    FReportedSettingsFailure = E.Message();
    throw;
  }
  FReportedSettingsFailure.clear();
  Edit1->SetText(name);
}

void TCfgFrm::SaveSettings() {
  const std::string& name = Edit1->Text();
  if (name.size() > LongestStoredName) throw Exception(FormatText(NameTooLong, name.size(), LongestStoredName));
  TIniFile settings(SettingsFileName);
  settings.WriteString(SettingsSection, GifKey, name);
}
