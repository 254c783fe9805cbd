#pragma once
// TGraphic: the abstract picture that a picture container, a canvas or an
// image control holds without knowing its kind (bitmap, icon, metafile, GIF).
//
// Clipboard data are byte strings keyed by a format number (the window
// system moves them as such); the palette travels beside them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Graphics.h"
#include "platform/classes/Object.h"
#include "platform/classes/Stream.h"
#include "platform/gdi/GdiTypes.h"

class TCanvas;

class TGraphic : public TPersistent {
 public:
  TGraphic() = default;
  ~TGraphic() override = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;
  std::string ClassName() const override { return "TGraphic"; }

  // Draws the picture scaled to Rect; canvases call it for Draw and StretchDraw.
  virtual void Draw(TCanvas& ACanvas, const TRect& Rect) = 0;
  virtual bool Empty() const = 0;
  virtual int Height() const = 0;
  virtual int Width() const = 0;
  virtual void SetHeight(int Value) = 0;
  virtual void SetWidth(int Value) = 0;

  // The stored "Data" property's content.
  virtual void ReadData(TStream& Stream);
  virtual void WriteData(TStream& Stream);

  virtual void LoadFromStream(TStream& Stream) = 0;
  virtual void SaveToStream(TStream& Stream) = 0;
  // Opens the file for reading first, so a missing file fails with
  // "Cannot open file %s" and leaves the graphic as it was.
  virtual void LoadFromFile(const std::string& FileName);
  // Writes a temporary file beside FileName and renames it, so a failed save
  // leaves the old file as it was.
  virtual void SaveToFile(const std::string& FileName);
  virtual void LoadFromClipboardFormat(uint32_t Format, const std::vector<uint8_t>& Data,
                                       HPALETTE APalette) = 0;
  // Fills Format, Data and APalette with what the clipboard should hold.
  virtual void SaveToClipboardFormat(uint32_t& Format, std::vector<uint8_t>& Data,
                                     HPALETTE& APalette) = 0;

  // The picture's palette, owned by the graphic; null when it has none.
  virtual HPALETTE Palette() const { return nullptr; }
  virtual bool Transparent() const { return false; }

  bool Modified() const { return FModified; }
  // True goes through Changed; false only clears the flag.
  void SetModified(bool Value);
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

  // Declares the binary property "Data" (ReadData / WriteData), stored
  // whenever the graphic is not empty.
  void DefineProperties(TFiler& Filer) override;

  // Sets Modified and fires OnChange.
  virtual void Changed();
  void Changed(TObject* /*Sender*/) { Changed(); }

 private:
  bool FModified = false;
  TNotifyEvent FOnChange;
};

// Makes a new graphic of one class.
using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

template <class T>
TGraphicFactory GraphicFactory() {
  return [] { return std::unique_ptr<TGraphic>(new T()); };
}
