// Byte streams: the abstract stream the engine reads and writes through, and
// a growable stream in memory.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Raised by ReadBuffer/WriteBuffer when a stream moves fewer bytes than asked.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TStream {
 public:
  virtual ~TStream() = default;

  // Partial transfers are not errors: the result is the number of bytes moved.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual void SetSize(int64_t newSize) = 0;
  virtual int64_t GetSize();

  int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

  // Whole transfers: raise EStreamError when the stream falls short.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  void WriteString(const std::string& bytes) { WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); }

  // Copies count bytes from source's position; count 0 copies the whole source from its start.
  int64_t CopyFrom(TStream& source, int64_t count);

 protected:
  // The message of EStreamError when a write falls short.
  virtual std::string WriteErrorMessage() const { return "Stream write error"; }
};

class TMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }

  void Clear();
  const std::string& Data() const { return FData; }
  std::string& Data() { return FData; }
  void LoadFromString(std::string bytes);

 private:
  std::string FData;
  int64_t FPosition = 0;
};

}  // namespace platform
