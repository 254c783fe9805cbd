#pragma once
// The clipboard as the program sees it: format names and numbers, the open
// session, and the contents we own. Another client's contents are asked for
// through the driver.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TClipboardStore {
 public:
  // The names are the process's, not a backend's: a number stays valid when
  // the backend is replaced. Predefined names give their predefined numbers
  // (CF_BITMAP is the BMP file image, whose X name is "image/bmp"); other
  // names get 0xC000 up.
  static uint32_t Register(const std::string& Name);
  static std::string NameOf(uint32_t Format);
  static std::optional<uint32_t> NumberOf(const std::string& Name);

  bool Open();
  // True when the contents changed during the session and must be announced.
  bool Close();
  bool IsOpen() const { return FOpen; }
  bool Empty();
  bool Set(uint32_t Format, std::vector<uint8_t> Data);

  bool Owned() const { return FOwned; }
  void Lost() {
    FOwned = false;
    FContents.clear();
  }
  const std::map<uint32_t, std::vector<uint8_t>>& Contents() const { return FContents; }
  void Reset();

 private:
  bool FOpen = false;
  bool FChanged = false;
  bool FOwned = false;
  std::map<uint32_t, std::vector<uint8_t>> FContents;
};
