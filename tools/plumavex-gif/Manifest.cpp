/*
 * Turns an animation's properties into JSON text and back, leaving the pixels to the frame files
 * it names. Writing and reading use the same keys, so a key renamed on one side must be renamed on
 * the other. An absent loop count or transparent index is written as null, and reading treats null
 * and a missing key alike. Comments change encoding on the way out and are changed back on the way
 * in.
 */
#include "tools/plumavex-gif/Manifest.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "tools/plumavex-gif/Command.h"

namespace {

using TJson = nlohmann::ordered_json;

// Comments are Latin-1 bytes in the file and UTF-8 in JSON.
TJson Lines(const std::vector<std::string>& Strings) {
  TJson List = TJson::array();
  for (const std::string& Line : Strings) List.push_back(Latin1ToUtf8(Line));
  return List;
}

// Reverses Latin1ToUtf8, where a character takes at most two bytes. A lead byte gives its low five
// bits and the next byte its low six: C3 A9 becomes (3 << 6) | 0x29 = E9. ASCII bytes, and a last
// byte with nothing after it, are copied as they are.
std::string Utf8ToLatin1(const std::string& Text) {
  std::string Bytes;
  for (size_t K = 0; K < Text.size(); ++K) {
    const unsigned char C = static_cast<unsigned char>(Text[K]);
    if (C < 0x80 || K + 1 == Text.size()) {
      Bytes += static_cast<char>(C);
    } else {
      Bytes += static_cast<char>(((C & 0x1F) << 6) | (static_cast<unsigned char>(Text[K + 1]) & 0x3F));
      ++K;
    }
  }
  return Bytes;
}

// Serves both the manifest itself and a single frame entry; without a "Comment" key the result is
// empty.
std::vector<std::string> LinesOf(const TJson& Entry) {
  std::vector<std::string> Strings;
  if (Entry.contains("Comment"))
    for (const TJson& Line : Entry.at("Comment")) Strings.push_back(Utf8ToLatin1(Line.get<std::string>()));
  return Strings;
}

}  // namespace

std::string ManifestText(const TAnimation& Animation, const std::vector<std::string>& Files) {
  TJson Manifest;
  Manifest["Width"] = Animation.Width;
  Manifest["Height"] = Animation.Height;
  Manifest["Loop"] = Animation.Loop ? TJson(*Animation.Loop) : TJson(nullptr);
  Manifest["Comment"] = Lines(Animation.Comment);
  Manifest["Frames"] = TJson::array();
  for (size_t K = 0; K < Animation.Frames.size(); ++K) {
    const TAnimFrame& Frame = Animation.Frames[K];
    TJson Entry;
    // Files is indexed by frame number, so it must hold at least as many names as there are
    // frames.
    Entry["File"] = Files[K];
    Entry["Left"] = Frame.Left;
    Entry["Top"] = Frame.Top;
    Entry["Delay"] = Frame.Delay;
    Entry["Disposal"] = Frame.Disposal;
    Entry["TransparentIndex"] = Frame.Transparent >= 0 ? TJson(Frame.Transparent) : TJson(nullptr);
    Entry["Interlaced"] = Frame.Interlaced;
    Entry["Comment"] = Lines(Frame.Comment);
    Manifest["Frames"].push_back(std::move(Entry));
  }
  return Manifest.dump(2) + "\n";
}

TManifest ParseManifest(const std::string& Text) {
  try {
    const TJson Manifest = TJson::parse(Text);
    TManifest Result;
    TAnimation& Animation = Result.Animation;
    Animation.Width = Manifest.at("Width").get<uint16_t>();
    Animation.Height = Manifest.at("Height").get<uint16_t>();
    if (Manifest.contains("Loop") && !Manifest.at("Loop").is_null()) Animation.Loop = Manifest.at("Loop").get<uint16_t>();
    Animation.Comment = LinesOf(Manifest);
    for (const TJson& Entry : Manifest.at("Frames")) {
      TAnimFrame Frame;
      // The typed fallback also sets the type that value() returns; it applies only when the key
      // is missing, as a value of the wrong JSON type throws.
      Frame.Left = Entry.value("Left", uint16_t{0});
      Frame.Top = Entry.value("Top", uint16_t{0});
      Frame.Delay = Entry.value("Delay", uint16_t{0});
      // Only the low three bits are kept, so 9 is read as 1.
      Frame.Disposal = static_cast<uint8_t>(Entry.value("Disposal", 0) & 7);
      if (Entry.contains("TransparentIndex") && !Entry.at("TransparentIndex").is_null())
        Frame.Transparent = Entry.at("TransparentIndex").get<uint8_t>();
      Frame.Interlaced = Entry.value("Interlaced", false);
      Frame.Comment = LinesOf(Entry);
      // Unlike the placement fields, "File" is required: at() throws without it. One name is added
      // for each frame, which keeps the two lists in step.
      Result.Files.push_back(Entry.at("File").get<std::string>());
      Animation.Frames.push_back(std::move(Frame));
    }
    return Result;
  } catch (const nlohmann::json::exception& Error) {
    // Syntax errors, missing keys and wrong types all arrive as the library's own exception, so
    // callers need to handle only the standard one.
    throw std::runtime_error(std::string("frames manifest: ") + Error.what());
  }
}
