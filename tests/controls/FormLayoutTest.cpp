/*
 * Loads layout text into a small component tree, writes trees back to text and checks the failures
 * of refused layouts, all without a window. TThing describes its properties once, and reading and
 * writing both go through that description; TBlob adds a binary part in its own way. TTestRoot
 * supplies the table in which event names are looked up, so handlers have to be registered before
 * a layout is loaded. TThing is registered by class name at program start, which lets the reader
 * create the children.
 */
#include <gtest/gtest.h>

#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"
#include "platform/controls/FormLayout.h"
#include "platform/controls/Published.h"

// Components that need no window: they show the reader and writer alone.
namespace {

// A persistent object with a binary "Data" property, as a picture has.
class TBlob : public TPersistent {
 public:
  std::string ClassName() const override { return "TBlob"; }
  void DefineProperties(TFiler& Filer) override {
    // The last argument tells whether there is anything to write, and is false for an empty blob.
    Filer.DefineBinaryProperty(
        "Data",
        [this](TStream& S) {
          // The buffer gets the stream's full size first, because the read goes straight into it.
          // The text {0102030405} makes it five bytes long, holding 1 to 5.
          Bytes.resize(static_cast<size_t>(S.Size()));
          S.ReadBuffer(Bytes.data(), S.Size());
          // A first byte of EE plays a picture that refuses its own data, so the error arises in
          // the middle of reading a component. The empty check has to come first, as index 0 does
          // not exist for an empty stream.
          if (!Bytes.empty() && Bytes[0] == 0xEE) throw EInvalidGraphic("Bitmap image is not valid");
        },
        [this](TStream& S) { S.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size())); },
        !Bytes.empty());
  }
  std::vector<uint8_t> Bytes;
};

class TThing : public TComponent, public TPublished {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TThing"; }
  // The defaults passed for Left, Color, Kind, Style and Visible equal the initial values of the
  // fields below, and the two must change together. A value equal to its default is left out of
  // the written text, so a fresh object must already hold it.
  void DescribeProperties(TPropertyList& L) override {
    // The cast to int loses nothing because the value is bounded: 40000 is above 32767 and is
    // refused, as one of the fault cases checks.
    L.AddInteger("Left", [this] { return Left; }, [this](int64_t v) { Left = static_cast<int>(v); }, 0,
                 -32768, 32767);
    L.AddString("Caption", [this] { return Caption; }, [this](const std::string& v) { Caption = v; });
    L.AddColor("Color", [this] { return Color; }, [this](int32_t v) { Color = v; }, -16);
    L.AddEnum("Kind", {{"tkRound", 0}, {"tkSquare", 1}}, [this] { return Kind; },
              [this](int v) { Kind = v; }, 0);
    // The numbers are bit positions, not masks: fsBold at 0 and fsItalic at 1 together give 1 + 2
    // = 3 in Style.
    L.AddSet("Style", {{"fsBold", 0}, {"fsItalic", 1}}, [this] { return Style; },
             [this](unsigned v) { Style = v; }, 0);
    L.AddStrings("Lines", [this] { return Lines; }, [this](const std::vector<std::string>& v) { Lines = v; });
    L.AddBoolean("Visible", [this] { return Visible; }, [this](bool v) { Visible = v; }, true);
    L.AddEvent("OnClick", [this](const TNotifyEvent& e) { OnClick = e; });
    // Hands out the address of the member, so the blob is filled in place and stays part of this
    // object. Its "Data" appears in the text as Image.Data.
    L.AddObject("Image", [this] { return &Image; });
  }
  std::vector<TComponent*> LayoutChildren(TComponent& Root) override {
    std::vector<TComponent*> result;
    // Nesting and ownership are separate: B lies inside A but is owned by the root. A child with
    // another owner is left out of the result.
    for (TComponent* c : Children)
      if (c->Owner() == &Root) result.push_back(c);
    return result;
  }
  // Records the nesting only; who owns the child was settled by the Owner given to its
  // constructor.
  void InsertLayoutChild(TComponent& Child) override { Children.push_back(&Child); }
  void Loaded() override {
    TComponent::Loaded();
    WasLoaded = true;
  }

  int Left = 0;
  std::string Caption;
  int32_t Color = -16;
  int Kind = 0;
  unsigned Style = 0;
  std::vector<std::string> Lines;
  bool Visible = true;
  TNotifyEvent OnClick;
  TBlob Image;
  std::vector<TComponent*> Children;
  bool WasLoaded = false;
};

class TTestRoot : public TThing {
 public:
  using TThing::TThing;
  std::string ClassName() const override { return "TTestRoot"; }
  TEventHandlers* EventHandlers() override { return &Handlers; }
  TEventHandlers Handlers;
};

// The variable exists so that its initialiser runs the registration before the tests. TTestRoot
// needs no entry, since the tests construct the root themselves, and TGadget has none, which a
// fault case relies on.
const bool Registered = [] {
  RegisterComponentClass("TThing", [](TComponent* Owner) { return new TThing(Owner); });
  return true;
}();

// Kind, Visible and the other values given to A differ from the defaults, so a setter that was not
// called shows up in the checks.
const char* const SampleLayout =
    "object Root: TTestRoot\n"
    "  Caption = 'Root'#13#10'two lines'\n"
    "  OnClick = RootClick\n"
    "  object A: TThing\n"
    "    Left = -5\n"
    "    Color = clSilver\n"
    "    Kind = tkSquare\n"
    "    Style = [fsBold, fsItalic]\n"
    "    Lines = (\n"
    "      'one'\n"
    "      'two')\n"
    "    Visible = False\n"
    "    OnClick = AClick\n"
    "    Image.Data = {\n"
    "      0102030405}\n"
    "    object B: TThing\n"
    "      Color = 12345\n"
    "    end\n"
    "  end\n"
    "end\n";

struct LayoutFixture : ::testing::Test {
  // Each handler adds its name to Clicks, which shows both which one ran and in what order. The
  // handlers hold this fixture, so a copied table still reports here.
  LayoutFixture() : Root(nullptr) {
    (void)Registered;
    Root.Handlers.Register("RootClick", [this](TObject*) { Clicks.push_back("RootClick"); });
    Root.Handlers.Register("AClick", [this](TObject*) { Clicks.push_back("AClick"); });
  }
  // The root owns nested components too, so B is found as well as A. The result is dereferenced
  // directly: the name must belong to a TThing that exists.
  TThing& Child(const char* Name) { return *dynamic_cast<TThing*>(Root.FindComponent(Name)); }
  TTestRoot Root;
  std::vector<std::string> Clicks;
};

TEST_F(LayoutFixture, ReaderSetsPropertiesCreatesChildrenAndBindsHandlers) {
  LoadFormLayout(Root, SampleLayout);
  EXPECT_EQ(Root.Name(), "Root");
  EXPECT_EQ(Root.Caption, "Root\r\ntwo lines");
  // Two, although only A is nested directly in the root: B counts because the root owns it.
  ASSERT_EQ(Root.ComponentCount(), 2);
  TThing& a = Child("A");
  EXPECT_EQ(a.Left, -5);
  EXPECT_EQ(a.Color, 0xC0C0C0);
  EXPECT_EQ(a.Kind, 1);
  EXPECT_EQ(a.Style, 3u);
  EXPECT_EQ(a.Lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(a.Visible);
  EXPECT_EQ(a.Image.Bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  // B is owned by the root but nested in A
  ASSERT_EQ(a.Children.size(), 1u);
  EXPECT_EQ(a.Children[0], Root.FindComponent("B"));
  EXPECT_EQ(Child("B").Color, 12345);
  Root.OnClick(&Root);
  a.OnClick(&a);
  EXPECT_EQ(Clicks, (std::vector<std::string>{"RootClick", "AClick"}));
  EXPECT_TRUE(Root.WasLoaded && a.WasLoaded && Child("B").WasLoaded);
  EXPECT_EQ(a.ComponentState() & csLoading, 0u);
}

TEST_F(LayoutFixture, ReadWriteReadGivesTheSameForm) {
  LoadFormLayout(Root, SampleLayout);
  const std::string written = SaveFormLayout(Root);
  TTestRoot second(nullptr);
  // The table has to be filled before loading, or RootClick would be refused as the handler
  // Missing is in the fault cases.
  second.Handlers = Root.Handlers;
  LoadFormLayout(second, written);
  // Equal texts alone would not reveal a value lost in the first writing, so the values are
  // checked one by one afterwards.
  EXPECT_EQ(SaveFormLayout(second), written);
  TThing& a = *dynamic_cast<TThing*>(second.FindComponent("A"));
  EXPECT_EQ(a.Left, -5);
  EXPECT_EQ(a.Color, 0xC0C0C0);
  EXPECT_EQ(a.Lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(a.Image.Bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(second.Caption, "Root\r\ntwo lines");
  // defaults are not written
  EXPECT_EQ(written.find("Kind = tkRound"), std::string::npos);
  EXPECT_NE(written.find("OnClick = AClick"), std::string::npos);
}

struct TFaultCase {
  const char* Body;     // put inside "object Root: TTestRoot ... end"
  const char* Message;  // the failure's text
};

// Faults in a property carry the component's name and the property's full name. The last two cases
// fail on the object itself, so their messages have no such prefix.
TEST_F(LayoutFixture, FaultsNameTheComponentAndProperty) {
  const TFaultCase cases[] = {
      {"  Nope = 1\n", "Error reading Root.Nope: Property Nope does not exist"},
      {"  object A: TThing\n    Left = 40000\n  end\n", "Error reading A.Left: Invalid property value"},
      {"  object A: TThing\n    Left = 'x'\n  end\n", "Error reading A.Left: Invalid property value"},
      {"  object A: TThing\n    Kind = tkOval\n  end\n", "Error reading A.Kind: Invalid property value"},
      {"  object A: TThing\n    Style = [fsUnder]\n  end\n", "Error reading A.Style: Invalid property value"},
      {"  object A: TThing\n    Color = clPlaid\n  end\n", "Error reading A.Color: Invalid property value"},
      {"  object A: TThing\n    OnClick = Missing\n  end\n",
       "Error reading A.OnClick: Event handler Missing not found"},
      {"  object A: TThing\n    Frame.Data = {00}\n  end\n",
       "Error reading A.Frame.Data: Property Frame.Data does not exist"},
      {"  object A: TGadget\n  end\n", "Class TGadget not found"},
      {"  object A: TThing\n  end\n  object A: TThing\n  end\n", "A component named A already exists"},
  };
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(c.Body);
    // A new root for each case keeps an A left from one case from clashing with the A of the next.
    TTestRoot root(nullptr);
    root.Handlers = Root.Handlers;
    try {
      LoadFormLayout(root, std::string("object Root: TTestRoot\n") + c.Body + "end\n");
      // Reached only if loading succeeds. The failure is recorded without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << "no failure";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // A failed load must also take the root out of its loading state.
    EXPECT_EQ(root.ComponentState() & csLoading, 0u);
  }
}

TEST_F(LayoutFixture, ChildThatFailsWhileBeingReadIsDestroyed) {
  // A's picture data is refused by the picture itself; A goes, Keep stays.
  EXPECT_THROW(LoadFormLayout(Root,
                              "object Root: TTestRoot\n"
                              "  object Keep: TThing\n  end\n"
                              "  object A: TThing\n    Image.Data = {EE}\n  end\n"
                              "end\n"),
               EInvalidGraphic);
  EXPECT_EQ(Root.FindComponent("A"), nullptr);
  ASSERT_NE(Root.FindComponent("Keep"), nullptr);
  // Keep was complete before A failed, so it alone is still owned by the root.
  EXPECT_EQ(Root.ComponentCount(), 1);
  EXPECT_EQ(Root.FindComponent("Keep")->ComponentState() & csLoading, 0u);
}

}  // namespace
