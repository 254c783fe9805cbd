/*
 * Passes binary properties through memory streams: the reader serves the first readable property
 * whose name matches, ignoring case, and the writer appends the bytes of each property that
 * reports data.
 */
#include "platform/controls/LayoutFilers.h"

#include <strings.h>

#include "platform/classes/Stream.h"

void TLayoutReadFiler::DefineBinaryProperty(const std::string& Name,
                                            const std::function<void(TStream&)>& ReadData,
                                            const std::function<void(TStream&)>&, bool) {
  if (FFound || strcasecmp(Name.c_str(), FName.c_str()) != 0 || !ReadData) return;
  FFound = true;
  TMemoryStream stream;
  stream.WriteBuffer(FBytes.data(), static_cast<int64_t>(FBytes.size()));
  // WriteBuffer leaves the position behind the last byte; without the rewind ReadData would start
  // at the end.
  stream.SetPosition(0);
  ReadData(stream);
}

void TLayoutWriteFiler::DefineBinaryProperty(const std::string& Name,
                                             const std::function<void(TStream&)>&,
                                             const std::function<void(TStream&)>& WriteData,
                                             bool HasData) {
  if (!HasData || !WriteData) return;
  TMemoryStream stream;
  WriteData(stream);
  FValues.emplace_back(Name, stream.Bytes());
}
