// Reads arbitrary bytes as a ZIP package and rewrites the text boxes of every
// part it holds, and of the bytes themselves taken as the main part's XML.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codecs/zip_archive.h"
#include "platform/office/paragraph_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string bytes(reinterpret_cast<const char*>(Data), Size);
  std::vector<platform::TZipEntry> entries;
  size_t replaced = 0;
  if (platform::ReadZipArchive(bytes, entries)) {
    for (platform::TZipEntry& entry : entries) platform::TextBoxesToParagraphFrames(entry.Data, replaced);
    platform::WriteZipArchive(entries);
  }
  std::string xml = bytes;
  platform::TextBoxesToParagraphFrames(xml, replaced);
  return 0;
}
