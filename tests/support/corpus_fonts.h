// The embedded font programs of the corpus, for the font tests and
// benchmarks. A program is known by its stream: a Type 1 program (FontFile)
// by its Length2, a CFF program (FontFile3) by its subtype, so that programs
// whose font descriptor sits in an object stream or was replaced by an update
// are found too; a TrueType program (FontFile2) by the font descriptor that
// names it. Encrypted files are skipped, and so are objects inside object
// streams.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/pdf_objects.h"
#include "pdf/document/document.h"
#include "pdf/fonts/type1_decoder.h"
#include "tests/support/pdf_object_reader.h"

namespace testsupport {

enum class FontFileKind { fkType1, fkTrueType, fkCFF };

struct CorpusFont {
  std::string Source;  // file name and object number of the stream
  FontFileKind Kind = FontFileKind::fkTrueType;
  std::string Program;  // the decoded stream
  // The stream itself, for its dictionary; it lives as long as its reader.
  pdf::TPDFStream* Stream = nullptr;
  std::shared_ptr<PdfObjectReader> Reader;
};

// The programs of those kinds in one file, in object order.
std::vector<CorpusFont> FontPrograms(const std::filesystem::path& File, std::initializer_list<FontFileKind> Kinds);
// The same for every file of the corpus, in file order; empty without the
// corpus.
std::vector<CorpusFont> CorpusFontPrograms(std::initializer_list<FontFileKind> Kinds);
// Every FontFile2 program of the corpus.
std::vector<CorpusFont> CorpusTrueTypeFonts();

// A Type 1 or CFF program loaded into a new decoder, the Type 1 portions
// decoded.
std::unique_ptr<pdf::TPDFType1Decoder> LoadDecoder(const CorpusFont& Font);

// The numbers of the document's font dictionaries that a page can select:
// every indirect dictionary of /Type /Font but the CID fonts, which are
// reached through their Type 0 fonts.
std::vector<int32_t> FontObjectNumbers(pdf::TPDFDocument& Document);

}  // namespace testsupport
