/*
 * Serves one X selection in both directions. When this program owns it, HandleEvent passes a
 * SelectionRequest to Answer, which lets Serve or AnswerMultiple write the data into the
 * requestor's property and then sends the reply; data above FChunkBytes waits in FOutgoing, and
 * ContinueOutgoing sends a piece whenever the requestor deletes the property. When another program
 * owns it, Fetch, FetchText and ForeignFormats go through Convert, which asks the owner, waits in
 * AwaitEvent and reads the TRANSFER property of FOwner. Take must have succeeded before requests
 * are served, and events must keep reaching HandleEvent for as long as pieces are outstanding.
 */
#include "platform/user/x11/X11Clipboard.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform::x11 {

namespace {

// Frees what Xlib returned from XGetWindowProperty.
struct TXFree {
  void operator()(unsigned char* Data) const noexcept {
    if (Data != nullptr) XFree(Data);
  }
};
using TXData = std::unique_ptr<unsigned char, TXFree>;

// Only an upper bound: the constructor lowers it to what one request of the connection can carry.
constexpr size_t DefaultChunkBytes = 1 << 20;
// An owner that never ends its pieces must not exhaust our memory.
constexpr size_t MaxIncomingBytes = size_t{256} << 20;

// STRING is Latin-1: a character beyond it cannot go, and becomes "?".
std::vector<uint8_t> Latin1Of(const std::vector<uint8_t>& Utf8) {
  std::vector<uint8_t> Out;
  for (size_t I = 0; I < Utf8.size();) {
    const uint8_t Lead = Utf8[I++];
    if (Lead < 0x80) {
      Out.push_back(Lead);
      continue;
    }
    // Five payload bits fit a two-byte lead, the only kind that can still give Latin-1: C3 A9
    // becomes (3 << 6) | 0x29 = E9. Longer characters run through the same loop so that their
    // continuation bytes are consumed too, and E2 82 AC ends as one "?", not three.
    char32_t Code = Lead & 0x1F;
    while (I < Utf8.size() && (Utf8[I] & 0xC0) == 0x80) Code = (Code << 6) | (Utf8[I++] & 0x3F);
    Out.push_back((Lead & 0xE0) == 0xC0 && Code <= 0xFF ? static_cast<uint8_t>(Code) : '?');
  }
  return Out;
}

// Latin-1 bytes are code points already, so those from 80 up just need splitting over two bytes:
// E9 becomes C3 A9.
std::string Utf8OfLatin1(const std::vector<uint8_t>& Latin1) {
  std::string Out;
  for (const uint8_t C : Latin1) {
    if (C < 0x80) {
      Out += static_cast<char>(C);
    } else {
      Out += static_cast<char>(0xC0 | (C >> 6));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  return Out;
}

}  // namespace

// Claims nothing yet; Take does. Owner must have PropertyChangeMask selected by its creator,
// because ServerTime and ReadIncremental wait for PropertyNotify on it and nothing here selects
// it.
TX11Clipboard::TX11Clipboard(TX11Connection& Connection, ::Window Owner, Atom Selection)
    : FConnection(Connection),
      FOwner(Owner),
      FSelection(Selection),
      FChunkBytes(std::min(DefaultChunkBytes, Connection.MaxPropertyBytes())) {}

void TX11Clipboard::Take(const TClipboardData& Contents) {
  Display* Dpy = FConnection.Dpy();
  FContents = Contents;
  // The stamp is kept, as TIMESTAMP requests are answered with it and OfferToManager sends it
  // along.
  FOwnedSince = FConnection.ServerTime(FOwner);
  XSetSelectionOwner(Dpy, FSelection, FOwner, FOwnedSince);
  // XSetSelectionOwner reports no result, and the server ignores a stamp older than the current
  // owner's, so asking back is the way to learn whether we got it.
  FOwned = XGetSelectionOwner(Dpy, FSelection) == FOwner;
  FLost = !FOwned;
}

// Returns the stored bytes for Target and, in Type, the type to answer in. The pointer leads into
// FContents and holds only until Take, Replace or a SelectionClear changes them.
const std::vector<uint8_t>* TX11Clipboard::Find(Atom Target, Atom& Type) const {
  const TX11Connection& C = FConnection;
  std::string Name = C.AtomName(Target);
  Type = Target;
  // Text goes by several names; we keep it once, as UTF-8.
  if (Target == C.STRING_ATOM || Target == C.TEXT || Target == C.TEXT_PLAIN_UTF8 || Name == "text/plain") {
    Name = "UTF8_STRING";
    // STRING keeps its own type, which tells Serve to convert to Latin-1; the other text names are
    // answered as UTF8_STRING.
    Type = Target == C.STRING_ATOM ? C.STRING_ATOM : C.UTF8_STRING;
  }
  for (const auto& [Format, Data] : FContents)
    if (Format == Name) return &Data;
  return nullptr;
}

// Writes the answer for one target into the requestor's property and returns that property, or
// None when we hold no such format. It sends no SelectionNotify, so AnswerMultiple can call it
// once per pair and Answer still replies once.
Atom TX11Clipboard::Serve(::Window Requestor, Atom Target, Atom Property) {
  Display* Dpy = FConnection.Dpy();
  const TX11Connection& C = FConnection;
  if (Target == C.TARGETS) {
    std::vector<Atom> Targets{C.TARGETS, C.TIMESTAMP, C.MULTIPLE};
    for (const auto& [Format, Data] : FContents) {
      Targets.push_back(XInternAtom(Dpy, Format.c_str(), False));
      // One stored text entry is offered under four names, which Find maps back to it. With text
      // alone the list has seven atoms: the three protocol targets and these four.
      if (Format == "UTF8_STRING") {
        Targets.push_back(C.STRING_ATOM);
        Targets.push_back(C.TEXT);
        Targets.push_back(C.TEXT_PLAIN_UTF8);
      }
    }
    XChangeProperty(Dpy, Requestor, Property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(Targets.data()), static_cast<int>(Targets.size()));
    return Property;
  }
  if (Target == C.TIMESTAMP) {
    // Xlib takes 32-bit property items as an array of long, even where long has 64 bits, so the
    // stamp needs a long of its own.
    long Stamp = static_cast<long>(FOwnedSince);
    XChangeProperty(Dpy, Requestor, Property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&Stamp), 1);
    return Property;
  }
  Atom Type = 0;
  const std::vector<uint8_t>* Data = Find(Target, Type);
  if (Data == nullptr) return None;
  std::vector<uint8_t> Latin1;
  // Converted before the size is looked at, since Latin-1 can be shorter than UTF-8 and the size
  // announced below must be that of the bytes sent.
  if (Type == C.STRING_ATOM) {
    Latin1 = Latin1Of(*Data);
    Data = &Latin1;
  }
  if (Data->size() <= FChunkBytes) {
    XChangeProperty(Dpy, Requestor, Property, Type, 8, PropModeReplace, Data->data(), static_cast<int>(Data->size()));
    return Property;
  }
  // Too large for one request: announce the size, then a piece each time the
  // requestor deletes the property.
  XSelectInput(Dpy, Requestor, PropertyChangeMask);
  long Size = static_cast<long>(Data->size());
  // PropertyChangeMask is selected before this write. The other way round, a requestor that
  // deletes the property at once could do so unnoticed, and the first piece would never go.
  XChangeProperty(Dpy, Requestor, Property, C.INCR, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&Size), 1);
  TOutgoing Transfer;
  Transfer.Requestor = Requestor;
  Transfer.Property = Property;
  Transfer.Type = Type;
  // A copy, because Data may point to the local Latin1, and FContents may be replaced or cleared
  // before the last piece is sent.
  Transfer.Data = *Data;
  FOutgoing.push_back(std::move(Transfer));
  return Property;
}

// The requestor's property holds (target, property) pairs; each is served
// in turn, and a pair we cannot serve gets None for its property, as the
// ICCCM asks. Clipboard managers fetch everything this way.
Atom TX11Clipboard::AnswerMultiple(::Window Requestor, Atom Property) {
  Display* Dpy = FConnection.Dpy();
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Raw = nullptr;
  // The length counts 32-bit units and is large enough to get the whole list in one call. The
  // property is not deleted, as the same list goes back into it below.
  if (XGetWindowProperty(Dpy, Requestor, Property, 0, LONG_MAX / 4, False, AnyPropertyType, &Type, &Format, &Count,
                         &After, &Raw) != Success)
    return None;
  TXData Data(Raw);
  // Count is in atoms, so three pairs give 6 and an odd count is malformed. Format must be 32
  // before the copy below may treat the items as Atom.
  if (Format != 32 || Count % 2 != 0 || Raw == nullptr) return None;
  std::vector<Atom> Pairs(Count);
  // Xlib hands 32-bit items as longs, as Atom is.
  std::memcpy(Pairs.data(), Raw, Count * sizeof(Atom));
  for (size_t I = 0; I + 1 < Pairs.size(); I += 2) {
    const Atom Target = Pairs[I];
    const Atom Into = Pairs[I + 1];
    // With only text held, (UTF8_STRING, A), (image/png, B) goes back as (UTF8_STRING, A),
    // (image/png, None). The tests run left to right, so Serve never sees a missing property or a
    // nested MULTIPLE.
    if (Into == None || Target == FConnection.MULTIPLE || Serve(Requestor, Target, Into) == None) Pairs[I + 1] = None;
  }
  XChangeProperty(Dpy, Requestor, Property, Type, 32, PropModeReplace, reinterpret_cast<unsigned char*>(Pairs.data()),
                  static_cast<int>(Pairs.size()));
  return Property;
}

// Every path ends in a SelectionNotify, with property None as the refusal, so that the requestor
// is not left waiting for its timeout.
void TX11Clipboard::Answer(const XSelectionRequestEvent& Request) {
  // Obsolete clients leave the property out and mean the target's name.
  const Atom Property = Request.property == None ? Request.target : Request.property;
  Atom Result = None;
  if (FOwned) {
    // MULTIPLE is refused without a property, because the list of pairs would have to be in it.
    if (Request.target == FConnection.MULTIPLE)
      Result = Request.property == None ? None : AnswerMultiple(Request.requestor, Property);
    else
      Result = Serve(Request.requestor, Request.target, Property);
  }
  XEvent Reply{};
  Reply.xselection.type = SelectionNotify;
  Reply.xselection.display = Request.display;
  Reply.xselection.requestor = Request.requestor;
  Reply.xselection.selection = Request.selection;
  Reply.xselection.target = Request.target;
  Reply.xselection.property = Result;
  Reply.xselection.time = Request.time;
  // An empty event mask sends the event to the client that created the requestor window. It
  // follows the property writes, so the data is in place when the notice arrives.
  XSendEvent(FConnection.Dpy(), Request.requestor, False, NoEventMask, &Reply);
  XFlush(FConnection.Dpy());
}

// Sends the next piece of the transfer that matches the window and property. With pieces of
// 1048576 bytes, 2500000 bytes go as 1048576, 1048576, 402848 and then 0, one for each deletion.
bool TX11Clipboard::ContinueOutgoing(const XPropertyEvent& Event) {
  for (auto It = FOutgoing.begin(); It != FOutgoing.end(); ++It) {
    if (It->Requestor != Event.window || It->Property != Event.atom) continue;
    const size_t Piece = std::min(FChunkBytes, It->Data.size() - It->Offset);
    // The last, empty piece tells the requestor that the transfer is done.
    XChangeProperty(FConnection.Dpy(), It->Requestor, It->Property, It->Type, 8, PropModeReplace,
                    It->Data.data() + It->Offset, static_cast<int>(Piece));
    It->Offset += Piece;
    // Piece is 0 only on the call after the last data went out. Erasing invalidates It, which is
    // why the loop is left right below.
    if (Piece == 0) {
      XSelectInput(FConnection.Dpy(), It->Requestor, NoEventMask);
      FOutgoing.erase(It);
    }
    XFlush(FConnection.Dpy());
    return true;
  }
  return false;
}

bool TX11Clipboard::HandleEvent(XEvent& Event) {
  switch (Event.type) {
    case SelectionRequest:
      if (Event.xselectionrequest.owner != FOwner || Event.xselectionrequest.selection != FSelection) return false;
      Answer(Event.xselectionrequest);
      return true;
    case SelectionClear:
      if (Event.xselectionclear.window != FOwner || Event.xselectionclear.selection != FSelection)
        return false;
      // FOutgoing stays as it is: running transfers have their own copies and can finish after the
      // selection is lost.
      FOwned = false;
      FLost = true;
      FContents.clear();
      return true;
    case PropertyNotify:
      // Deletions on our own window come from our reading of incoming data and are no requestor's
      // call for more.
      if (Event.xproperty.state != PropertyDelete || Event.xproperty.window == FOwner) return false;
      return ContinueOutgoing(Event.xproperty);
    default:
      return false;
  }
}

// Events of Type on FOwner that Match refuses are taken off the queue and dropped; events of other
// types stay queued for the normal event loop.
template <typename TMatch>
bool TX11Clipboard::AwaitEvent(int Type, XEvent& Event, int TimeoutMs, TMatch Match) {
  Display* Dpy = FConnection.Dpy();
  const uint64_t Deadline = MonotonicMilliseconds() + static_cast<uint64_t>(TimeoutMs);
  XFlush(Dpy);
  for (;;) {
    while (XCheckTypedWindowEvent(Dpy, FOwner, Type, &Event))
      if (Match(Event)) return true;
    const uint64_t Now = MonotonicMilliseconds();
    // The queue is searched before the clock is read, so an event that came in during the last
    // wait still counts. Returning here also keeps the unsigned Deadline - Now from wrapping.
    if (Now >= Deadline) return false;
    FConnection.WaitReadable(static_cast<int>(Deadline - Now));
    XEventsQueued(Dpy, QueuedAfterReading);
  }
}

// Reads the whole property and deletes it, which is also the signal for an INCR owner to send its
// next piece. A property that does not exist gives nullopt, an existing one without items an empty
// vector; ReadIncremental depends on that difference.
std::optional<std::vector<uint8_t>> TX11Clipboard::ReadTransfer(Atom& Type, int& Format) {
  unsigned long Count = 0, After = 0;
  unsigned char* Raw = nullptr;
  if (XGetWindowProperty(FConnection.Dpy(), FOwner, FConnection.TRANSFER, 0, LONG_MAX / 4, True, AnyPropertyType,
                         &Type, &Format, &Count, &After, &Raw) != Success)
    return std::nullopt;
  TXData Data(Raw);
  if (Type == None) return std::nullopt;
  // Xlib hands 32-bit items as longs.
  const size_t ItemBytes = Format == 32 ? sizeof(long) : Format == 16 ? sizeof(short) : 1;
  // Sized by the items in memory, not on the wire: three atoms take 24 bytes where long has 8.
  std::vector<uint8_t> Bytes(Count * ItemBytes);
  if (!Bytes.empty()) std::memcpy(Bytes.data(), Data.get(), Bytes.size());
  return Bytes;
}

// Convert has already deleted the INCR announcement, which starts the owner sending. The time
// limit applies to each wait, so a long transfer may take far more than ReplyTimeoutMs in all.
std::optional<std::vector<uint8_t>> TX11Clipboard::ReadIncremental() {
  std::vector<uint8_t> Whole;
  for (;;) {
    XEvent Event;
    const Atom Transfer = FConnection.TRANSFER;
    const bool Arrived = AwaitEvent(PropertyNotify, Event, ReplyTimeoutMs, [&](const XEvent& E) {
      return E.xproperty.atom == Transfer && E.xproperty.state == PropertyNewValue;
    });
    if (!Arrived) {
      FFailure = XGetSelectionOwner(FConnection.Dpy(), FSelection) == None
                     ? "the program that held the clipboard went away in the middle of sending it"
                     : "the program that holds the clipboard stopped sending it half-way";
      return std::nullopt;
    }
    Atom Type = None;
    int Format = 0;
    auto Piece = ReadTransfer(Type, Format);
    // The notice of the INCR announcement itself, read already: wait on.
    if (!Piece) continue;
    if (Piece->empty()) return Whole;
    // Checked before appending, so Whole never grows past the limit; exactly 256 MiB still passes.
    if (Whole.size() + Piece->size() > MaxIncomingBytes) {
      FFailure = "the clipboard holds more than 256 MB, more than a paste takes";
      return std::nullopt;
    }
    Whole.insert(Whole.end(), Piece->begin(), Piece->end());
  }
}

std::optional<std::vector<uint8_t>> TX11Clipboard::Convert(Atom Target, Atom& Type, int& Format) {
  Display* Dpy = FConnection.Dpy();
  FFailure.clear();
  // Stays false when there is no owner too, so FetchText gives up after one try on an empty
  // clipboard.
  FOwnerAnswered = false;
  if (XGetSelectionOwner(Dpy, FSelection) == None) {
    FFailure = "the clipboard is empty";
    return std::nullopt;
  }
  // Removes what an earlier request may have left, which could otherwise be read as the answer to
  // this one.
  XDeleteProperty(Dpy, FOwner, FConnection.TRANSFER);
  XConvertSelection(Dpy, FSelection, Target, FConnection.TRANSFER, FOwner, CurrentTime);
  XEvent Event;
  const Atom Selection = FSelection;
  // Comparing the target drops a late answer to an earlier request for another format.
  const bool Answered = AwaitEvent(SelectionNotify, Event, ReplyTimeoutMs, [&](const XEvent& E) {
    return E.xselection.selection == Selection && E.xselection.target == Target;
  });
  FOwnerAnswered = Answered;
  if (!Answered) {
    FFailure = "the program that holds the clipboard does not answer";
    return std::nullopt;
  }
  if (Event.xselection.property == None) {
    FFailure = "the program that holds the clipboard refuses " + FConnection.AtomName(Target);
    return std::nullopt;
  }
  auto Data = ReadTransfer(Type, Format);
  if (!Data) FFailure = "the program that holds the clipboard sent nothing";
  if (Data && Type == FConnection.INCR) return ReadIncremental();
  return Data;
}

// Text may need several targets and a conversion, so it goes through FetchText. Other formats get
// one request, and their bytes are returned as they came.
std::optional<std::vector<uint8_t>> TX11Clipboard::Fetch(const std::string& Format) {
  if (Format == "UTF8_STRING") {
    std::optional<std::string> Text = FetchText();
    if (!Text) return std::nullopt;
    return std::vector<uint8_t>(Text->begin(), Text->end());
  }
  Atom Type = None;
  int Bits = 0;
  return Convert(FConnection.Intern(Format.c_str()), Type, Bits);
}

bool TX11Clipboard::OfferToManager() {
  Display* Dpy = FConnection.Dpy();
  const Atom Manager = FConnection.Intern("CLIPBOARD_MANAGER");
  // Only CLIPBOARD is offered, never PRIMARY. True means that the request was sent, not that the
  // manager has saved anything.
  if (!FOwned || FSelection != FConnection.CLIPBOARD || XGetSelectionOwner(Dpy, Manager) == None) return false;
  // The manager answers once it holds everything; we serve its requests meanwhile.
  XConvertSelection(Dpy, Manager, FConnection.Intern("SAVE_TARGETS"), FConnection.Intern("PLUMAVEX_SAVED"), FOwner,
                    FOwnedSince);
  XFlush(Dpy);
  return true;
}

// The type the owner answers in decides the decoding, not the target asked for. Leaving at the
// first silence costs 2 seconds rather than 6 for the three targets.
std::optional<std::string> TX11Clipboard::FetchText() {
  // The best target first; older owners know only STRING, some only TEXT,
  // which they answer in a type of their choosing.
  for (const Atom Target : {FConnection.UTF8_STRING, FConnection.STRING_ATOM, FConnection.TEXT}) {
    Atom Type = None;
    int Bits = 0;
    std::optional<std::vector<uint8_t>> Data = Convert(Target, Type, Bits);
    // An owner that does not answer at all would make each next try wait as long.
    if (!FOwnerAnswered) return std::nullopt;
    if (!Data || Bits != 8) continue;
    if (Type == FConnection.UTF8_STRING) return std::string(Data->begin(), Data->end());
    if (Type == FConnection.STRING_ATOM) return Utf8OfLatin1(*Data);
    if (Type == FConnection.Intern("COMPOUND_TEXT")) {
      XTextProperty Property{Data->data(), Type, 8, Data->size()};
      char** List = nullptr;
      int Count = 0;
      // Negative results are failures; a positive one counts characters that could not be
      // converted, and the text is still taken.
      if (Xutf8TextPropertyToTextList(FConnection.Dpy(), &Property, &List, &Count) < Success || List == nullptr)
        continue;
      std::string Text;
      for (int I = 0; I < Count; ++I) Text += List[I];
      XFreeStringList(List);
      return Text;
    }
  }
  return std::nullopt;
}

std::vector<std::string> TX11Clipboard::ForeignFormats() {
  Atom Type = None;
  int Bits = 0;
  auto Data = Convert(FConnection.TARGETS, Type, Bits);
  std::vector<std::string> Names;
  if (!Data || Bits != 32) return Names;
  const size_t Count = Data->size() / sizeof(Atom);
  for (size_t I = 0; I < Count; ++I) {
    Atom Target;
    std::memcpy(&Target, Data->data() + I * sizeof(Atom), sizeof(Atom));
    if (Target == FConnection.TARGETS || Target == FConnection.TIMESTAMP || Target == FConnection.MULTIPLE) continue;
    // Text under any of its names is text as we keep it.
    const bool Text = Target == FConnection.STRING_ATOM || Target == FConnection.TEXT;
    // An owner that lists UTF8_STRING, STRING, TEXT and image/png yields just UTF8_STRING and
    // image/png, in the order first seen.
    std::string Name = Text ? "UTF8_STRING" : FConnection.AtomName(Target);
    if (!Name.empty() && std::find(Names.begin(), Names.end(), Name) == Names.end()) Names.push_back(Name);
  }
  return Names;
}

}  // namespace platform::x11
