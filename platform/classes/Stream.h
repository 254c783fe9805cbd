#pragma once
// Streams: a position over bytes. ReadBuffer and WriteBuffer fail on a short
// transfer ("Stream read error"; a full disk is a write error, never ignored).
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/classes/Object.h"

enum TSeekOrigin : int { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TStream : public TObject {
 public:
  std::string ClassName() const override { return "TStream"; }
  // Transfer up to Count bytes; the result is the number moved.
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  virtual void SetSize(int64_t NewSize) = 0;

  void ReadBuffer(void* Buffer, int64_t Count);         // EReadError on a short read
  void WriteBuffer(const void* Buffer, int64_t Count);  // EWriteError on a short write
  // Copies Count bytes from Source (its whole content from the start when Count is 0).
  int64_t CopyFrom(TStream& Source, int64_t Count);

  int64_t Position() { return Seek(0, soFromCurrent); }
  void SetPosition(int64_t Value) { Seek(Value, soFromBeginning); }
  virtual int64_t Size();

  uint8_t ReadByte();
  uint16_t ReadWord();    // little-endian
  uint32_t ReadDWord();   // little-endian
  void WriteByte(uint8_t Value);
  void WriteWord(uint16_t Value);
  void WriteDWord(uint32_t Value);
};

class TMemoryStream : public TStream {
 public:
  std::string ClassName() const override { return "TMemoryStream"; }
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;     // new bytes are zero
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }

  uint8_t* Memory() { return FData.data(); }
  const uint8_t* Memory() const { return FData.data(); }
  const std::vector<uint8_t>& Bytes() const { return FData; }
  void Clear();
  void LoadFromStream(TStream& Source);       // whole source from its start
  void SaveToStream(TStream& Dest);           // whole content
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);  // atomic: temporary file, then rename

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// A read-only stream over bytes it does not own, which outlive it. Writing
// and resizing fail with "Stream write error".
class TReadOnlyMemoryStream : public TStream {
 public:
  explicit TReadOnlyMemoryStream(std::span<const uint8_t> Bytes) : FBytes(Bytes) {}
  std::string ClassName() const override { return "TReadOnlyMemoryStream"; }
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  int64_t Size() override { return static_cast<int64_t>(FBytes.size()); }
  std::span<const uint8_t> Bytes() const { return FBytes; }

 private:
  std::span<const uint8_t> FBytes;
  int64_t FPosition = 0;
};

enum TFileMode : unsigned {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmCreate = 0xFFFF,
};

// A stream over a real file. fmCreate creates or truncates; the others open an
// existing file without waiting. Reading takes only a regular file: a
// directory, FIFO or device raises "Cannot open file %s" as a missing file
// does; writing refuses a directory ("Cannot create file %s" when fmCreate
// fails).
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& FileName, unsigned Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  std::string ClassName() const override { return "TFileStream"; }
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  // Flushes to the disk; a failure (full disk) raises EWriteError.
  void Flush();
  const std::string& FileName() const { return FFileName; }
  // The open file's descriptor, for reading ranges of it later (TSharedFile).
  int Handle() const { return FHandle; }

 private:
  std::string FFileName;
  int FHandle = -1;
};

// Writes a file atomically: Write receives a stream over a temporary file in
// the same folder, which replaces FileName only once everything is on disk.
// On any failure the temporary file is removed and the old file stays.
void SaveFileAtomically(const std::string& FileName, const std::function<void(TStream&)>& Write);
