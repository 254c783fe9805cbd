#pragma once
// Turns source pixel values into target pixel values for one block
// transfer, following the mask rules between monochrome device bitmaps and
// everything else.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gdi/ColorTables.h"
#include "platform/gdi/GdiObjects.h"

class TSourceConverter {
 public:
  TSourceConverter(const TDeviceContext& DestDC, const TBitmapObject& Target,
                   const TDeviceContext& SourceDC, const TBitmapObject& Source);

  bool IsIdentity() const { return FKind == ckIdentity; }
  // The value of every source pixel value, when the conversion is a table.
  const std::vector<uint32_t>* Table() const { return FKind == ckTable ? &FTable : nullptr; }
  void Convert(uint32_t* Values, int Count);

 private:
  enum TKind { ckIdentity, ckTable, ckToPalette, ckToMonochrome };

  TKind FKind = ckIdentity;
  std::vector<uint32_t> FTable;
  std::optional<TNearestIndex> FNearest;
  uint32_t FBackPixel = 0;
};
