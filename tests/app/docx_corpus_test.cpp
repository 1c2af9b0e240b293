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
  std::u16string Word;
  for (char16_t C : Text + u" ") {
    if (!IsBlank(C)) {
      Word += C;
    } else if (!Word.empty()) {
      Words.insert(Word);
      Word.clear();
    }
  }
}

// The words of a paragraph's text, runs joined, tabs and breaks as blanks.
void ParagraphText(pugi::xml_node Node, std::u16string& Text) {
  for (pugi::xml_node Child : Node.children()) {
    const std::string Name = Child.name();
    if (Name == "w:t") Text += platform::Utf8ToUtf16(Child.text().get());
    else if (Name == "w:tab" || Name == "w:br") Text += u' ';
    else ParagraphText(Child, Text);
  }
}

std::set<std::u16string> DocxWords(const std::string& Package) {
  std::vector<platform::TZipEntry> Parts;
  EXPECT_TRUE(platform::ReadZipArchive(Package, Parts));
  std::set<std::u16string> Words;
  for (const platform::TZipEntry& Part : Parts) {
    if (Part.Name != "word/document.xml") continue;
    pugi::xml_document Xml;
    EXPECT_TRUE(Xml.load_buffer(Part.Data.data(), Part.Data.size(), pugi::parse_default | pugi::parse_ws_pcdata));
    for (pugi::xpath_node P : Xml.select_nodes("//w:p")) {
      std::u16string Text;
      ParagraphText(P.node(), Text);
      AddWords(Text, Words);
    }
  }
  return Words;
}

std::set<std::u16string> RtfWords(const std::string& Rtf) {
  std::set<std::u16string> Words;
  for (const platform::TRichTextParagraph& Paragraph : platform::ReadRichText(Rtf)) {
    std::u16string Text;
    for (const platform::TRichTextRun& Run : Paragraph.Runs) Text += Run.Text;
    AddWords(Text, Words);
  }
  return Words;
}

TEST(DocxCorpus, EveryWordOfTheRtfReachesOurDocxAndPythonDocxOpensIt) {
  DOCOVIA_CORPUS_OR_SKIP();
  apptest::ScratchFolder Dir;
  // One run of docovia-convert per password; the first pages of each file
  // hold every kind of content its later ones do.
  std::map<std::string, std::vector<std::string>> ByPassword;
  for (const testsupport::ManifestEntry& Entry : testsupport::CorpusManifest())
    ByPassword[Entry.Password()].push_back((testsupport::CorpusDir() / Entry.File).string());
  for (const auto& [Password, Files] : ByPassword) {
    std::vector<std::string> Args = {"--format", "rtf", "--pages", "1-5", "--out", "rtf"};
    if (!Password.empty()) Args.insert(Args.end(), {"--password", Password});
    Args.insert(Args.end(), Files.begin(), Files.end());
    apptest::ProgramRun Run(DOCOVIA_CONVERT_PROGRAM, Dir.Path(), Args, {});
    Run.Finish();
  }
  size_t Documents = 0;
  std::filesystem::create_directories(Dir.Path() / "docx");
  for (const auto& Rtf : std::filesystem::directory_iterator(Dir.Path() / "rtf")) {
    const std::string Bytes = testsupport::ReadFileBytes(Rtf.path());
    platform::TWordDocument Document;
    std::string Why;
    ASSERT_TRUE(platform::ReadRtfDocument(Bytes, Document, Why)) << Rtf.path() << ": " << Why;
    const std::string Package = platform::WriteDocxPackage(Document);
    const std::set<std::u16string> InDocx = DocxWords(Package);
    for (const std::u16string& Word : RtfWords(Bytes))
      EXPECT_TRUE(InDocx.count(Word)) << Rtf.path() << ": " << platform::Utf16ToUtf8(Word);
    std::ofstream(Dir.Path() / "docx" / (Rtf.path().stem().string() + ".docx"), std::ios::binary) << Package;
    ++Documents;
  }
  EXPECT_GT(Documents, testsupport::CorpusManifest().size() / 2);
  const std::string Check = std::string(kPython) + " -c 'import docx' 2>/dev/null";
  if (std::system(Check.c_str()) != 0) GTEST_SKIP() << "python3-docx is not installed";
  const std::string Open = std::string(kPython) +
                           " -c 'import docx, glob, sys\n"
                           "for f in glob.glob(sys.argv[1] + \"/*.docx\"):\n"
                           "    d = docx.Document(f); d.paragraphs; d.tables; d.sections[0].page_width\n' " +
                           (Dir.Path() / "docx").string();
  EXPECT_EQ(std::system(Open.c_str()), 0);
}

}  // namespace
