// ZIP archives held in memory, as far as office packages need them: entries
// stored or deflated, read through the central directory and written anew.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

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

}  // namespace platform
