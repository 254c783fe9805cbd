// The one setting: the name of the GIF file the saver plays, kept in
// plumavex.INI in the settings directory.
#include "platform/classes/IniFile.h"
#include "platform/controls/Edit.h"
#include "shell/CfgFrm.h"
#include "shell/Settings.h"

namespace {

const char* const SettingsFileName = "plumavex.INI";
const char* const SettingsSection = "Config";
const char* const GifKey = "Gif";
constexpr size_t LongestStoredName = 255;

}  // namespace

std::string StoredGifName() {
  TIniFile settings(SettingsFileName);
  return settings.ReadString(SettingsSection, GifKey, "");
}

void TCfgFrm::LoadSettings() { Edit1->SetText(StoredGifName()); }

void TCfgFrm::SaveSettings() {
  TIniFile settings(SettingsFileName);
  settings.WriteString(SettingsSection, GifKey, Edit1->Text().substr(0, LongestStoredName));
}
