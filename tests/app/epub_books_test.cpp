// ePub books made from PDF files: what the archive holds and in which form,
// that every part is well-formed and lists only what is there, that a
// reading-system checker accepts the book, and that damaged input and a
// cancelled run leave nothing.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "app/convert_failures.h"
#include "app/epub_books.h"
#include "app/epub_maker.h"
#include "app/pdf_document.h"
#include "app/pdf_library.h"
#include "app_fixtures.h"
#include "platform/codecs/bitmap.h"
#include "platform/codecs/png_codec.h"
#include "platform/runtime/file.h"
#include "tests/support/corpus.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/pdf_encryptor.h"
#include "tests/support/sample_images.h"

namespace {

namespace fs = std::filesystem;

// One archive entry as read back: Stored tells whether it lies uncompressed, and Data holds its
// unpacked bytes. Entries stay in a vector in archive order because the place of "mimetype" is
// itself checked, and a map by name would lose it.
struct BookEntry {
  std::string Name;
  bool Stored = false;
  std::string Data;
};

// Walks the archive by index with libzip and copies everything into memory, so nothing returned
// depends on the archive still being open. A file that cannot be opened gives an empty list rather
// than a failure; ExpectSoundBook therefore asserts first that there are entries.
std::vector<BookEntry> ReadBook(const fs::path& File) {
  std::vector<BookEntry> entries;
  int error = 0;
  zip_t* archive = zip_open(File.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    // The buffer gets its full unpacked size here because zip_fread writes straight into it. An
    // entry that cannot be opened stays in the list under its name, as that many zero bytes. The
    // name is copied, since libzip's own pointer ends with the archive.
    BookEntry entry{stat.name, stat.comp_method == ZIP_CM_STORE, std::string(stat.size, '\0')};
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (file != nullptr) {
      zip_fread(file, entry.Data.data(), stat.size);
      zip_fclose(file);
    }
    entries.push_back(std::move(entry));
  }
  zip_close(archive);
  return entries;
}

// Gives up archive order for lookup by name; of two entries with one name the later wins. The map
// is sorted, and the tests that collect names from it compare against sorted lists.
std::map<std::string, std::string> ByName(const std::vector<BookEntry>& Entries) {
  std::map<std::string, std::string> files;
  for (const BookEntry& e : Entries) files[e.Name] = e.Data;
  return files;
}

// The checks every book must pass: "mimetype" first and stored, every XML
// part well-formed, Language as the one language tag, and a manifest that
// lists exactly the files of the book's content folder.
void ExpectSoundBook(const std::vector<BookEntry>& Entries, const std::string& Language = "en-US") {
  // A failed ASSERT leaves only this helper, not the test that called it, so the calling test runs
  // on with whatever it read.
  ASSERT_FALSE(Entries.empty());
  EXPECT_EQ(Entries[0].Name, "mimetype");
  EXPECT_TRUE(Entries[0].Stored);
  EXPECT_EQ(Entries[0].Data, "application/epub+zip");
  const auto files = ByName(Entries);
  // Both the root's xml:lang and the package's dc:language go into this one set. A single part
  // that disagrees adds a second member, and a book that names no language leaves it empty; either
  // way the comparison below fails. A part that carries neither adds nothing.
  std::set<std::string> languages;
  for (const auto& [name, data] : files) {
    // Only chapters, the table of contents and the package file are parsed here. Pictures, style
    // sheets and "mimetype" are no XML of this kind and would fail to load.
    if (!name.ends_with(".html") && !name.ends_with(".ncx") && !name.ends_with(".opf")) continue;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(data.data(), data.size())) << name;
    if (auto lang = doc.document_element().attribute("xml:lang")) languages.insert(lang.value());
    if (auto lang = doc.select_node("//dc:language")) languages.insert(lang.node().text().get());
  }
  EXPECT_EQ(languages, std::set<std::string>{Language});
  pugi::xml_document opf;
  ASSERT_TRUE(opf.load_string(files.at("OPS/content.opf").c_str()));
  // Comparing two sets catches both directions: a file the manifest forgets and an item whose file
  // is not there. Manifest paths are relative to the package file's folder, so "images/1_1.png"
  // becomes "OPS/images/1_1.png" before it is compared, and the package file is left out because
  // it does not list itself.
  std::set<std::string> listed, present;
  for (pugi::xpath_node item : opf.select_nodes("/package/manifest/item"))
    listed.insert("OPS/" + std::string(item.node().attribute("href").value()));
  for (const auto& [name, data] : files)
    if (name.starts_with("OPS/") && name != "OPS/content.opf") present.insert(name);
  EXPECT_EQ(listed, present);
}

// Runs the checker when it is installed: its report, or empty when it is not.
std::string CheckerReport(const fs::path& Book, bool& Passed) {
  const fs::path jar = "/usr/share/java/epubcheck.jar";
  // Set before the early return, so that a machine without Java or without the checker passes this
  // step instead of failing it.
  Passed = true;
  if (!fs::exists(jar) || std::system("java -version >/dev/null 2>&1") != 0) return {};
  // Error output is joined to standard output because popen reads only the latter, and the report
  // should hold every message. The quotes keep a book path with blanks in one piece.
  const std::string command = "java -jar " + jar.string() + " '" + Book.string() + "' 2>&1";
  std::string report;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) report += buffer;
  // The order matters: pclose runs only on a pipe that opened, and its result is the checker's
  // exit status. A pipe that never opened counts as not passed. The report is searched as well, so
  // an error line fails the book even when the exit status is 0.
  Passed = pipe != nullptr && pclose(pipe) == 0 && report.find("ERROR") == std::string::npos &&
           report.find("FATAL") == std::string::npos;
  return report;
}

void ExpectCheckerPasses(const fs::path& Book) {
  bool passed = false;
  const std::string report = CheckerReport(Book, passed);
  EXPECT_TRUE(passed) << report;
}

// Loads File with an empty password and sets the page range, counted from 1; a Last of 0 means up
// to the last page. The result of the load is not checked, because the tests of damaged input hand
// such documents on. The document keeps working through Library, so tests declare the library
// before the list and the list is destroyed first.
std::unique_ptr<app::TPDFDocument> ListedDocument(app::TPDFLibrary& Library, const fs::path& File, int32_t First = 1,
                                                  int32_t Last = 0) {
  auto doc = std::make_unique<app::TPDFDocument>(&Library);
  doc->LoadPDFFromFile(apptest::U16(File), u"");
  doc->SetStartPageIndex(First);
  // The page count is known only once the file is loaded, so this has to follow the load. A Last
  // above the count is passed on unchanged, which the range tests use.
  doc->SetStopPageIndex(Last > 0 ? Last : static_cast<int32_t>(doc->PageCount()));
  return doc;
}

// Three pages: runs in three fonts (one with markup characters and a control
// character in its text) above a picture above a last run; a page with only
// a picture; an empty page. Roman page labels, and an outline entry with
// markup in its title for page 1.
std::string ChaptersPdf() {
  // The fonts differ in what their names say about style: "BoldItalic", "-Bold", and a lower-case
  // "bold" inside "Plainbold". The page labels would number the pages i, ii, iii, so a label and
  // an outline title compete for page 1.
  testsupport::PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R /PageLabels << /Nums [0 << /S /r >>] >> >>");
  b.SetObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  b.SetObject(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Arial,BoldItalic /Encoding /WinAnsiEncoding >>");
  b.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  b.SetObject(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Plainbold /Encoding /WinAnsiEncoding >>");
  // Two by two RGB pixels of 8 bits make 2 * 2 * 3 = 12 bytes: red, green, blue and white. The
  // length is given because the data holds zero bytes, at which a string made from the bare
  // literal would end.
  b.SetStream(7, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
              std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12));
  const std::string resources =
      "/Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R >> "
      "/XObject << /Im1 7 0 R >> >>";
  // The text lines stand at heights 740, 700 and 660, the picture covers 400 to 500, and the last
  // line is at 200, so from top to bottom the picture is fourth of five. The doubled backslash
  // leaves the PDF escape \001 in the file. A blank stands before it, which is why the expected
  // text has two blanks before "end".
  const std::vector<std::string> contents = {
      "BT /F2 12 Tf 72 740 Td (A & B <c> \"q\" \\001end) Tj ET BT /F3 12 Tf 72 700 Td (Heavy) Tj ET "
      "BT /F4 12 Tf 72 660 Td (Quiet) Tj ET q 100 0 0 100 72 400 cm /Im1 Do Q "
      "BT /F1 12 Tf 72 200 Td (Below) Tj ET",
      "q 200 0 0 200 72 400 cm /Im1 Do Q", ""};
  std::string kids;
  for (size_t i = 0; i < contents.size(); ++i) {
    // Pages take the even numbers 10, 12 and 14, each with its content stream in the number after
    // it. The outline entry points at object 10 directly, so changing this numbering would break
    // its destination.
    const int page = 10 + static_cast<int>(i) * 2;
    b.SetObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + resources + " /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
    b.SetStream(page + 1, "", contents[i]);
    kids += std::to_string(page) + " 0 R ";
  }
  // Written after the loop because only then does kids name every page. The /Count is a fixed 3
  // and has to follow the length of contents.
  b.SetObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count 3 >>");
  b.SetObject(20, "<< /Type /Outlines /First 21 0 R /Last 21 0 R /Count 1 >>");
  b.SetObject(21, "<< /Title (Intro <1>) /Parent 20 0 R /Dest [10 0 R /XYZ 0 792 0] >>");
  b.SetTrailer("/Root 1 0 R");
  return b.Build();
}

// One page of text whose catalog holds CatalogEntries; with Encryptor, its
// strings are to be encrypted by the caller and the file is encrypted.
std::string LanguagePdf(const std::string& CatalogEntries, const testsupport::PdfEncryptor* Encryptor = nullptr) {
  testsupport::PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R " + CatalogEntries + " >>");
  b.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.SetObject(3,
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
              "/Contents 4 0 R >>");
  const std::string content = "BT /F1 12 Tf 72 700 Td (Konnichiwa) Tj ET";
  // In an encrypted file the content stream has to be encrypted under its own object number, here
  // 4; a plain stream would be decrypted into noise when read.
  if (Encryptor != nullptr)
    Encryptor->SetStream(b, 4, "", content);
  else
    b.SetStream(4, "", content);
  b.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  // A language string held in an object of its own, for the case whose catalog says "/Lang 6 0 R".
  // In the other cases nothing refers to it.
  b.SetObject(6, "(fr-CA)");
  if (Encryptor == nullptr) {
    b.SetTrailer("/Root 1 0 R");
  } else {
    b.SetObject(7, Encryptor->EncryptDictionary());
    b.SetTrailer("/Root 1 0 R /Encrypt 7 0 R /ID " + Encryptor->IdArray());
  }
  return b.Build();
}

// Gives the text of the first match. A path that matches nothing gives an empty string in pugixml,
// not a crash, so a missing element shows up as a failed comparison. Only text directly inside the
// element counts: "Quiet" expected at p[3] also proves that it is not wrapped in a b or i.
std::string Text(const pugi::xml_document& Doc, const char* XPath) {
  return Doc.select_node(XPath).node().text().get();
}

// Converts the three-page sample and reads the book back from disk, then compares chapters,
// navigation and package file with each other. A second conversion at the end shows that an
// existing book is not overwritten.
TEST(EpubBooks, PagesBecomeWellFormedChaptersListedInReadingOrder) {
  apptest::ScratchFolder dir;
  const fs::path out = dir.Path() / "out";
  app::TPDFLibrary library;
  app::TPDFDocumentList docs;
  docs.push_back(ListedDocument(library, dir.Write("chapters.pdf", ChaptersPdf())));
  // The empty last argument is the question whether to stop, which the cancelling test fills in;
  // left empty, the run goes to its end.
  const auto reports = app::MakeEpubBooks(docs, apptest::U16(out), {});
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_TRUE(reports[0].Converted()) << reports[0].Error;
  EXPECT_EQ(fs::path(platform::Utf16ToUtf8(reports[0].TargetFileName)), out / "chapters.epub");
  const auto entries = ReadBook(out / "chapters.epub");
  ExpectSoundBook(entries);
  const auto files = ByName(entries);

  pugi::xml_document page1, page2, ncx, opf;
  ASSERT_TRUE(page1.load_string(files.at("OPS/chapter1.html").c_str()));
  ASSERT_TRUE(page2.load_string(files.at("OPS/chapter2.html").c_str()));
  ASSERT_TRUE(ncx.load_string(files.at("OPS/toc.ncx").c_str()));
  ASSERT_TRUE(opf.load_string(files.at("OPS/content.opf").c_str()));
  // Italic wins over bold; "bold" in lower case is no style; the control
  // character reads as a blank and the markup characters come back as text.
  EXPECT_EQ(Text(page1, "/html/body/p[1]/i"), "A & B <c> \"q\"  end");
  EXPECT_EQ(Text(page1, "/html/body/p[2]/b"), "Heavy");
  EXPECT_EQ(Text(page1, "/html/body/p[3]"), "Quiet");
  // The picture, a bitmap in the file, comes as PNG before the run below it.
  EXPECT_STREQ(page1.select_node("/html/body/p[4]/img").node().attribute("src").value(), "images/1_1.png");
  EXPECT_EQ(Text(page1, "/html/body/p[5]"), "Below");
  EXPECT_EQ(Text(page1, "/html/head/title"), "Intro <1>");
  // A page without text is drawn whole.
  EXPECT_STREQ(page2.select_node("//img").node().attribute("src").value(), "images/2_00001.jpg");
  // The empty page gets the same treatment as the page with only a picture: neither has text, so
  // it too is drawn as an image.
  EXPECT_TRUE(files.count("OPS/images/3_00001.jpg"));

  std::vector<std::string> labels, orders, spine;
  for (pugi::xpath_node point : ncx.select_nodes("//navPoint")) {
    labels.push_back(point.node().child("navLabel").child("text").text().get());
    orders.push_back(point.node().attribute("playOrder").value());
  }
  for (pugi::xpath_node ref : opf.select_nodes("/package/spine/itemref"))
    spine.push_back(ref.node().attribute("idref").value());
  // Page 1 has an outline entry, so its title replaces the label i. Pages 2 and 3 have none and
  // fall back to their page labels.
  EXPECT_EQ(labels, (std::vector<std::string>{"Intro <1>", "ii", "iii"}));
  EXPECT_EQ(orders, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(spine, (std::vector<std::string>{"chapter1", "chapter2", "chapter3"}));
  EXPECT_EQ(Text(opf, "//dc:title"), "chapters");
  // No publication date: the day the book was made.
  EXPECT_TRUE(std::regex_match(Text(opf, "//dc:date"), std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
  // Navigation and package file must carry the same identifier, since reading systems use it to
  // tell that the two belong to one book.
  EXPECT_EQ(ncx.select_node("//meta[@name='dtb:uid']").node().attribute("content").value(),
            Text(opf, "//dc:identifier[@id='uuid_id']"));
  ExpectCheckerPasses(out / "chapters.epub");

  // A second book of the same file takes the next free name.
  const auto again = app::MakeEpubBooks(docs, apptest::U16(out), {});
  EXPECT_EQ(fs::path(platform::Utf16ToUtf8(again[0].TargetFileName)), out / "chapters_1.epub");
}

// A chapter's paragraphs follow the page as it is read, as a document's
// frames do: column by column, the picture where it stands.
TEST(EpubBooks, ParagraphsComeInReadingOrder) {
  apptest::ScratchFolder dir;
  const fs::path out = dir.Path() / "out";
  app::TPDFLibrary library;
  app::TPDFDocumentList docs;
  docs.push_back(ListedDocument(library, dir.Write("columns.pdf", apptest::TwoColumnsPdf(false))));
  const auto reports = app::MakeEpubBooks(docs, apptest::U16(out), {});
  ASSERT_TRUE(reports.at(0).Converted()) << reports[0].Error;
  const auto files = ByName(ReadBook(out / "columns.epub"));
  // Paragraphs of both chapters go into one list, so the order within a page and across pages is
  // checked in one comparison. A paragraph holding an image is noted as "[picture]", the mark for
  // the picture's place among the texts.
  std::vector<std::string> paragraphs;
  for (const char* chapter : {"OPS/chapter1.html", "OPS/chapter2.html"}) {
    pugi::xml_document page;
    ASSERT_TRUE(page.load_string(files.at(chapter).c_str())) << chapter;
    for (pugi::xpath_node p : page.select_nodes("/html/body/p"))
      paragraphs.push_back(p.node().child("img") ? "[picture]" : p.node().text().get());
  }
  EXPECT_EQ(paragraphs, apptest::TwoColumnsReadingOrder());
}

// A picture shown several times, on one page or on several, is one file of
// the book that every showing names; another picture keeps its own file, and
// so does the picture drawn at another size, whose file carries that size's
// resolution.
TEST(EpubBooks, APictureShownManyTimesIsOneFile) {
  testsupport::PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.SetObject(2, "<< /Type /Pages /Kids [10 0 R 12 0 R] /Count 2 >>");
  b.SetObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  // Both pictures share this dictionary, and their data is equally long and differs only in the
  // first pixel, red in one and black in the other. Telling them apart therefore takes the pixel
  // data; size and format are not enough.
  const std::string image =
      "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8";
  b.SetStream(4, image, std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12));
  b.SetStream(5, image, std::string("\x00\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12));
  const std::string resources = "/Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R /Im2 5 0 R >> >>";
  // Page 1 shows pictures five times: the first image at 50 by 50 points twice, the second image,
  // the first image again, and then the first image stretched to 100 by 50. Page 2 shows the first
  // image once more at 50 by 50.
  const std::vector<std::string> contents = {
      "BT /F1 12 Tf 72 740 Td (Marks) Tj ET q 50 0 0 50 72 600 cm /Im1 Do Q q 50 0 0 50 200 600 cm /Im1 Do Q "
      "q 50 0 0 50 72 400 cm /Im2 Do Q q 50 0 0 50 200 400 cm /Im1 Do Q q 100 0 0 50 300 200 cm /Im1 Do Q",
      "BT /F1 12 Tf 72 740 Td (More) Tj ET q 50 0 0 50 72 600 cm /Im1 Do Q"};
  for (size_t i = 0; i < contents.size(); ++i) {
    const int page = 10 + static_cast<int>(i) * 2;
    b.SetObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + resources + " /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
    b.SetStream(page + 1, "", contents[i]);
  }
  b.SetTrailer("/Root 1 0 R");
  apptest::ScratchFolder dir;
  const fs::path out = dir.Path() / "out";
  app::TPDFLibrary library;
  app::TPDFDocumentList docs;
  docs.push_back(ListedDocument(library, dir.Write("marks.pdf", b.Build())));
  const auto reports = app::MakeEpubBooks(docs, apptest::U16(out), {});
  ASSERT_TRUE(reports.at(0).Converted()) << reports[0].Error;
  const auto entries = ReadBook(out / "marks.epub");
  ExpectSoundBook(entries);
  const auto files = ByName(entries);
  std::vector<std::string> pictures, shown;
  for (const auto& [name, data] : files)
    if (name.starts_with("OPS/images/")) pictures.push_back(name);
  // A file is named by the page and place of its first showing. The second and fourth showings and
  // the one on page 2 reuse 1_1, so the numbers 2 and 4 are skipped; the other image is 1_3 and
  // the stretched one 1_5.
  EXPECT_EQ(pictures, (std::vector<std::string>{"OPS/images/1_1.png", "OPS/images/1_3.png", "OPS/images/1_5.png"}));
  for (const char* chapter : {"OPS/chapter1.html", "OPS/chapter2.html"}) {
    pugi::xml_document page;
    ASSERT_TRUE(page.load_string(files.at(chapter).c_str())) << chapter;
    for (pugi::xpath_node img : page.select_nodes("//img")) shown.push_back(img.node().attribute("src").value());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"images/1_1.png", "images/1_1.png", "images/1_3.png", "images/1_1.png",
                                             "images/1_5.png", "images/1_1.png"}));
  platform::Bitmap small, wide;
  std::string error;
  ASSERT_TRUE(platform::DecodePNG(files.at("OPS/images/1_1.png"), small, error)) << error;
  ASSERT_TRUE(platform::DecodePNG(files.at("OPS/images/1_5.png"), wide, error)) << error;
  // Both files hold 2 by 2 pixels. Drawn 100 points wide instead of 50, the same two pixels cover
  // twice the width, so the horizontal resolution halves, from about 113 to about 57 pixels per
  // metre. Both are 50 points high, so the vertical one stays equal.
  EXPECT_LT(wide.XPelsPerMeter, small.XPelsPerMeter);
  EXPECT_EQ(wide.YPelsPerMeter, small.YPelsPerMeter);
  ExpectCheckerPasses(out / "marks.epub");
}

// The cover is set so that the book also has a cover page, one more part that must take the
// document's language. ExpectSoundBook compares the language attributes; the search below then
// looks through the raw bytes of each file for a leftover default, in both spellings.
TEST(EpubBooks, DocumentLanguageNamesEveryPartOfTheBook) {
  apptest::ScratchFolder dir;
  app::TPDFLibrary library;
  app::TPDFDocumentList docs;
  docs.push_back(ListedDocument(library, dir.Write("ja.pdf", LanguagePdf("/Lang (ja)"))));
  const fs::path cover = dir.Write("cover.jpg", testsupport::WriteJPEG(8, 8, 1, std::string(64, '\x80'), 90, false));
  docs[0]->SetCoverFile(apptest::U16(cover));
  const auto reports = app::MakeEpubBooks(docs, apptest::U16(dir.Path() / "out"), {});
  ASSERT_TRUE(reports[0].Converted()) << reports[0].Error;
  const fs::path book = dir.Path() / "out" / "ja.epub";
  const auto entries = ReadBook(book);
  ExpectSoundBook(entries, "ja");
  const auto files = ByName(entries);
  // Asserted before the loop: without a cover page the loop would pass without having looked at
  // it.
  ASSERT_TRUE(files.count("OPS/coverpage.html"));
  for (const auto& [name, data] : files) {
    EXPECT_EQ(data.find("en-US"), std::string::npos) << name;
    EXPECT_EQ(data.find("en_US"), std::string::npos) << name;
  }
  ExpectCheckerPasses(book);
}

// The catalog's language as the book takes it: a well-formed tag as the
// document gives it, whatever its string's encoding; anything else falls back.
TEST(EpubBooks, BookLanguageIsTheCatalogsTagOrTheDefault) {
  // Well-formed subtag by subtag, but longer than any tag in use.
  std::string overLong = "en";
  // Ten subtags of eight letters, each with its hyphen, make 2 + 10 * 9 = 92 characters. Every
  // subtag keeps the limit of eight, so only the total length can be the reason for refusing it.
  for (int i = 0; i < 10; ++i) overLong += "-abcdefgh";
  // Each row pairs catalog entries with the language expected of the book, "en-US" being the
  // default. Refused are empty or blank strings, a leading blank, an underscore, an empty subtag
  // as in "en--GB", a subtag of 20 letters, and a single-letter subtag with nothing after it, as
  // in "de-u". A PDF name such as /ja is no string and is refused too.
  const struct {
    std::string Entries;
    std::string Expected;
  } cases[] = {
      {"", "en-US"},
      {"/Lang (ja-JP)", "ja-JP"},
      {"/Lang (en-GB)", "en-GB"},
      {"/Lang <FEFF00640065002D00430048>", "de-CH"},
      {"/Lang 6 0 R", "fr-CA"},
      {"/Lang (zh-Hant-TW)", "zh-Hant-TW"},
      {"/Lang (es-419)", "es-419"},
      {"/Lang (sl-rozaj-biske-1994)", "sl-rozaj-biske-1994"},
      {"/Lang (de-DE-u-co-phonebk-x-private)", "de-DE-u-co-phonebk-x-private"},
      {"/Lang (x-whatever)", "x-whatever"},
      {"/Lang ()", "en-US"},
      {"/Lang (12)", "en-US"},
      {"/Lang (  )", "en-US"},
      {"/Lang ( ja)", "en-US"},
      {"/Lang (" + std::string(20, 'x') + ")", "en-US"},
      {"/Lang (ja_JP)", "en-US"},
      {"/Lang (en-)", "en-US"},
      {"/Lang (en--GB)", "en-US"},
      {"/Lang (de-u)", "en-US"},
      {"/Lang (en-x)", "en-US"},
      {"/Lang (" + overLong + ")", "en-US"},
      {"/Lang <FEFF65E5672C>", "en-US"},
      {"/Lang /ja", "en-US"},
  };
  apptest::ScratchFolder dir;
  app::TPDFLibrary library;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Entries);
    app::TPDFDocument doc(&library);
    doc.LoadPDFFromFile(apptest::U16(dir.Write("lang.pdf", LanguagePdf(c.Entries))), u"");
    // Without this, a file that failed to load could yield the default and let the fallback rows
    // pass for the wrong reason.
    ASSERT_TRUE(doc.Loaded());
    EXPECT_EQ(app::BookLanguage(doc), c.Expected);
  }
  // An encrypted document's language is read like its other strings.
  const testsupport::PdfEncryptor encryptor(testsupport::EncryptionSetup{});
  app::TPDFDocument doc(&library);
  // The 1 handed to the encryptor is the number of the catalog, the object in which the string
  // stands. The file is opened with an empty password.
  doc.LoadPDFFromFile(
      apptest::U16(dir.Write("locked.pdf", LanguagePdf("/Lang " + encryptor.String(1, "ja"), &encryptor))), u"");
  ASSERT_TRUE(doc.Loaded());
  EXPECT_EQ(app::BookLanguage(doc), "ja");
}

// Both documents are loaded before any book is made, so making the first one has to go back to its
// file. The check for "Beta" would catch a chapter taken from the wrong document.
TEST(EpubBooks, EachBookComesFromItsOwnFile) {
  apptest::ScratchFolder dir;
  app::TPDFLibrary library;
  app::TPDFDocumentList docs;
  docs.push_back(ListedDocument(library, dir.Write("alpha.pdf", apptest::OneLinePdf("Alpha"))));
  docs.push_back(ListedDocument(library, dir.Write("beta.pdf", apptest::OneLinePdf("Beta"))));
  // The engine holds the last file loaded; the first book is still of its own file.
  const auto reports = app::MakeEpubBooks(docs, apptest::U16(dir.Path()), {});
  ASSERT_TRUE(reports[0].Converted()) << reports[0].Error;
  // Indexing the map gives an empty string when the chapter is missing, so the search for "Alpha"
  // fails as a normal test result instead of throwing.
  const std::string chapter = ByName(ReadBook(dir.Path() / "alpha.epub"))["OPS/chapter1.html"];
  EXPECT_NE(chapter.find("Alpha"), std::string::npos);
  EXPECT_EQ(chapter.find("Beta"), std::string::npos);
}

TEST(EpubBooks, PictureLeftOutIsNamedInAWarning) {
  // The first picture declares 2000 * 1000 = 2,000,000 bytes of grey pixels and brings three. The
  // second claims to be a JPEG and its data is none. They fail at different stages, hence the two
  // wordings.
  const struct {
    const char* Entries;
    const char* Data;
    const char* Told;
  } cases[] = {
      {"/Width 2000 /Height 1000 /ColorSpace /DeviceGray /BitsPerComponent 8", "abc",
       "image object 6: image undecodable; left out"},
      // Handed on as it is, and no picture format the book can hold.
      {"/Width 64 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode", "no JPEG here",
       "page 1: a picture was left out (its data could not be read or saved)"},
  };
  for (const auto& c : cases) {
    apptest::ScratchFolder dir;
    app::TPDFLibrary library;
    app::TPDFDocumentList docs;
    docs.push_back(ListedDocument(library, dir.Write("u.pdf", apptest::PicturePdf(c.Entries, c.Data))));
    const auto reports = app::MakeEpubBooks(docs, apptest::U16(dir.Path()), {});
    ASSERT_TRUE(reports[0].Converted()) << reports[0].Error;
    // The whole list is compared, so a lost picture must be told exactly once and with no other
    // warning beside it. The book still counts as converted.
    EXPECT_EQ(reports[0].Warnings, (std::vector<std::string>{c.Told}));
  }
}

// Two pages of text and an outline of Items sibling entries: the first
// "One" to page 1, then entries to page 1, the last "Last" to page 2.
std::string LongOutlinePdf(int Items) {
  testsupport::PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R >>");
  b.SetObject(2, "<< /Type /Pages /Kids [10 0 R 12 0 R] /Count 2 >>");
  b.SetObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (const int page : {10, 12}) {
    b.SetObject(page,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                "/Contents " +
                    std::to_string(page + 1) + " 0 R >>");
    b.SetStream(page + 1, "", "BT /F1 12 Tf 72 700 Td (Text) Tj ET");
  }
  // Entries start at 100 to stay clear of the pages and their contents, 10 to 13, and of the
  // outline root, 20. With Items at 3 they are objects 100, 101 and 102.
  constexpr int kFirst = 100;
  const int last = kFirst + Items - 1;
  b.SetObject(20, "<< /Type /Outlines /First " + std::to_string(kFirst) + " 0 R /Last " + std::to_string(last) +
                      " 0 R /Count " + std::to_string(Items) + " >>");
  for (int item = kFirst; item <= last; ++item) {
    const std::string title = item == kFirst ? "One" : item == last ? "Last" : "Entry";
    // The entries form a chain through /Next, and the last one must not have it, or the chain
    // would lead to an object that does not exist.
    const std::string next = item < last ? " /Next " + std::to_string(item + 1) + " 0 R" : "";
    b.SetObject(item, "<< /Title (" + title + ") /Parent 20 0 R" + next + " /Dest [" + (item == last ? "12" : "10") +
                          " 0 R /Fit] >>");
  }
  b.SetTrailer("/Root 1 0 R");
  return b.Build();
}

// The chapters take their names from the outline's first kMaxBookOutlines
// entries; the rest are left out, with a warning.
TEST(EpubBooks, LongOutlineIsCutWithAWarning) {
  const std::string cut = "the outline has more than " + std::to_string(app::kMaxBookOutlines) +
                          " entries; only the first " + std::to_string(app::kMaxBookOutlines) +
                          " name the book's chapters";
  // Exactly at the limit, the last entry is still read and names page 2 "Last". One entry more
  // pushes it out, so page 2 falls back to its number, "2", and the warning appears. Page 1 is
  // "One" in both, the first of the many entries that point to it.
  const struct {
    int Items;
    const char* SecondLabel;
    std::vector<std::string> Warnings;
  } cases[] = {
      {app::kMaxBookOutlines, "Last", {}},
      {app::kMaxBookOutlines + 1, "2", {cut}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Items);
    apptest::ScratchFolder dir;
    app::TPDFLibrary library;
    app::TPDFDocumentList docs;
    docs.push_back(ListedDocument(library, dir.Write("long.pdf", LongOutlinePdf(c.Items))));
    const auto reports = app::MakeEpubBooks(docs, apptest::U16(dir.Path()), {});
    ASSERT_TRUE(reports[0].Converted()) << reports[0].Error;
    EXPECT_EQ(reports[0].Warnings, c.Warnings);
    // The same size is expected in both cases: the document's own list is already cut at the
    // limit, not just the book's navigation.
    EXPECT_EQ(docs[0]->Outlines().size(), static_cast<size_t>(app::kMaxBookOutlines));
    pugi::xml_document ncx;
    ASSERT_TRUE(ncx.load_string(ByName(ReadBook(dir.Path() / "long.epub"))["OPS/toc.ncx"].c_str()));
    std::vector<std::string> labels;
    for (pugi::xpath_node point : ncx.select_nodes("//navPoint"))
      labels.push_back(point.node().child("navLabel").child("text").text().get());
    EXPECT_EQ(labels, (std::vector<std::string>{"One", c.SecondLabel}));
  }
}

TEST(EpubBooks, CorpusFileOfThreePagesGivesACheckedBookWithCover) {
  DOCOVIA_CORPUS_OR_SKIP();
  std::string name;
  // Takes the first file in the manifest with three pages and no password, which the manifest
  // writes as "-". Testing that name is still empty keeps later matches from replacing it.
  for (const auto& entry : testsupport::CorpusManifest())
    if (entry.Pages == 3 && entry.UserPassword == "-" && name.empty()) name = entry.File;
  if (name.empty()) GTEST_SKIP() << "no three-page file without password in the corpus";
  apptest::ScratchFolder dir;
  app::TPDFLibrary library;
  app::TPDFDocumentList docs;
  docs.push_back(ListedDocument(library, testsupport::CorpusDir() / name));
  // The extension is in capitals on purpose: the book is expected to hold the cover as "cover.jpg"
  // and still to recognise it as a JPEG.
  const fs::path cover = dir.Write("cover.JPG", testsupport::WriteJPEG(8, 8, 1, std::string(64, '\x80'), 90, false));
  docs[0]->SetCoverFile(apptest::U16(cover));
  const auto reports = app::MakeEpubBooks(docs, apptest::U16(dir.Path() / "out"), {});
  ASSERT_TRUE(reports[0].Converted()) << reports[0].Error;
  // The path comes from the report because the corpus file, and with it the book's name, is not
  // known beforehand.
  const fs::path book = platform::Utf16ToUtf8(reports[0].TargetFileName);
  const auto entries = ReadBook(book);
  ExpectSoundBook(entries);
  const auto files = ByName(entries);
  for (const char* part : {"OPS/chapter1.html", "OPS/chapter2.html", "OPS/chapter3.html", "OPS/toc.ncx",
                           "OPS/coverpage.html", "OPS/images/cover.jpg", "META-INF/container.xml"})
    EXPECT_TRUE(files.count(part)) << part;
  EXPECT_FALSE(files.count("OPS/chapter4.html"));
  EXPECT_NE(files.at("OPS/toc.ncx").find("coverpage.html"), std::string::npos);
  ExpectCheckerPasses(book);
}

// Input that gives no book, or a book of what can be read, never a crash;
// the output folder holds nothing but finished books.
TEST(EpubBooks, DamagedOrEmptyInputFailsCleanly) {
  const std::string good = apptest::OneLinePdf("Fine");
  std::string hugeText;
  // Heights run from 780 down to 21 and then start again, so all 3000 lines start within the
  // page's 792 points. Each line has 80 letters and three characters that need escaping, about
  // 249,000 characters in one chapter.
  for (int i = 0; i < 3000; ++i)
    hugeText += "BT /F1 10 Tf 20 " + std::to_string(780 - i % 760) + " Td (" + std::string(80, 'x') + "<&>) Tj ET ";
  testsupport::PdfBuilder noPages;
  noPages.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  noPages.SetObject(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  noPages.SetTrailer("/Root 1 0 R");
  // First and Last go to ListedDocument as they are, and Converted says whether a book is
  // expected. A range that merely runs past the end, 1 to 40 of one page, gives the pages there
  // are; one that lies wholly outside, 5 to 9, gives no book.
  struct Case {
    const char* Name;
    std::string Bytes;
    int32_t First, Last;
    bool Converted;
  };
  const Case cases[] = {
      {"not a PDF", "no PDF at all", 1, 1, false},
      {"cut in half", good.substr(0, good.size() / 2), 1, 1, true},
      {"no pages", noPages.Build(), 1, 1, false},
      {"range past the last page", good, 5, 9, false},
      {"range running past the last page", good, 1, 40, true},
      {"huge text", apptest::BuildPdf({{612, 792, hugeText}}), 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    apptest::ScratchFolder dir;
    app::TPDFLibrary library;
    app::TPDFDocumentList docs;
    docs.push_back(ListedDocument(library, dir.Write("in.pdf", c.Bytes), c.First, c.Last));
    const auto reports = app::MakeEpubBooks(docs, apptest::U16(dir.Path() / "out"), {});
    EXPECT_EQ(reports[0].Converted(), c.Converted) << reports[0].Error;
    // A folder made for a book that never came goes again.
    EXPECT_EQ(fs::exists(dir.Path() / "out"), c.Converted);
    EXPECT_EQ(dir.Files("out"), c.Converted ? std::vector<std::string>{"in.epub"} : std::vector<std::string>{});
    // A book made from damaged input has to meet the same checks as any other, so a partly
    // readable file may cost content but not form.
    if (c.Converted) ExpectSoundBook(ReadBook(dir.Path() / "out" / "in.epub"));
  }
}

TEST(EpubBooks, CancelledBookLeavesNothing) {
  apptest::ScratchFolder dir;
  const fs::path file = dir.Write("three.pdf", ChaptersPdf());
  // Cancelled before the first document, among the pages, after the chapters.
  for (int answers : {0, 3, 8, 12}) {
    SCOPED_TRACE(answers);
    app::TPDFLibrary library;
    app::TPDFDocumentList docs;
    docs.push_back(ListedDocument(library, file));
    // Counts the questions put by the conversion. The callback answers no to the first answers of
    // them and yes from then on: with 3, the fourth question stops the run. A full run must ask
    // more than 12 times, or the last case would finish its book and fail the test.
    int asked = 0;
    const auto reports = app::MakeEpubBooks(docs, apptest::U16(dir.Path() / "out"), [&] { return asked++ >= answers; });
    EXPECT_EQ(reports[0].Error, app::kInterrupted);
    EXPECT_TRUE(dir.Files("out").empty());
  }
}

}  // namespace

namespace app {
namespace {

TEST(EpubBooks, AFolderOfBookFilesZipsWithItsMimetypeFirstAndStored) {
  // The process number in the name keeps test runs that go on at the same time out of each other's
  // folder.
  const fs::path work = fs::temp_directory_path() / ("dcv-zipfolder-" + std::to_string(::getpid()));
  fs::create_directories(work / "OPS" / "css");
  // Capitals sort before small letters, so "mimetype" comes last in this map and is also written
  // last. It can be first in the archive only if the packing puts it there.
  const std::map<std::string, std::string> files = {
      {"OPS/a.xhtml", "<html/>"}, {"OPS/css/main.css", "p{}"}, {"mimetype", "application/epub+zip"}};
  // Each stream is a temporary that closes at the end of its statement, so the bytes are on disk
  // before the folder is packed. The folders have to exist already, as a stream does not create
  // them.
  for (const auto& [path, bytes] : files) std::ofstream(work / path, std::ios::binary) << bytes;
  // The archive is placed beside the folder, not in it, so that it cannot become part of its own
  // content.
  const fs::path target = work.string() + ".epub";
  TEpubMaker maker;
  ASSERT_TRUE(maker.ZipFolder(platform::NameOfPath(work.string()), platform::NameOfPath(target.string())));
  const std::vector<BookEntry> entries = ReadBook(target);
  // Three files and three entries: the folders OPS and OPS/css get no entries of their own.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Name, "mimetype");
  EXPECT_TRUE(entries[0].Stored);
  EXPECT_EQ(ByName(entries), files);
  fs::remove_all(work);
  fs::remove(target);
}

// The packing asks whether to stop as it goes through the data, not only
// before it starts: a large book's pictures take seconds to pack.
TEST(EpubBooks, PackingStopsOnceCancelled) {
  const fs::path work = fs::temp_directory_path() / ("dcv-zipstop-" + std::to_string(::getpid()));
  fs::create_directories(work);
  // The fixed seed gives the same bytes on every run. Random data hardly compresses, so the
  // packing has real work to do on the whole 4 MiB.
  std::mt19937 random(7);
  std::string noise(4 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::ofstream(work / "mimetype", std::ios::binary) << "application/epub+zip";
  std::ofstream(work / "picture.jpg", std::ios::binary) << noise;
  const fs::path target = work.string() + ".epub";
  // Runs one packing and returns its error, or an empty string on success. The callback says no
  // until question number CancelFrom and yes from there on, while Asked, passed by reference,
  // tells the caller how many questions were put.
  const auto zip = [&](int CancelFrom, int& Asked) {
    TEpubMaker maker;
    Asked = 0;
    const bool zipped = maker.ZipFolder(platform::NameOfPath(work.string()), platform::NameOfPath(target.string()),
                                        [&] { return ++Asked >= CancelFrom; });
    return zipped ? std::string() : maker.Error();
  };
  int asked = 0;
  // The limit is never reached, so this run completes and measures how often a full packing asks.
  ASSERT_EQ(zip(INT32_MAX, asked), "");
  EXPECT_GE(asked, 16);
  // CancelFrom is passed by value, so half the measured count is fixed before the lambda sets
  // asked back to 0. If the full run asked 40 times, this one is stopped at question 20, in the
  // middle of the packing.
  EXPECT_EQ(zip(asked / 2, asked), "cancelled");
  fs::remove_all(work);
  fs::remove(target);
}

}  // namespace
}  // namespace app
