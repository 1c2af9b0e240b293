// ZIP archives held in memory, as far as office packages need them: entries
// stored or deflated, read through the central directory and written anew.
#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codecs/zlib_codec.h"
#include "platform/runtime/file.h"

namespace platform {

struct TZipEntry {
  std::string Name;
  std::string Data;
};

// The entries of Archive in the order of its central directory; false (and
// Entries left empty) when the archive is damaged, encrypted, uses another
// compression than deflate, or an entry would unpack to more than the cap.
bool ReadZipArchive(const std::string& Archive, std::vector<TZipEntry>& Entries);

// A new archive of Entries in their order, each one deflated; empty once
// Stop is requested.
std::string WriteZipArchive(const std::vector<TZipEntry>& Entries, const std::stop_token& Stop = {});

// An archive put together entry by entry, for packages too large to hold
// whole: each entry is deflated as it comes and its packed bytes wait in a
// temporary file without a name, so that only the directory stays in memory.
// The archive is written at the end, its entries in the order chosen then,
// byte for byte as WriteZipArchive writes the same entries in that order.
class TZipSpool {
 public:
  TZipSpool();
  ~TZipSpool();
  TZipSpool(const TZipSpool&) = delete;
  TZipSpool& operator=(const TZipSpool&) = delete;

  // An entry whose data is all here; its number.
  size_t Add(std::string Name, std::string_view Data);
  // The entry whose data comes in pieces, one such entry at a time (others
  // may be added meanwhile): Open, Append for each piece, Close, which gives
  // its number.
  void Open(std::string Name);
  void Append(std::string_view Data);
  size_t Close();
  // The packed bytes waiting in the temporary file.
  uint64_t SpooledBytes() const { return FSpooled; }

  // Writes the archive of the entries numbered in Order to Out. False when
  // the temporary file or Out failed (errno set), or once Stop is requested.
  bool Write(const std::vector<size_t>& Order, TFileHandle Out, const std::stop_token& Stop = {});

 private:
  struct TEntry {
    std::string Name;
    uint32_t Crc = 0;
    uint64_t Size = 0;
    uint64_t Packed = 0;
    // Where its packed bytes lie in the temporary file, in order.
    std::vector<std::pair<uint64_t, uint64_t>> Pieces;
  };
  void Spool(TEntry& Entry, const std::string& Packed);
  bool CopyPacked(const TEntry& Entry, TFileHandle Out);

  TFileHandle FFile = kInvalidFileHandle;
  bool FGood = false;
  uint64_t FSpooled = 0;
  std::vector<TEntry> FEntries;
  TEntry FOpen;
  std::unique_ptr<TZlibDeflateStream> FDeflate;
  std::string FPacked;  // of the open entry, not yet spooled
};

}  // namespace platform
