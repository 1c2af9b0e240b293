/*
 * Picks the embedded font programs out of PDF files and hands them to tests as decoded bytes
 * together with their stream objects. FontPrograms handles one file in two passes: the first
 * gathers the streams named as FontFile2, the second sorts streams into kinds and keeps the wanted
 * ones. CorpusFontPrograms repeats that over the corpus, and LoadDecoder turns one result into a
 * decoder. FontObjectNumbers stands apart, as it works on an engine document instead of the
 * reader.
 */
#include "tests/support/corpus_fonts.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>

#include "pdf/core/object_cast.h"
#include "tests/support/corpus.h"

namespace testsupport {

namespace {

// The streams that a font descriptor names as FontFile2.
std::set<int> TrueTypeStreams(PdfObjectReader& Reader) {
  // A set, since several descriptors may share one stream.
  std::set<int> streams;
  for (const int num : Reader.ObjectNumbers()) {
    const pdf::TPDFDictionary* dict = pdf::DictionaryOf(Reader.Object(num));
    if (dict == nullptr) continue;
    if (const pdf::TPDFIndRef* ref = pdf::IndRefOf(dict->FindValueByKeyName("FontFile2", false)))
      streams.insert(ref->ObjNum);
  }
  return streams;
}

std::optional<FontFileKind> KindOf(const pdf::TPDFStream& Stream, bool NamedFontFile2) {
  const pdf::TPDFDictionary* dict = Stream.Dictionary();
  const std::string subtype = dict->StringValue("Subtype");
  // The stream's own keys are tested before the descriptor's reference, so a stream with Length2
  // is Type 1 whatever its subtype. One with neither key that is not named as FontFile2, such as
  // page content, gives nullopt.
  if (dict->FindValueByKeyName("Length2", false) != nullptr) return FontFileKind::fkType1;
  if (subtype == "Type1C" || subtype == "CIDFontType0C" || subtype == "OpenType") return FontFileKind::fkCFF;
  if (NamedFontFile2) return FontFileKind::fkTrueType;
  return std::nullopt;
}

}  // namespace

std::vector<CorpusFont> FontPrograms(const std::filesystem::path& File, std::initializer_list<FontFileKind> Kinds) {
  std::vector<CorpusFont> fonts;
  // Shared by the fonts returned, as each one's Stream is only valid while this reader lives.
  auto reader = std::make_shared<PdfObjectReader>(ReadFileBytes(File));
  const pdf::TPDFDictionary* trailer = reader->Trailer();
  if (trailer != nullptr && trailer->FindValueByKeyName("Encrypt", false) != nullptr) return fonts;
  const std::set<int> trueType = TrueTypeStreams(*reader);
  for (const int num : reader->ObjectNumbers()) {
    pdf::TPDFStream* stream = pdf::StreamOf(reader->Object(num));
    if (stream == nullptr) continue;
    const std::optional<FontFileKind> kind = KindOf(*stream, trueType.count(num) > 0);
    if (!kind.has_value() || std::find(Kinds.begin(), Kinds.end(), *kind) == Kinds.end()) continue;
    fonts.push_back(
        {File.filename().string() + " " + std::to_string(num), *kind, stream->GetDecodedStream(), stream, reader});
  }
  return fonts;
}

std::vector<CorpusFont> CorpusFontPrograms(std::initializer_list<FontFileKind> Kinds) {
  std::vector<CorpusFont> fonts;
  for (const auto& path : CorpusPdfs()) {
    std::vector<CorpusFont> found = FontPrograms(path, Kinds);
    std::move(found.begin(), found.end(), std::back_inserter(fonts));
  }
  return fonts;
}

std::vector<CorpusFont> CorpusTrueTypeFonts() { return CorpusFontPrograms({FontFileKind::fkTrueType}); }

// Works from Font.Stream, not Font.Program, so Font.Reader must still be held. Any kind but
// fkType1 takes the CFF branch.
std::unique_ptr<pdf::TPDFType1Decoder> LoadDecoder(const CorpusFont& Font) {
  auto decoder = std::make_unique<pdf::TPDFType1Decoder>();
  if (Font.Kind == FontFileKind::fkType1) {
    decoder->LoadPFBFromPDFStream(*Font.Stream);
    decoder->DecodeFontDict();
    decoder->DecodeEncryptedPortion();
  } else {
    decoder->LoadCFFFromPDFStream(*Font.Stream);
  }
  return decoder;
}

std::vector<int32_t> FontObjectNumbers(pdf::TPDFDocument& Document) {
  std::vector<int32_t> numbers;
  // Object 0 heads the free list in a PDF, so counting starts at 1.
  for (int32_t num = 1; num <= Document.MaxObjNum(); ++num) {
    pdf::TPDFIndObj* indirect = Document.FindObj(num);
    const pdf::TPDFDictionary* dict = indirect == nullptr ? nullptr : pdf::DictionaryOf(indirect->Obj());
    if (dict == nullptr) continue;
    const std::string subtype = dict->StringValue("Subtype");
    if (dict->DictType() == "Font" && subtype != "CIDFontType0" && subtype != "CIDFontType2") numbers.push_back(num);
  }
  return numbers;
}

}  // namespace testsupport
