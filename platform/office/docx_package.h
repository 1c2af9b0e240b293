// A word document written as a DOCX package: WordprocessingML parts for the
// body, headers and footers, styles and settings, the pictures as parts of
// their own, content types and relationships, in a ZIP archive.
#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

#include "platform/office/word_document.h"
#include "platform/runtime/file.h"

namespace platform {

// The package written as its document is read, for documents too long to
// hold whole: each section's WordprocessingML is written once the next one
// comes (or the end), and its packed bytes wait with the pictures' in a
// temporary file without a name, so that what is held stays within a
// section and the settings. The bytes are those of WriteDocxPackage.
class TDocxPackageWriter : public TWordDocumentSink {
 public:
  // Stop, once requested, makes Finish give up.
  explicit TDocxPackageWriter(std::stop_token Stop = {});
  ~TDocxPackageWriter() override;
  TDocxPackageWriter(const TDocxPackageWriter&) = delete;
  TDocxPackageWriter& operator=(const TDocxPackageWriter&) = delete;

  // Where the document's own settings (default tab and font, summary) go;
  // its pictures and sections come through the sink.
  TWordDocument& Document();
  void AddPicture(TWordPicture Picture) override;
  void AddSection(TWordSection Section) override;
  // The packed bytes waiting in the temporary file: they grow as sections
  // come, not at the end.
  uint64_t SpooledBytes() const;
  // Writes the package to Out; false when it could not be (errno set) or
  // once Stop is requested.
  bool Finish(TFileHandle Out);

 private:
  class TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// The package's bytes; empty once Stop is requested, whose request is looked
// at often enough that a large document stops within a fraction of a second.
std::string WriteDocxPackage(const TWordDocument& Document, std::stop_token Stop = {});

}  // namespace platform
