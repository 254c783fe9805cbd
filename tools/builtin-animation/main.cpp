// Draws the built-in animation and writes it as a GIF file, then embeds it
// into the forms' stored layouts as their animator's "Image.Data".
//
//   make-builtin-animation OUT.gif LAYOUTS.cpp NAME=FILE.layout [NAME=FILE.layout ...]
//
// LAYOUTS.cpp defines `const std::string& NAMELayout()` for each layout, the
// text with every "@BuiltinAnimation@" replaced by the picture's binary value.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "gif/GIFImg.h"
#include "platform/classes/Bitmap.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"
#include "tools/builtin-animation/BuiltinArtwork.h"

namespace {

const std::string Placeholder = "@BuiltinAnimation@";
constexpr uint16_t FrameDisplayMs = 100;

void PutWord(std::vector<uint8_t>& Out, uint16_t V) {
  Out.push_back(static_cast<uint8_t>(V));
  Out.push_back(static_cast<uint8_t>(V >> 8));
}

void PutDWord(std::vector<uint8_t>& Out, uint32_t V) {
  for (int i = 0; i < 4; ++i) Out.push_back(static_cast<uint8_t>(V >> (8 * i)));
}

// An 8-bit DIB file image of frame K with the artwork's palette (unused
// entries black), rows bottom-up as DIBs keep them.
std::vector<uint8_t> FrameAsDIB(int K) {
  constexpr int Colors = 256;
  const int rowBytes = (builtin::Width + 3) / 4 * 4;
  const uint32_t pixelOffset = 14 + 40 + 4 * Colors;
  const uint32_t imageSize = static_cast<uint32_t>(rowBytes * builtin::Height);
  std::vector<uint8_t> dib;
  dib.push_back('B');
  dib.push_back('M');
  PutDWord(dib, pixelOffset + imageSize);
  PutDWord(dib, 0);
  PutDWord(dib, pixelOffset);
  PutDWord(dib, 40);
  PutDWord(dib, builtin::Width);
  PutDWord(dib, builtin::Height);
  PutWord(dib, 1);
  PutWord(dib, 8);
  PutDWord(dib, 0);
  PutDWord(dib, imageSize);
  for (int i = 0; i < 4; ++i) PutDWord(dib, 0);
  for (int i = 0; i < Colors; ++i) {
    const builtin::Rgb c = i < static_cast<int>(builtin::Palette().size()) ? builtin::Palette()[i] : builtin::Rgb{0, 0, 0};
    dib.insert(dib.end(), {c.Blue, c.Green, c.Red, 0});
  }
  const std::vector<uint8_t> pixels = builtin::DrawFrame(K);
  for (int y = builtin::Height - 1; y >= 0; --y) {
    dib.insert(dib.end(), pixels.begin() + y * builtin::Width, pixels.begin() + (y + 1) * builtin::Width);
    dib.insert(dib.end(), static_cast<size_t>(rowBytes - builtin::Width), 0);
  }
  return dib;
}

void BuildAnimation(TGIFImage& Image) {
  const builtin::Rgb key = builtin::Palette()[builtin::TransparentIndex];
  for (int k = 0; k < builtin::FrameCount; ++k) {
    const std::vector<uint8_t> bytes = FrameAsDIB(k);
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    Image.AddFrame(&bitmap);
    TGIFFrame* frame = Image.Frames(k);
    frame->TransparentColor = ItemToColor({key.Red, key.Green, key.Blue});
    frame->DisposalMethod = dmRestoreBackground;
    frame->AnimateInterval = FrameDisplayMs;
  }
}

std::string ReadText(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw Exception("cannot read " + FileName);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The layout text of a binary value: hex digits in braces, 32 bytes a line,
// indented like the property that holds it.
std::string BinaryValue(const std::vector<uint8_t>& Bytes, const std::string& Indent) {
  static const char* const Hex = "0123456789ABCDEF";
  std::string out = "{";
  for (size_t i = 0; i < Bytes.size(); ++i) {
    if (i % 32 == 0) out += "\n" + Indent + "  ";
    out += Hex[Bytes[i] >> 4];
    out += Hex[Bytes[i] & 15];
  }
  return out + "}";
}

std::string EmbedAnimation(std::string Layout, const std::vector<uint8_t>& Data) {
  for (size_t at = Layout.find(Placeholder); at != std::string::npos; at = Layout.find(Placeholder, at)) {
    const size_t lineStart = Layout.rfind('\n', at) + 1;
    const size_t indentEnd = Layout.find_first_not_of(' ', lineStart);
    const std::string value = BinaryValue(Data, Layout.substr(lineStart, indentEnd - lineStart));
    Layout.replace(at, Placeholder.size(), value);
    at += value.size();
  }
  return Layout;
}

// A C++ raw string cannot hold its own delimiter; layouts never contain it.
std::string CppFunction(const std::string& Name, const std::string& Text) {
  if (Text.find(")layout\"") != std::string::npos) throw Exception("layout " + Name + " holds the raw-string delimiter");
  return "const std::string& " + Name + "Layout() {\n  static const std::string Text = R\"layout(" + Text +
         ")layout\";\n  return Text;\n}\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: make-builtin-animation OUT.gif LAYOUTS.cpp NAME=FILE.layout...\n";
    return 2;
  }
  try {
    RegisterGIFImageUnit();
    TGIFImage image;
    BuildAnimation(image);
    image.SaveToFile(argv[1]);
    TMemoryStream data;
    image.WriteData(data);

    std::string source = "// Made by make-builtin-animation from resources/*.layout; do not edit.\n"
                         "#include \"shell/FormLayouts.h\"\n\n";
    for (int i = 3; i < argc; ++i) {
      const std::string argument = argv[i];
      const size_t equals = argument.find('=');
      if (equals == std::string::npos) throw Exception("expected NAME=FILE, got " + argument);
      source += CppFunction(argument.substr(0, equals), EmbedAnimation(ReadText(argument.substr(equals + 1)), data.Bytes()));
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << source;
    if (!out.flush()) throw Exception(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "make-builtin-animation: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
