/*
 * Checks how an animator travels through the text form layout: read from hand-written text, saved
 * and read back into a second form, and bound to a handler by name. The helpers build the
 * hexadecimal picture data for the first case and pull the stored property names out of the saved
 * text for the second. Property order matters throughout, because a value is applied when it is
 * read and may depend on one that has not arrived yet.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "AnimatorFixture.h"
#include "platform/controls/FormLayout.h"

using namespace animtest;
using namespace support;

namespace {

// Two upper-case digits per byte, high half first: 0x1F becomes "1F".
std::string Hex(const std::vector<uint8_t>& Bytes) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Text;
  for (uint8_t B : Bytes) {
    Text += Digits[B >> 4];
    Text += Digits[B & 15];
  }
  return Text;
}

// The stored picture: the stream's length as 32 bits, little-endian, then the stream.
std::vector<uint8_t> SizePrefixed(const std::vector<uint8_t>& Gif) {
  std::vector<uint8_t> Data;
  const uint32_t Size = static_cast<uint32_t>(Gif.size());
  // Lowest byte first: a stream of 300 bytes (0x12C) gets the prefix 2C 01 00 00.
  for (int Shift = 0; Shift < 32; Shift += 8) Data.push_back(static_cast<uint8_t>(Size >> Shift));
  Data.insert(Data.end(), Gif.begin(), Gif.end());
  return Data;
}

// The property names stored for the object called Name, in their order.
std::vector<std::string> StoredNames(const std::string& Layout, const std::string& Name) {
  std::vector<std::string> Names;
  std::istringstream Lines(Layout);
  std::string Line;
  bool Inside = false;
  while (std::getline(Lines, Line)) {
    const size_t First = Line.find_first_not_of(' ');
    // A blank line has no first character; substr would throw on npos.
    if (First == std::string::npos) continue;
    const std::string Text = Line.substr(First);
    // The colon ends the name, so a search for "GifBox" does not stop at "GifBox2".
    if (Text.rfind("object " + Name + ":", 0) == 0) {
      Inside = true;
    } else if (Inside && (Text == "end" || Text.rfind("object ", 0) == 0)) {
      // The object's own properties end at its "end" or at its first child, whichever comes first,
      // so a child's names are not mixed in.
      break;
    } else if (Inside && Text.find(" = ") != std::string::npos) {
      // Lines without " = ", such as the continuation of a long value, add no name.
      Names.push_back(Text.substr(0, Text.find(" = ")));
    }
  }
  return Names;
}

class AnimatorLayout : public AnimatorTest {
 protected:
  void SetUp() override {
    AnimatorTest::SetUp();
    // The layouts name TGIFAnimator as text, so the class has to be registered before a test loads
    // one.
    RegisterGIFAnimatorClass();
  }
};

// As the program's forms store their animators: Animate before the picture,
// so the timer starts at its default second and takes the first frame's time
// when the data arrives; a stored FrameIndex meets an empty picture and is refused.
TEST_F(AnimatorLayout, ReadsAnAnimatorWithItsPicture) {
  const std::string Layout = "object Form1: TForm\n"
                             "  object GifBox: TGIFAnimator\n"
                             "    Left = 104\n    Top = 72\n    Width = 68\n    Height = 97\n"
                             "    Animate = True\n"
                             "    FrameIndex = 1\n"
                             "    Image.Data = {" + Hex(SizePrefixed(TimedGif({30, 10}, 10, 12))) + "}\n"
                             "    Loop = False\n"
                             "    Center = True\n"
                             "  end\n"
                             "end\n";
  LoadFormLayout(*Form, Layout);
  auto* Animator = dynamic_cast<TGIFAnimator*>(Form->FindComponent("GifBox"));
  ASSERT_NE(Animator, nullptr);
  EXPECT_EQ(Animator->Parent(), Form);
  EXPECT_EQ(Animator->Image()->Count(), 2);
  EXPECT_TRUE(Animator->Animate());
  EXPECT_EQ(Animator->FrameIndex(), 0);
  // The first frame's 30 hundredths of a second, in milliseconds; the second frame's 10 would give
  // 100.
  EXPECT_EQ(Animator->Timer()->Interval(), 300);
  EXPECT_EQ(Animator->Width(), 68);  // no AutoSize while the layout is read
  EXPECT_EQ(Animator->Height(), 97);
  EXPECT_FALSE(Animator->Loop());
  EXPECT_TRUE(Animator->Center());
}

TEST_F(AnimatorLayout, StoresItsPropertiesInTheirOrderAndReadsThemBack) {
  auto* Animator = MakeAnimator(TimedGif({10, 10, 10}, 6, 6));
  Animator->SetName("GifBox");
  Animator->SetAutoSize(false);
  Animator->SetBounds(3, 4, 50, 60);
  Animator->SetAnimate(true);
  Animator->SetCenter(true);
  // Valid here, as the picture has three frames. The clock is not advanced in this test, so no
  // tick moves the index before the layout is saved.
  Animator->SetFrameIndex(2);
  Animator->SetLoop(false);
  Animator->SetStretch(true);
  Animator->SetTransparent(false);
  Animator->SetAlign(alNone);
  Animator->SetEnabled(false);
  const std::string Layout = SaveFormLayout(*Form);
  // Align was set to alNone and is not among the stored names. FrameIndex comes before Image.Data,
  // which decides what the copy can restore.
  EXPECT_EQ(StoredNames(Layout, "GifBox"),
            (std::vector<std::string>{"Left", "Top", "Width", "Height", "Animate", "AutoSize", "Center", "FrameIndex",
                                      "Image.Data", "Loop", "Stretch", "Transparent", "Enabled"}));

  // A second form keeps the original in place for comparison and makes FindComponent return the
  // copy.
  TForm* Other = nullptr;
  Application->CreateForm(Other);
  LoadFormLayout(*Other, Layout);
  auto* Copy = dynamic_cast<TGIFAnimator*>(Other->FindComponent("GifBox"));
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(Copy->Image()->Count(), 3);
  EXPECT_EQ(Copy->BoundsRect(), Animator->BoundsRect());
  EXPECT_TRUE(Copy->Animate());
  EXPECT_FALSE(Copy->AutoSize());
  EXPECT_TRUE(Copy->Center());
  EXPECT_FALSE(Copy->Loop());
  EXPECT_TRUE(Copy->Stretch());
  EXPECT_FALSE(Copy->Transparent());
  EXPECT_FALSE(Copy->Enabled());
  EXPECT_EQ(Copy->FrameIndex(), 0);  // refused while the picture was still empty
}

TEST_F(AnimatorLayout, BindsItsEventsToTheFormsHandlers) {
  int Stops = 0;
  // Registered before loading, since the layout refers to the handler only by its name.
  Form->RegisterHandler("GifBoxStop", [&Stops](TObject*) { ++Stops; });
  LoadFormLayout(*Form, "object Form1: TForm\n"
                        "  object GifBox: TGIFAnimator\n"
                        "    Animate = True\n"
                        "    OnStop = GifBoxStop\n"
                        "  end\n"
                        "end\n");
  auto* Animator = dynamic_cast<TGIFAnimator*>(Form->FindComponent("GifBox"));
  ASSERT_NE(Animator, nullptr);
  // There is no picture, yet switching Animate off still fires OnStop. The count of exactly 1 also
  // shows that loading fired none.
  Animator->SetAnimate(false);
  EXPECT_EQ(Stops, 1);
}

}  // namespace
