// Files and the standard streams, for every command.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/classes/Stream.h"
#include "platform/kernel/ByteBlock.h"
#include "tools/plumavex-gif/Command.h"

namespace {

// Reads until read() gives 0, since a pipe has no size to ask for and may deliver less than a full
// chunk. A call interrupted by a signal is repeated.
std::vector<uint8_t> ReadStandardInput() {
  std::vector<uint8_t> Bytes;
  uint8_t Chunk[65536];
  for (;;) {
    const ssize_t Got = ::read(STDIN_FILENO, Chunk, sizeof Chunk);
    if (Got == 0) break;
    if (Got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("Cannot read standard input: ") + std::strerror(errno));
    }
    Bytes.insert(Bytes.end(), Chunk, Chunk + Got);
  }
  return Bytes;
}

// write() may take only part of what it is offered, so Done moves on by what went out and the loop
// offers the rest. Buffered stdout text is flushed first, or these bytes would overtake it.
void WriteStandardOutput(const std::vector<uint8_t>& Bytes) {
  std::fflush(stdout);
  size_t Done = 0;
  while (Done < Bytes.size()) {
    const ssize_t Put = ::write(STDOUT_FILENO, Bytes.data() + Done, Bytes.size() - Done);
    if (Put < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("Cannot write standard output: ") + std::strerror(errno));
    }
    Done += static_cast<size_t>(Put);
  }
}

}  // namespace

std::vector<uint8_t> ReadInput(const std::string& File) {
  if (File == "-") return ReadStandardInput();
  // Straight into the vector the caller keeps: a photograph's bytes are
  // copied and their pages touched once.
  TFileStream Stream(File, fmOpenRead);
  std::vector<uint8_t> Bytes(static_cast<size_t>(Stream.Size()));
  // An empty file gives an empty vector without a read.
  if (!Bytes.empty()) Stream.ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  return Bytes;
}

// Unlike ReadInput, this gives "-" no special meaning.
std::unique_ptr<TByteBlock> ReadFileBlock(const std::string& File) {
  TFileStream Stream(File, fmOpenRead);
  auto Block = std::make_unique<TByteBlock>(static_cast<size_t>(Stream.Size()));
  if (Block->Size() > 0) Stream.ReadBuffer(Block->Data(), static_cast<int64_t>(Block->Size()));
  return Block;
}

// Only the file path is atomic: a failure on standard output can come after part of the bytes have
// gone.
void WriteOutput(const std::string& File, const std::vector<uint8_t>& Bytes) {
  if (File == "-") return WriteStandardOutput(Bytes);
  SaveFileAtomically(File, [&Bytes](TStream& Out) {
    if (!Bytes.empty()) Out.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  });
}

std::string InputName(const std::string& File) { return File == "-" ? "standard input" : File; }
std::string OutputName(const std::string& File) { return File == "-" ? "standard output" : File; }
