/*
 * Routes file and property storage through the stream methods that each concrete graphic supplies,
 * and tracks modification. Loading here does not touch the modified flag itself.
 */
#include "platform/classes/Graphic.h"

void TGraphic::ReadData(TStream& Stream) { LoadFromStream(Stream); }

void TGraphic::WriteData(TStream& Stream) { SaveToStream(Stream); }

void TGraphic::LoadFromFile(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead);
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& FileName) {
  SaveFileAtomically(FileName, [this](TStream& Stream) { SaveToStream(Stream); });
}

void TGraphic::SetModified(bool Value) {
  if (Value)
    Changed();
  else
    FModified = false;
}

void TGraphic::DefineProperties(TFiler& Filer) {
  Filer.DefineBinaryProperty(
      "Data", [this](TStream& Stream) { ReadData(Stream); }, [this](TStream& Stream) { WriteData(Stream); },
      !Empty());
}

void TGraphic::Changed() {
  // Set before the handler runs, so the handler already sees Modified as true.
  FModified = true;
  if (FOnChange) FOnChange(this);
}
