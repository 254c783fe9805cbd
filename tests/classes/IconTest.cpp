// Icons read from .ico files and drawn through their masks.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "platform/classes/Bitmap.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Icon.h"

using namespace graphicstest;

namespace {

// One 2x2 image, 4 bits, whose AND mask makes the top-right pixel transparent.
const std::vector<uint8_t> TinyIcon = {
    0, 0,                   // reserved
    1, 0,                   // type: icon
    1, 0,                   // one image
    2, 2, 16, 0,            // directory: width 2, height 2, 16 colours, reserved
    1, 0, 4, 0,             // planes, bits per pixel
    120, 0, 0, 0,           // bytes of the image: 40 + 64 + 8 + 8
    22, 0, 0, 0,            // offset of the image
    40, 0, 0, 0,            // BITMAPINFOHEADER
    2, 0, 0, 0,             // width
    4, 0, 0, 0,             // height: colour rows and mask rows together
    1, 0, 4, 0,             // planes, bits per pixel
    0, 0, 0, 0,             // BI_RGB
    0, 0, 0, 0,             // image size
    0, 0, 0, 0, 0, 0, 0, 0, // resolution
    0, 0, 0, 0,             // colours used: all 16
    0, 0, 0, 0,             // important
    // colour table: 0 black, 1 red, 2 lime, 3 blue, the rest black
    0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x33, 0, 0, 0,          // colour, bottom row: blue blue
    0x12, 0, 0, 0,          // colour, top row: red lime (lime lies under the mask)
    0b00000000, 0, 0, 0,    // mask, bottom row: both opaque
    0b01000000, 0, 0, 0,    // mask, top row: right pixel transparent
};

void Fill(TBitmap& Bitmap, int W, int H, TColor Color) {
  Bitmap.SetSize(W, H);
  Bitmap.Canvas().Brush().SetColor(Color);
  Bitmap.Canvas().FillRect(Rect(0, 0, W, H));
}

// An exception from LoadFromStream passes through to the caller, which the test of damaged files
// relies on.
void LoadIconBytes(TIcon& Icon, const std::vector<uint8_t>& Bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  stream.SetPosition(0);
  Icon.LoadFromStream(stream);
}

TEST(IconTest, AndMaskLeavesTheCanvasShowing) {
  TIcon icon;
  LoadIconBytes(icon, TinyIcon);
  EXPECT_EQ(icon.Width(), 2);
  EXPECT_EQ(icon.Height(), 2);
  TBitmap canvas;
  // One column wider than the icon, so that column 2 shows whether drawing spills over.
  Fill(canvas, 3, 2, clYellow);
  canvas.Canvas().Draw(0, 0, &icon);
  EXPECT_EQ(PixelAt(canvas.Canvas(), 0, 0), clRed);
  // The colour data holds lime here, so yellow proves that the mask bit decided and not the colour
  // index.
  EXPECT_EQ(PixelAt(canvas.Canvas(), 1, 0), clYellow) << "under the mask";
  EXPECT_EQ(PixelAt(canvas.Canvas(), 0, 1), clBlue);
  EXPECT_EQ(PixelAt(canvas.Canvas(), 1, 1), clBlue);
  EXPECT_EQ(PixelAt(canvas.Canvas(), 2, 0), clYellow) << "outside the icon";
}

TEST(IconTest, StretchDrawScalesTheMaskWithThePicture) {
  TIcon icon;
  LoadIconBytes(icon, TinyIcon);
  TBitmap canvas;
  Fill(canvas, 4, 4, clYellow);
  canvas.Canvas().StretchDraw(Rect(0, 0, 4, 4), &icon);
  // Indexed as [y][x]. Each icon pixel becomes a 2x2 block, so the masked pixel (1, 0) leaves x 2
  // to 3, y 0 to 1 yellow.
  const TColor expected[4][4] = {{clRed, clRed, clYellow, clYellow},
                                 {clRed, clRed, clYellow, clYellow},
                                 {clBlue, clBlue, clBlue, clBlue},
                                 {clBlue, clBlue, clBlue, clBlue}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(canvas.Canvas(), x, y), expected[y][x]) << x << "," << y;
}

TEST(IconTest, PeerIconWithAlphaDrawsItsOpaquePartOnly) {
  TScratchDir dir;
  const std::string file = dir.Path("red.ico");
  // The rectangle includes both corners, so columns and rows 8 to 23 are opaque red and the rest
  // is transparent. The checks below sit on both sides of that edge: 7 against 8, and 23 against
  // 24.
  Convert("-size 32x32 xc:none -fill red -draw 'rectangle 8,8 23,23' '" + file + "'");
  TIcon icon;
  icon.LoadFromFile(file);
  ASSERT_EQ(icon.Width(), 32);
  TBitmap canvas;
  Fill(canvas, 32, 32, clBlue);
  canvas.Canvas().Draw(0, 0, &icon);
  EXPECT_EQ(PixelAt(canvas.Canvas(), 0, 0), clBlue);
  EXPECT_EQ(PixelAt(canvas.Canvas(), 7, 8), clBlue);
  EXPECT_EQ(PixelAt(canvas.Canvas(), 8, 8), clRed);
  EXPECT_EQ(PixelAt(canvas.Canvas(), 23, 23), clRed);
  EXPECT_EQ(PixelAt(canvas.Canvas(), 24, 23), clBlue);
}

TEST(IconTest, ThirtyTwoSquareIsChosenAmongSeveralSizes) {
  TScratchDir dir;
  const std::string file = dir.Path("multi.ico");
  // The 256 image is stored as PNG, which we pass over.
  Convert("-size 64x64 xc:none -fill lime -draw 'rectangle 16,16 47,47' -define icon:auto-resize=16,48,256,32 '" +
          file + "'");
  TIcon icon;
  icon.LoadFromFile(file);
  // 32 is neither the smallest nor the largest size and is named last, so simply taking an extreme
  // size would not pass.
  EXPECT_EQ(icon.Width(), 32);
  EXPECT_EQ(icon.Height(), 32);
}

TEST(IconTest, PeerTwoColourIconKeepsItsColours) {
  TScratchDir dir;
  const std::string file = dir.Path("two.ico");
  Convert("-size 16x16 xc:white -fill blue -draw 'rectangle 4,4 11,11' -type palette -colors 2 '" + file + "'");
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  // The image starts at 22, after the 6-byte file header and one 16-byte directory entry. The bit
  // count lies 14 bytes into its BITMAPINFOHEADER, after three 4-byte fields and the 2-byte
  // planes. Without this check the test could pass on an image of another depth and say nothing
  // about 1-bit icons.
  ASSERT_EQ(Le16(bytes, 22 + 14), 1) << "the peer wrote a 1-bit image";
  TIcon icon;
  icon.LoadFromFile(file);
  TBitmap canvas;
  // Red is neither of the icon's colours, so a pixel that was not drawn cannot pass for a drawn
  // one.
  Fill(canvas, 16, 16, clRed);
  canvas.Canvas().Draw(0, 0, &icon);
  EXPECT_EQ(PixelAt(canvas.Canvas(), 0, 0), clWhite);
  EXPECT_EQ(PixelAt(canvas.Canvas(), 5, 5), clBlue);
}

TEST(IconTest, SizeCannotBeSet) {
  TIcon icon;
  LoadIconBytes(icon, TinyIcon);
  EXPECT_THROW(icon.SetWidth(4), EInvalidGraphicOperation);
  // The height is 2 already, so even setting the present value has to raise.
  EXPECT_THROW(icon.SetHeight(2), EInvalidGraphicOperation);
  EXPECT_EQ(icon.Width(), 2);
}

TEST(IconTest, SavingWritesTheFileAsRead) {
  TIcon icon;
  LoadIconBytes(icon, TinyIcon);
  TMemoryStream saved;
  icon.SaveToStream(saved);
  // The whole file is compared, so header fields, the unused colour entries and the padding of the
  // rows have to survive as well.
  EXPECT_EQ(saved.Bytes(), TinyIcon);
  TIcon copy;
  copy.Assign(&icon);
  TMemoryStream copied;
  copy.SaveToStream(copied);
  EXPECT_EQ(copied.Bytes(), TinyIcon);
  // Assign gives the copy an image handle of its own, although both icons save the same bytes.
  EXPECT_NE(copy.ImageHandle(), icon.ImageHandle());
}

TEST(IconTest, DamagedFilesAreRefusedAndLeaveTheIconAsItWas) {
  std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged;
  // The complete file has 6 + 16 + 40 + 64 + 8 + 8 = 142 bytes, so this adds the prefixes of 0 to
  // 141 bytes. The full length is left out because it is valid.
  for (size_t length = 0; length < TinyIcon.size(); ++length)
    damaged.emplace_back("prefix", std::vector<uint8_t>(TinyIcon.begin(), TinyIcon.begin() + static_cast<ptrdiff_t>(length)));
  // Changes one byte in a copy, so each case below has a single defect and the shared TinyIcon
  // stays intact.
  auto patched = [](size_t At, uint8_t Value) {
    std::vector<uint8_t> file = TinyIcon;
    file[At] = Value;
    return file;
  };
  damaged.emplace_back("reserved", patched(0, 1));
  damaged.emplace_back("type 3", patched(2, 3));
  damaged.emplace_back("no images", patched(4, 0));
  // Byte 19 is the second byte of the image offset: 22 + 0x7F * 256 = 32534, far beyond the 142
  // bytes.
  damaged.emplace_back("offset past the end", patched(19, 0x7F));
  damaged.emplace_back("bits 2", patched(22 + 14, 2));
  // Offset 16 in the BITMAPINFOHEADER is the compression field, where 2 stands for BI_RLE4.
  damaged.emplace_back("RLE", patched(22 + 16, 2));
  for (const auto& [name, bytes] : damaged) {
    TIcon icon;
    // A good icon is loaded first, so the width checked at the end shows that the refused load did
    // not replace or empty it.
    LoadIconBytes(icon, TinyIcon);
    try {
      LoadIconBytes(icon, bytes);
      // Records a failure without leaving the loop, so the remaining cases still run. An exception
      // of another type is not caught here and fails the test.
      ADD_FAILURE() << name << " of " << bytes.size() << " bytes was accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Icon image is not valid");
    }
    EXPECT_EQ(icon.Width(), 2) << name;
  }
}

}  // namespace
