#pragma once
// The clipboard as the libraries below the window system see it: format
// numbers for names, what is on offer and a way to offer data. The numbers
// are kept here, one table for the whole program, so a name registered
// before the window system starts keeps its number; the window system hands
// over the clipboard itself (SetClipboardAccess) when a program has one.
// Without it nothing is on offer and offers go nowhere.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The number of a named format, registered on first use (0 for an empty
// name or when the numbers run out); the predefined formats keep theirs.
uint32_t ClipboardFormatNumber(const std::string& Name);
// Empty for a number nothing is registered under.
std::string ClipboardFormatName(uint32_t Format);
std::optional<uint32_t> FindClipboardFormatNumber(const std::string& Name);

class TClipboardAccess {
 public:
  virtual ~TClipboardAccess() = default;
  // Whether the clipboard's owner lists Format.
  virtual bool Offers(uint32_t Format) = 0;
  virtual std::optional<std::vector<uint8_t>> Fetch(uint32_t Format) = 0;
  // Adds Format to what we offer; the clipboard must be open and emptied.
  virtual bool Offer(uint32_t Format, std::vector<uint8_t> Data) = 0;
  // Why the last Fetch gave nothing (an owner gone half-way, data beyond
  // what a paste takes); empty when there is nothing to say.
  virtual std::string FetchFailure() { return {}; }
};

// Null takes the access away again.
void SetClipboardAccess(TClipboardAccess* Access);

// Through the handed access, or nothing without one.
bool ClipboardOffers(uint32_t Format);
std::optional<std::vector<uint8_t>> FetchClipboard(uint32_t Format);
bool OfferToClipboard(uint32_t Format, std::vector<uint8_t> Data);
std::string ClipboardFetchFailure();
