#pragma once
// One X selection, CLIPBOARD or PRIMARY: owning it and answering other
// clients' requests (TARGETS, MULTIPLE, each format, INCR for data beyond one
// request), handing it to a clipboard manager, and asking the owner for a
// format with a time limit, saying why when no data came. Text is kept once,
// as UTF-8 under "UTF8_STRING", and goes by the usual text targets both
// ways: UTF8_STRING, STRING (Latin-1) and TEXT.
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/WindowSystem.h"
#include "platform/user/x11/X11Connection.h"

namespace platform::x11 {

class TX11Clipboard {
 public:
  using TClipboardData = TWindowSystemDriver::TClipboardData;

  TX11Clipboard(TX11Connection& Connection, ::Window Owner, Atom Selection);

  void Take(const TClipboardData& Contents);
  // New contents while we own the selection, without announcing them again.
  void Replace(const TClipboardData& Contents) { FContents = Contents; }
  bool Lost() const { return FLost; }
  const TClipboardData& Contents() const { return FContents; }
  // "UTF8_STRING" asks for text under any of its targets.
  std::optional<std::vector<uint8_t>> Fetch(const std::string& Format);
  std::optional<std::string> FetchText();
  std::vector<std::string> ForeignFormats();
  // Why the last Fetch gave nothing; empty when it gave data.
  const std::string& Failure() const { return FFailure; }
  // Asks the clipboard manager, when one runs, to take over what we own
  // (SAVE_TARGETS); it then fetches every format and takes the selection.
  // False when there is no manager.
  bool OfferToManager();

  // Handles selection events; false for events it does not care about.
  bool HandleEvent(XEvent& Event);

  // Above this a transfer goes in INCR pieces of this size.
  void SetChunkBytes(size_t Bytes) { FChunkBytes = Bytes; }

  static constexpr int ReplyTimeoutMs = 2000;

 private:
  struct TOutgoing {
    ::Window Requestor = 0;
    Atom Property = 0;
    Atom Type = 0;
    std::vector<uint8_t> Data;
    size_t Offset = 0;
    bool Finished = false;
  };

  void Answer(const XSelectionRequestEvent& Request);
  Atom AnswerMultiple(::Window Requestor, Atom Property);
  Atom Serve(::Window Requestor, Atom Target, Atom Property);
  const std::vector<uint8_t>* Find(Atom Target, Atom& Type) const;
  bool ContinueOutgoing(const XPropertyEvent& Event);

  // Waits for an event of Type on our window that Match accepts.
  template <typename TMatch>
  bool AwaitEvent(int Type, XEvent& Event, int TimeoutMs, TMatch Match);
  std::optional<std::vector<uint8_t>> ReadTransfer(Atom& Type, int& Format);
  std::optional<std::vector<uint8_t>> ReadIncremental();
  std::optional<std::vector<uint8_t>> Convert(Atom Target, Atom& Type, int& Format);

  TX11Connection& FConnection;
  ::Window FOwner;
  Atom FSelection;
  TClipboardData FContents;
  Time FOwnedSince = CurrentTime;
  bool FOwned = false;
  bool FLost = true;
  size_t FChunkBytes;
  std::list<TOutgoing> FOutgoing;
  std::string FFailure;
  bool FOwnerAnswered = false;  // to the last request, even if with a refusal
};

}  // namespace platform::x11
