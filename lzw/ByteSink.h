#pragma once
// Where the encoder writes a code stream, in order. A Write that fails throws;
// the encoder passes the exception on unchanged.
#include <cstddef>
#include <cstdint>

class TByteSink {
 public:
  virtual void Write(const uint8_t* Bytes, size_t Count) = 0;

 protected:
  ~TByteSink() = default;
};
