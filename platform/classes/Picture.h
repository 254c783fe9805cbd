#pragma once
// TPicture: a container that holds any graphic (owned) and loads a file
// with the graphic class registered for its extension.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Graphic.h"
#include "platform/classes/Object.h"
#include "platform/gdi/GdiTypes.h"

class TBitmap;
class TIcon;
class TMetafile;

class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;
  std::string ClassName() const override { return "TPicture"; }

  // From another picture or a graphic (a copy made by the graphic's class),
  // or null (no graphic).
  void Assign(TPersistent* Source) override;

  // Null when empty.
  TGraphic* Graphic() const { return FGraphic.get(); }
  // Holds a copy of Value made by a new graphic of Value's class.
  void SetGraphic(TGraphic* Value);
  // The held graphic as that class, replacing any other kind by a new empty one.
  TBitmap& Bitmap();
  TIcon& Icon();
  TMetafile& Metafile();

  int Width() const;
  int Height() const;

  // "Unknown picture file extension (.xyz)" for an extension nobody
  // registered; a failed load leaves the picture as it was.
  void LoadFromFile(const std::string& FileName);
  // Does nothing without a graphic.
  void SaveToFile(const std::string& FileName);
  // EInvalidGraphic "Unsupported clipboard format" for an unregistered format.
  void LoadFromClipboardFormat(uint32_t Format, const std::vector<uint8_t>& Data,
                               HPALETTE APalette);
  void SaveToClipboardFormat(uint32_t& Format, std::vector<uint8_t>& Data, HPALETTE& APalette);
  static bool SupportsClipboardFormat(uint32_t Format);

  // Fired when the graphic changes or is replaced.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

  // The binary property "Data": the graphic's class name (a length byte and
  // the name) and then the graphic's own data.
  void DefineProperties(TFiler& Filer) override;

 protected:
  // A graphic Dest takes the held graphic.
  void AssignTo(TPersistent* Dest) override;

 private:
  void Changed();
  // Takes ownership of Value and watches its changes.
  void Take(std::unique_ptr<TGraphic> Value);
  template <class T>
  T& ForceType();
  void ReadData(TStream& Stream);
  void WriteData(TStream& Stream);

  std::unique_ptr<TGraphic> FGraphic;
  TNotifyEvent FOnChange;
};
