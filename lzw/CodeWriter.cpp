/*
 * Sends the gathered block behind its length byte; Flush first stores leftover bits as a byte of
 * their own.
 */
#include "lzw/CodeWriter.h"

#include "platform/classes/Stream.h"

void TCodeWriter::WriteBlock() {
  FBlock[0] = static_cast<uint8_t>(FBytes);
  FDest.WriteBuffer(FBlock, 1 + FBytes);
  FBytes = 0;
}

void TCodeWriter::Flush() {
  if (FBitCount > 0) {
    FBlock[1 + FBytes++] = static_cast<uint8_t>(FBits);
    FBits = 0;
    FBitCount = 0;
  }
  if (FBytes > 0) WriteBlock();
  FDest.WriteByte(0);
}
