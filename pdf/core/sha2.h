// SHA-256, SHA-384 and SHA-512 (FIPS 180-2), which the AES-256 password
// algorithms hash with.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pdf {

// Raised by Update and Final when Init has not run since the last Final or Burn.
class EDCP_hash : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TDCP_hash {
 public:
  virtual ~TDCP_hash() = default;

  // Burns the state, then loads the algorithm's initial hash value.
  virtual void Init() = 0;
  // Pads, compresses the last block and returns the digest bytes; burns the state.
  virtual std::string Final() = 0;
  // Zeroes the whole state; Init must run again before the next Update.
  virtual void Burn() = 0;
  virtual void Update(const void* Buffer, std::uint32_t Size) = 0;

  bool Initialized() const { return fInitialized; }

 protected:
  void CheckInitialized() const;

  bool fInitialized = false;
};

class TDCP_sha256 : public TDCP_hash {
 public:
  void Init() override;
  std::string Final() override;
  void Burn() override;
  void Update(const void* Buffer, std::uint32_t Size) override;

 private:
  void Compress();

  // The message length in bits.
  std::uint32_t LenHi = 0, LenLo = 0;
  // Bytes waiting in HashBuffer.
  std::uint32_t Index = 0;
  std::uint32_t CurrentHash[8] = {};
  std::uint8_t HashBuffer[64] = {};
};

// The state and block function shared by SHA-384 and SHA-512, which differ
// only in their initial hash value and digest length.
class TDCP_sha512base : public TDCP_hash {
 public:
  void Burn() override;
  void Update(const void* Buffer, std::uint32_t Size) override;

 protected:
  void Start(const std::uint64_t (&InitialHash)[8]);
  std::string Finish(std::size_t DigestSize);

 private:
  void Compress();

  // The message length in bits.
  std::uint64_t LenHi = 0, LenLo = 0;
  // Bytes waiting in HashBuffer.
  std::uint32_t Index = 0;
  std::uint64_t CurrentHash[8] = {};
  std::uint8_t HashBuffer[128] = {};
};

class TDCP_sha384 : public TDCP_sha512base {
 public:
  void Init() override;
  std::string Final() override;
};

class TDCP_sha512 : public TDCP_sha512base {
 public:
  void Init() override;
  std::string Final() override;
};

// One-shot digests of a byte string: 32, 48 and 64 bytes.
std::string SHA256OfBuffer(const std::string& Data);
std::string SHA384OfBuffer(const std::string& Data);
std::string SHA512OfBuffer(const std::string& Data);

}  // namespace pdf
