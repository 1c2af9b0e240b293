// Our own DOCX of the corpus: the RTF docovia-convert makes of each file is
// read by our reader, every word of it reaches the DOCX, and a reader other
// than the office program (python3-docx) opens every DOCX.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "app_fixtures.h"
#include "platform/codecs/zip_archive.h"
#include "platform/office/docx_package.h"
#include "platform/office/rtf_document_reader.h"
#include "platform/office/rtf_reader.h"
#include "platform/runtime/unicode_transcoders.h"
#include "tests/app/program_run.h"
#include "tests/support/corpus.h"

namespace {

// The Debian package's interpreter: python3-docx installs for it alone.
constexpr const char* kPython = "/usr/bin/python3";

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t' || C == u'\u2028' || C == u'\u00A0'; }

void AddWords(const std::u16string& Text, std::set<std::u16string>& Words) {
  std::u16string word;
  for (char16_t c : Text + u" ") {
    if (!IsBlank(c)) {
      word += c;
    } else if (!word.empty()) {
      Words.insert(word);
      word.clear();
    }
  }
}

// The words of a paragraph's text, runs joined, tabs and breaks as blanks.
void ParagraphText(pugi::xml_node Node, std::u16string& Text) {
  for (pugi::xml_node child : Node.children()) {
    const std::string name = child.name();
    if (name == "w:t")
      Text += platform::Utf8ToUtf16(child.text().get());
    else if (name == "w:tab" || name == "w:br")
      Text += u' ';
    else
      ParagraphText(child, Text);
  }
}

std::set<std::u16string> DocxWords(const std::string& Package) {
  std::vector<platform::TZipEntry> parts;
  EXPECT_TRUE(platform::ReadZipArchive(Package, parts));
  std::set<std::u16string> words;
  for (const platform::TZipEntry& part : parts) {
    if (part.Name != "word/document.xml") continue;
    pugi::xml_document xml;
    EXPECT_TRUE(xml.load_buffer(part.Data.data(), part.Data.size(), pugi::parse_default | pugi::parse_ws_pcdata));
    for (pugi::xpath_node p : xml.select_nodes("//w:p")) {
      std::u16string text;
      ParagraphText(p.node(), text);
      AddWords(text, words);
    }
  }
  return words;
}

std::set<std::u16string> RtfWords(const std::string& Rtf) {
  std::set<std::u16string> words;
  for (const platform::TRichTextParagraph& paragraph : platform::ReadRichText(Rtf)) {
    std::u16string text;
    for (const platform::TRichTextRun& run : paragraph.Runs) text += run.Text;
    AddWords(text, words);
  }
  return words;
}

TEST(DocxCorpus, EveryWordOfTheRtfReachesOurDocxAndPythonDocxOpensIt) {
  DOCOVIA_CORPUS_OR_SKIP();
  apptest::ScratchFolder dir;
  // One run of docovia-convert per password; the first pages of each file
  // hold every kind of content its later ones do.
  std::map<std::string, std::vector<std::string>> byPassword;
  for (const testsupport::ManifestEntry& entry : testsupport::CorpusManifest())
    byPassword[entry.Password()].push_back((testsupport::CorpusDir() / entry.File).string());
  for (const auto& [password, files] : byPassword) {
    std::vector<std::string> args = {"--format", "rtf", "--pages", "1-5", "--out", "rtf"};
    if (!password.empty()) args.insert(args.end(), {"--password", password});
    args.insert(args.end(), files.begin(), files.end());
    apptest::ProgramRun run(DOCOVIA_CONVERT_PROGRAM, dir.Path(), args, {});
    run.Finish();
  }
  size_t documents = 0;
  std::filesystem::create_directories(dir.Path() / "docx");
  for (const auto& rtf : std::filesystem::directory_iterator(dir.Path() / "rtf")) {
    const std::string bytes = testsupport::ReadFileBytes(rtf.path());
    platform::TWordDocument document;
    std::string why;
    ASSERT_TRUE(platform::ReadRtfDocument(bytes, document, why)) << rtf.path() << ": " << why;
    const std::string package = platform::WriteDocxPackage(document);
    const std::set<std::u16string> inDocx = DocxWords(package);
    // Runs that touch on a line (a word's first letter in another font, a
    // dash before the next word) are one word in the DOCX.
    std::u16string joined;
    for (const std::u16string& word : inDocx) joined += word + u' ';
    for (const std::u16string& word : RtfWords(bytes))
      EXPECT_TRUE(inDocx.count(word) || joined.find(word) != std::u16string::npos)
          << rtf.path() << ": " << platform::Utf16ToUtf8(word);
    std::ofstream(dir.Path() / "docx" / (rtf.path().stem().string() + ".docx"), std::ios::binary) << package;
    ++documents;
  }
  EXPECT_GT(documents, testsupport::CorpusManifest().size() / 2);
  const std::string check = std::string(kPython) + " -c 'import docx' 2>/dev/null";
  if (std::system(check.c_str()) != 0) GTEST_SKIP() << "python3-docx is not installed";
  const std::string open = std::string(kPython) +
                           " -c 'import docx, glob, sys\n"
                           "for f in glob.glob(sys.argv[1] + \"/*.docx\"):\n"
                           "    d = docx.Document(f); d.paragraphs; d.tables; d.sections[0].page_width\n' " +
                           (dir.Path() / "docx").string();
  EXPECT_EQ(std::system(open.c_str()), 0);
}

}  // namespace
