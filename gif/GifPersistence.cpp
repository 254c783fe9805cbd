#include <limits>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"

// Everything from the stream's position to its end is GIF data.
void TGIFImage::LoadFromStream(TStream& Stream) {
  const int64_t Size = Stream.Size() - Stream.Position();
  if (Size > std::numeric_limits<int32_t>::max()) throw EReadError(PlatformText::SReadError);
  ReadStream(static_cast<int32_t>(Size), Stream, true);
}

// The stored "Data" property: a 32-bit length, then that many bytes of GIF
// stream. The length is read without a check, as the form format always
// writes it.
void TGIFImage::ReadData(TStream& Stream) {
  uint32_t Length = 0;
  Stream.Read(&Length, sizeof Length);
  ReadStream(static_cast<int32_t>(Length), Stream, true);
}
