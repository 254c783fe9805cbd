// The clipboard protocol beyond one target at a time, with the test's own
// X connection as the other program: MULTIPLE requests, a clipboard manager
// taking over (SAVE_TARGETS), and an owner that dies half-way through an
// incremental transfer.
#include "tests/user/x11/X11Fixture.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using TBytes = std::vector<uint8_t>;
using usertest::TX11Test;

// Both ends of the protocol run on the test's thread: Put fills our clipboard, the peer's raw Xlib
// calls ask for it over Peer, and AwaitPeer lets our side answer in between. Just the owner that
// dies, whose caller blocks, needs a second thread.
class TX11SelectionProtocolTest : public TX11Test {
 protected:
  static void Put(const std::vector<std::pair<uint32_t, TBytes>>& Formats) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    for (const auto& [Format, Data] : Formats) ASSERT_TRUE(SetClipboardData(Format, Data));
    CloseClipboard();
  }

  Atom A(const char* Name) { return XInternAtom(Peer, Name, False); }

  // Waits, serving our side, for an event of Type on the peer's window W.
  bool AwaitPeer(::Window W, int Type, XEvent& Event, int TimeoutMs = 5000) {
    // XSync pushes out the peer's pending requests and collects what the server has for it; the
    // check then takes a matching event without blocking and leaves others queued. WaitForEvents
    // gives our driver its turn. Without that nobody would answer, as both sides share this
    // thread.
    const uint64_t Deadline = NowMs() + static_cast<uint64_t>(TimeoutMs);
    while (NowMs() < Deadline) {
      XSync(Peer, False);
      if (XCheckTypedWindowEvent(Peer, W, Type, &Event)) return true;
      CurrentWindowSystemDriver().WaitForEvents(5);
    }
    return false;
  }

  TBytes Property(::Window W, Atom Name) {
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    // The length counts 32-bit units, so 1 << 24 asks for up to 64 MB in one read, and False
    // leaves the property in place. Anything not stored as 8-bit items gives an empty result, as
    // does a missing property.
    XGetWindowProperty(Peer, W, Name, 0, 1 << 24, False, AnyPropertyType, &Type, &Format, &Count, &After, &Data);
    TBytes Bytes;
    if (Data != nullptr && Format == 8) Bytes.assign(Data, Data + Count);
    if (Data != nullptr) XFree(Data);
    return Bytes;
  }

  ::Window PeerWindow() {
    return XCreateSimpleWindow(Peer, DefaultRootWindow(Peer), 0, 0, 1, 1, 0, 0, 0);
  }
};

const TBytes Gif = {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3};
const TBytes Png = {0x89, 'P', 'N', 'G', 4, 5, 6};

}  // namespace

TEST_F(TX11SelectionProtocolTest, MultipleServesEachPairAndMarksTheOnesItCannot) {
  Put({{RegisterClipboardFormatName("image/gif"), Gif}, {RegisterClipboardFormatName("image/png"), Png}});
  const ::Window W = PeerWindow();
  // Target and destination property alternate: each even entry asks for a format, the odd one
  // after it says where the data goes.
  Atom Pairs[] = {A("image/gif"), A("PV_ONE"), A("image/png"), A("PV_TWO"), A("text/nothing-here"), A("PV_THREE")};
  // Xlib takes 32-bit items as longs.
  long Items[6];
  for (int I = 0; I < 6; ++I) Items[I] = static_cast<long>(Pairs[I]);
  XChangeProperty(Peer, W, A("PV_PAIRS"), A("ATOM_PAIR"), 32, PropModeReplace, reinterpret_cast<unsigned char*>(Items), 6);
  XConvertSelection(Peer, A("CLIPBOARD"), A("MULTIPLE"), A("PV_PAIRS"), W, CurrentTime);
  XEvent Reply;
  ASSERT_TRUE(AwaitPeer(W, SelectionNotify, Reply)) << "no answer to MULTIPLE";
  ASSERT_EQ(Reply.xselection.property, A("PV_PAIRS"));
  EXPECT_EQ(Property(W, A("PV_ONE")), Gif);
  EXPECT_EQ(Property(W, A("PV_TWO")), Png);

  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  // Property() returns nothing for 32-bit items, so the list is read directly. Checking for 6
  // items first keeps Back[5] inside the data.
  XGetWindowProperty(Peer, W, A("PV_PAIRS"), 0, 64, False, AnyPropertyType, &Type, &Format, &Count, &After, &Data);
  ASSERT_EQ(Count, 6u);
  const long* Back = reinterpret_cast<const long*>(Data);
  EXPECT_EQ(static_cast<Atom>(Back[1]), A("PV_ONE"));
  EXPECT_EQ(static_cast<Atom>(Back[3]), A("PV_TWO"));
  EXPECT_EQ(static_cast<Atom>(Back[5]), static_cast<Atom>(None)) << "a target we do not hold must come back as None";
  XFree(Data);
}

TEST_F(TX11SelectionProtocolTest, AClipboardManagerIsAskedToTakeOverAndDoes) {
  const ::Window Manager = PeerWindow();
  XSetSelectionOwner(Peer, A("CLIPBOARD_MANAGER"), Manager, CurrentTime);
  // The server must know the manager before our side looks for one; requests on two connections
  // have no order of their own, so XSync settles it.
  XSync(Peer, False);
  Put({{RegisterClipboardFormatName("image/gif"), Gif}});
  // True cannot mean that the manager is done: its part is played below, on this same thread.
  ASSERT_TRUE(OfferClipboardToManager());

  // The manager hears the request, fetches what we hold, takes the clipboard and answers.
  XEvent Request;
  ASSERT_TRUE(AwaitPeer(Manager, SelectionRequest, Request)) << "the manager was not asked";
  EXPECT_EQ(Request.xselectionrequest.selection, A("CLIPBOARD_MANAGER"));
  EXPECT_EQ(Request.xselectionrequest.target, A("SAVE_TARGETS"));
  // Fetched while we still own CLIPBOARD. After the XSetSelectionOwner below, the same request
  // would go to the manager's own window.
  XConvertSelection(Peer, A("CLIPBOARD"), A("image/gif"), A("PV_SAVED"), Manager, CurrentTime);
  XEvent Fetched;
  ASSERT_TRUE(AwaitPeer(Manager, SelectionNotify, Fetched));
  EXPECT_EQ(Property(Manager, A("PV_SAVED")), Gif);
  XSetSelectionOwner(Peer, A("CLIPBOARD"), Manager, CurrentTime);
  // The answer repeats the requestor, property and time of the request, by which a requestor
  // matches a SelectionNotify to what it asked.
  XEvent Done{};
  Done.xselection.type = SelectionNotify;
  Done.xselection.requestor = Request.xselectionrequest.requestor;
  Done.xselection.selection = A("CLIPBOARD_MANAGER");
  Done.xselection.target = A("SAVE_TARGETS");
  Done.xselection.property = Request.xselectionrequest.property;
  Done.xselection.time = Request.xselectionrequest.time;
  XSendEvent(Peer, Request.xselectionrequest.requestor, False, NoEventMask, &Done);
  XSync(Peer, False);

  const uint64_t Deadline = NowMs() + 5000;
  // Losing the selection reaches us as an event, so the driver has to be served until it notices.
  while (!CurrentWindowSystemDriver().ClipboardLost() && NowMs() < Deadline)
    CurrentWindowSystemDriver().WaitForEvents(5);
  EXPECT_TRUE(CurrentWindowSystemDriver().ClipboardLost()) << "we still hold the clipboard the manager took";
}

TEST_F(TX11SelectionProtocolTest, WithoutAManagerNothingIsOffered) {
  Put({{RegisterClipboardFormatName("image/gif"), Gif}});
  EXPECT_FALSE(OfferClipboardToManager());
}

// The other program runs on a thread with a connection of its own: it owns
// the clipboard, announces 10 MB in pieces, sends one and ends.
TEST_F(TX11SelectionProtocolTest, AnOwnerThatDiesHalfWayIsReportedAsSuch) {
  std::atomic<bool> Owning{false};
  const std::string Name = Server->DisplayName();
  std::thread Owner([&] {
    Display* Dpy = XOpenDisplay(Name.c_str());
    if (Dpy == nullptr) return;
    const ::Window W = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(Dpy, XInternAtom(Dpy, "CLIPBOARD", False), W, CurrentTime);
    XSync(Dpy, False);
    // Set after XSync, so the test does not ask before the server has recorded the owner.
    Owning = true;
    XEvent Event{};
    // Polls up to 1000 times, 5 ms apart, instead of blocking in XNextEvent, so the thread reaches
    // its end and can be joined.
    for (int Waited = 0; Waited < 5000; Waited += 5) {
      if (XCheckTypedWindowEvent(Dpy, W, SelectionRequest, &Event)) break;
      usleep(5000);
    }
    const XSelectionRequestEvent Request = Event.xselectionrequest;
    if (Request.target == XInternAtom(Dpy, "TARGETS", False)) {
      long Targets[] = {static_cast<long>(XInternAtom(Dpy, "image/gif", False))};
      XChangeProperty(Dpy, Request.requestor, Request.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(Targets), 1);
    } else {
      // Selected before the announcement is written: the requestor deletes the property to ask for
      // the first piece, and that PropertyNotify would be lost if nobody listened yet.
      XSelectInput(Dpy, Request.requestor, PropertyChangeMask);
      long Size = 10 << 20;
      XChangeProperty(Dpy, Request.requestor, Request.property, XInternAtom(Dpy, "INCR", False), 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&Size), 1);
    }
    XEvent Reply{};
    Reply.xselection.type = SelectionNotify;
    Reply.xselection.requestor = Request.requestor;
    Reply.xselection.selection = Request.selection;
    Reply.xselection.target = Request.target;
    Reply.xselection.property = Request.property;
    Reply.xselection.time = Request.time;
    XSendEvent(Dpy, Request.requestor, False, NoEventMask, &Reply);
    XSync(Dpy, False);
    // One piece once the requestor has taken the announcement, then the end.
    for (int Waited = 0; Waited < 5000; Waited += 5) {
      // The owner's own writes also raise PropertyNotify, with state PropertyNewValue; these are
      // taken off the queue and passed over until a deletion comes.
      if (XCheckTypedWindowEvent(Dpy, Request.requestor, PropertyNotify, &Event) &&
          Event.xproperty.state == PropertyDelete) {
        // This is 65,536 of the announced 10,485,760 bytes. An incremental transfer ends with an
        // empty piece, and none is sent.
        std::vector<unsigned char> Piece(1 << 16, 'x');
        XChangeProperty(Dpy, Request.requestor, Request.property, XInternAtom(Dpy, "image/gif", False), 8,
                        PropModeReplace, Piece.data(), static_cast<int>(Piece.size()));
        XSync(Dpy, False);
        break;
      }
      usleep(5000);
    }
    // Closing the connection destroys the owner's window, the sign that no more pieces will come.
    XCloseDisplay(Dpy);
  });
  while (!Owning) usleep(1000);
  const std::optional<TBytes> Data = GetClipboardData(RegisterClipboardFormatName("image/gif"));
  Owner.join();
  // The piece that did arrive must not be handed out as if it were the whole picture.
  EXPECT_EQ(Data, std::nullopt);
  EXPECT_EQ(ClipboardFailure(), "the program that held the clipboard went away in the middle of sending it");
}
