/*
 * Builds an ePub 2 book from a document and packs it as a ZIP archive. CreateIt drives the work:
 * WriteBook puts the book's files into FBook, ZipBook packs them into a nameless temporary
 * archive, and TOutputFile brings that into the output folder. The steps share FChapters, FImages,
 * FHasCover and fUUIDCode, which the navigation and package files read, so the chapters and the
 * cover have to be written before those two. Failures that end the book go through Fail, which
 * keeps the first reason. ZipFolder is a second way in, packing a folder that already exists.
 */
#include "app/epub_maker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/epub_style.h"
#include "app/epub_xml.h"
#include "app/language_tag.h"
#include "app/output_file.h"
#include "platform/codecs/zip_file_target.h"
#include "platform/codecs/zip_library.h"
#include "platform/drawing/graphic.h"
#include "platform/runtime/anonymous_file.h"
#include "platform/runtime/file.h"
#include "platform/runtime/random.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMimeType = "application/epub+zip";
// The full-path has to name the very path at which WriteBook has the package file written, or a
// reader cannot find the book's contents.
constexpr const char* kContainer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?> \r\n<container version=\"1.0\" "
    "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\r\n<rootfiles>\r\n<rootfile "
    "full-path=\"OPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\r\n</rootfiles>\r\n</container>";
constexpr const char* kNcxNamespace = "http://www.daisy.org/z3986/2005/ncx/";
// Used twice in the package file: as its default namespace and for the "opf:" prefix of attributes
// such as opf:scheme.
constexpr const char* kOpfNamespace = "http://www.idpf.org/2007/opf";
constexpr const char* kXhtmlMime = "application/xhtml+xml";

fs::path PathOf(const std::u16string& Name) { return fs::path(platform::PathOfName(Name)); }

bool Canceled(const TCancelFunc& IsCanceled) { return IsCanceled && IsCanceled(); }

// The archive library's question whether to stop packing, put to a TCancelFunc.
int AskCanceled(zip_t* /*Archive*/, void* IsCanceled) {
  // A non-zero answer makes the library give up the close in progress. The pointer is the one
  // ZipBook registered, so its function must live until the archive is closed or discarded.
  return Canceled(*static_cast<const TCancelFunc*>(IsCanceled)) ? 1 : 0;
}

std::string Decimal(int32_t Value) { return std::to_string(Value); }
std::string ChapterName(int32_t N) { return "chapter" + Decimal(N); }

// A new random identifier in the usual form of a GUID, without braces.
std::u16string NewGuidText() {
  uint8_t b[16];
  platform::RandomBytes(b, sizeof b);
  // Marks the number as a version 4 (random) UUID: the high half of byte 6 becomes 4, so 0xA7
  // turns into 0x47.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  // The top two bits of byte 8 become 10, the standard variant, so 0xFF turns into 0xBF and the
  // digit written there is 8, 9, A or B.
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  // 32 hex digits, 4 hyphens and the closing null.
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return platform::Utf8ToUtf16(text);
}

// The current date in UTC as YYYY-MM-DD, which near midnight can differ from the local date. Month
// and day are padded, as in "2024-03-07".
std::string Today() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day date{today};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

// A pugi node is a handle into its document, so passing it by value still changes the one tree.
// The text is copied, and markup characters in it are escaped when the document is written out.
pugi::xml_node AddTextElement(pugi::xml_node Parent, const char* Name, const std::string& Text) {
  pugi::xml_node node = Parent.append_child(Name);
  node.text() = Text.c_str();
  return node;
}

void AddMeta(pugi::xml_node Head, const char* Name, const std::string& Content) {
  pugi::xml_node meta = Head.append_child("meta");
  meta.append_attribute("name") = Name;
  meta.append_attribute("content") = Content.c_str();
}

// Src is relative to the folder of the navigation file, hence a bare "chapter1.html" for a file
// kept at "OPS/chapter1.html".
void AddNavPoint(pugi::xml_node NavMap, const std::string& Id, int32_t PlayOrder, const std::string& Label,
                 const std::string& Src) {
  pugi::xml_node point = NavMap.append_child("navPoint");
  point.append_attribute("id") = Id.c_str();
  point.append_attribute("playOrder") = Decimal(PlayOrder).c_str();
  AddTextElement(point.append_child("navLabel"), "text", Label);
  point.append_child("content").append_attribute("src") = Src.c_str();
}

// Id must be unique within the manifest, since the spine refers to the items by it.
void AddItem(pugi::xml_node Manifest, const std::string& Href, const std::string& Id, const std::string& Mime) {
  pugi::xml_node item = Manifest.append_child("item");
  item.append_attribute("href") = Href.c_str();
  item.append_attribute("id") = Id.c_str();
  item.append_attribute("media-type") = Mime.c_str();
}

void AddReference(pugi::xml_node Guide, const std::string& Title, const std::string& Href) {
  pugi::xml_node reference = Guide.append_child("reference");
  reference.append_attribute("type") = "text";
  reference.append_attribute("title") = Title.c_str();
  reference.append_attribute("href") = Href.c_str();
}

// A simple metadata element, left out when its value is empty.
void AddDublinCore(pugi::xml_node Metadata, const char* Name, const std::u16string& Value) {
  if (!Value.empty()) AddTextElement(Metadata, Name, XmlText(Value));
}

}  // namespace

// The document's own title wins; next comes the file name without its folder, and "Untitled"
// stands for a document that is no PDF or has no file name.
std::u16string BookTitle(const TDocument& Doc) {
  if (!Doc.Title.empty()) return Doc.Title;
  const auto* pdf = dynamic_cast<const TPDFDocument*>(&Doc);
  if (pdf == nullptr || pdf->Filename().empty()) return u"Untitled";
  fs::path name = PathOf(pdf->Filename()).filename();
  std::string text = name.string();
  // "report.pdf" has 10 characters and is cut to the 6 of "report". The length test keeps a name
  // that is nothing but the ending from becoming an empty title.
  if (text.size() > 4 && fs::path(text).extension() == ".pdf") text.resize(text.size() - 4);
  return platform::Utf8ToUtf16(text);
}

std::string BookLanguage(const TDocument& Doc) {
  // A language that is not a well-formed tag is replaced by the default, so the book's files do
  // not carry free text as their language.
  return IsLanguageTag(Doc.Language) ? platform::Utf16ToUtf8(Doc.Language) : kDefaultBookLanguage;
}

// The first error stays, so a caller may add a general message after a precise one without hiding
// it. The result is false in each case, which lets a failing step end with "return Fail(...)".
bool TEpubMaker::Fail(const std::string& Error) {
  if (FError.empty()) FError = Error;
  return false;
}

bool TEpubMaker::CreateIt(TDocument& Doc, const std::u16string& EpubFilename, const TCancelFunc& IsCanceled) {
  // Everything an earlier book left is cleared, so one maker can make several books in turn
  // without mixing their chapters, pictures or errors.
  FFilename = EpubFilename;
  fUUIDCode.clear();
  FImages.clear();
  FChapters.clear();
  FHasCover = false;
  FError.clear();
  if (EpubFilename.empty()) return Fail("no book file named");
  std::string problem;
  // The book's files and the archive have no name, so that a run killed
  // outright leaves nothing in the temporary folder; only the finished book
  // is named, in the output folder.
  if (!FBook.Open(problem)) return Fail(problem);
  const platform::TAnonymousFile archive = platform::TAnonymousFile::Temporary(&problem);
  if (!archive.Valid()) return Fail(problem);
  // ZipBook runs only on a complete book. It reads the book's files out of FBook, which therefore
  // must stay open until it has returned.
  bool written = WriteBook(Doc, IsCanceled) && ZipBook(archive.Handle(), IsCanceled);
  if (written) {
    TOutputFile output(EpubFilename);
    written = output.Commit(archive.Path(), problem) || Fail(problem);
    // The name really taken, which may differ from the one asked for; callers read it through
    // Filename() to report or delete the book. After a failure the requested name stays.
    if (written) FFilename = output.ReservedName();
  }
  // Lets go of the book's files, whether the book was written or not.
  FBook = TBookFiles();
  return written;
}

bool TEpubMaker::WriteBook(TDocument& Doc, const TCancelFunc& IsCanceled) {
  // True only when cancelled: Fail records the reason and returns false, which is turned round
  // here. Without a cancel, Fail is not called and no error is set.
  const auto stopped = [&] { return Canceled(IsCanceled) && !Fail("cancelled"); };
  if (!WriteFrame()) return Fail("cannot write into the temporary folder");
  auto* pdf = dynamic_cast<TPDFDocument*>(&Doc);
  // WriteChapters returns false for a cancel only, so the one message fits both cases. A document
  // that is no PDF passes this line without chapters and ends at the next check.
  if (stopped() || (pdf != nullptr && !WriteChapters(*pdf, IsCanceled))) return Fail("cancelled");
  if (FChapters.empty()) return Fail("no page of the range could be written");
  if (stopped()) return false;
  // Has to come before the navigation and package files, as both list the cover only when
  // FHasCover is set. A missing cover does not fail the book.
  FHasCover = WriteCoverPage(Doc);
  // Written before the package file, because it makes the identifier that both files must share.
  if (!WriteTocNcx(Doc, "OPS/toc.ncx")) return Fail("cannot write the navigation file");
  if (stopped()) return false;
  if (!WriteContentOpf(Doc, "OPS/content.opf")) return Fail("cannot write the package file");
  if (stopped()) return false;
  if (!WriteMainCss("OPS/css/main.css")) return Fail("cannot write the style sheet");
  return !stopped();
}

bool TEpubMaker::WriteFrame() {
  return FBook.Write("mimetype", kMimeType) && FBook.Write("META-INF/container.xml", kContainer);
}

bool TEpubMaker::WriteChapters(TPDFDocument& Doc, const TCancelFunc& IsCanceled) {
  // Chapters are numbered from 1 by their place in the range, not by page number: pages 5 to 7
  // become chapter1 to chapter3. If page 6 gives nothing, its number is left unused and chapter1
  // and chapter3 remain.
  int32_t n = 1;
  for (int32_t page = Doc.FirstRangePage(); page <= Doc.LastRangePage(); ++page, ++n) {
    if (Canceled(IsCanceled)) return false;
    WriteChapter(Doc, page, n);
    // A stop that came during the page may have cut its reading short.
    if (Canceled(IsCanceled)) return false;
    // Reported also for a page that gave no chapter, so progress runs through the whole range.
    if (OnPageWritten) OnPageWritten(page);
  }
  return true;
}

void TEpubMaker::WriteChapter(TPDFDocument& Doc, int32_t Page, int32_t N) {
  // FImages gathers pictures over all pages, and the package file later lists what is in it. The
  // folder given here must match the "images/" paths used there.
  const std::u16string html = Doc.PageToHtml(FImages, FBook, u"OPS/images", {}, Page);
  // A page without HTML or whose file cannot be written is passed over rather than failing the
  // book. It gets no entry in FChapters, so navigation, manifest and spine never name a file that
  // was not written.
  if (html.empty() || !FBook.Write("OPS/" + ChapterName(N) + ".html", platform::Utf16ToUtf8(html))) return;
  // A page without a label or outline title is named by its number.
  const std::u16string label = Doc.GetPageLabel(Page);
  FChapters.push_back({N, label.empty() ? platform::Utf8ToUtf16(Decimal(Page)) : label});
}

bool TEpubMaker::WriteTocNcx(TDocument& Doc, const std::string& Path) {
  // Always a new identifier, replacing any that was there. WriteContentOpf then reuses it, which
  // makes dtb:uid here equal to the package's dc:identifier, as readers expect.
  fUUIDCode = NewGuidText();
  pugi::xml_document doc;
  pugi::xml_node ncx = doc.append_child("ncx");
  ncx.append_attribute("version") = "2005-1";
  ncx.append_attribute("xml:lang") = BookLanguage(Doc).c_str();
  ncx.append_attribute("xmlns") = kNcxNamespace;
  pugi::xml_node head = ncx.append_child("head");
  AddMeta(head, "dtb:uid", platform::Utf16ToUtf8(fUUIDCode));
  // The navigation is a flat list, so its depth is 1.
  AddMeta(head, "dtb:depth", "1");
  AddMeta(head, "dtb:totalPageCount", "0");
  AddMeta(head, "dtb:maxPageNumber", "0");
  AddTextElement(ncx.append_child("docTitle"), "text", XmlText(BookTitle(Doc)));
  AddTextElement(ncx.append_child("docAuthor"), "text", XmlText(Doc.Author));
  pugi::xml_node navMap = ncx.append_child("navMap");
  // Play orders count from 1 in reading order, the cover first.
  int32_t order = 1;
  // The counter gives orders without gaps even where chapter numbers have them: with a cover,
  // chapter1 and chapter3 get 2 and 3; without one, 1 and 2.
  if (FHasCover) AddNavPoint(navMap, "coverpage", order++, "Cover", "coverpage.html");
  for (const TChapter& chapter : FChapters)
    AddNavPoint(navMap, ChapterName(chapter.Number), order++, XmlText(chapter.Label),
                ChapterName(chapter.Number) + ".html");
  return FBook.Write(Path, XmlDocumentText(doc));
}

bool TEpubMaker::WriteContentOpf(TDocument& Doc, const std::string& Path) {
  // Only when the navigation file has not set one; a new identifier at this point would part the
  // two files.
  if (fUUIDCode.empty()) fUUIDCode = NewGuidText();
  pugi::xml_document doc;
  pugi::xml_node package = doc.append_child("package");
  package.append_attribute("xmlns") = kOpfNamespace;
  package.append_attribute("unique-identifier") = "uuid_id";
  package.append_attribute("version") = "2.0";
  pugi::xml_node metadata = package.append_child("metadata");
  metadata.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  metadata.append_attribute("xmlns:opf") = kOpfNamespace;
  metadata.append_attribute("xmlns:dcterms") = "http://purl.org/dc/terms/";
  metadata.append_attribute("xmlns:docovia") = "https://www.docovia.example/epub/metadata";
  metadata.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
  pugi::xml_node id = AddTextElement(metadata, "dc:identifier", platform::Utf16ToUtf8(fUUIDCode));
  // Must equal the package's unique-identifier attribute, which picks this dc:identifier as the
  // book's own. The ISBN below is a second dc:identifier without that id.
  id.append_attribute("id") = "uuid_id";
  id.append_attribute("opf:scheme") = "uuid";
  AddTextElement(metadata, "dc:title", XmlText(BookTitle(Doc)));
  if (!Doc.Author.empty()) {
    pugi::xml_node creator = AddTextElement(metadata, "dc:creator", XmlText(Doc.Author));
    creator.append_attribute("opf:file-as") = XmlText(Doc.Author).c_str();
    creator.append_attribute("opf:role") = "aut";
  }
  AddTextElement(metadata, "dc:language", BookLanguage(Doc));
  AddDublinCore(metadata, "dc:description", Doc.Description);
  AddDublinCore(metadata, "dc:publisher", Doc.Publisher);
  if (!Doc.ISBN.empty())
    AddTextElement(metadata, "dc:identifier", XmlText(Doc.ISBN)).append_attribute("opf:scheme") = "ISBN";
  AddDublinCore(metadata, "dc:subject", Doc.Subject);
  // A given date is passed on without being checked as a date; only an empty one is replaced by
  // today's.
  const std::string date = Doc.PublicationDate.empty() ? Today() : XmlText(Doc.PublicationDate);
  AddTextElement(metadata, "dc:date", date).append_attribute("opf:event") = "publication";

  // The three sections are created first, in the order the package format asks for, and then
  // filled side by side, so that each chapter is handled in one pass.
  pugi::xml_node manifest = package.append_child("manifest");
  pugi::xml_node spine = package.append_child("spine");
  // Refers to the manifest id given to "toc.ncx" further down; the two have to change together.
  spine.append_attribute("toc") = "ncx";
  pugi::xml_node guide = package.append_child("guide");
  if (FHasCover) {
    AddItem(manifest, "images/cover.jpg", "cover", "image/jpeg");
    AddItem(manifest, "coverpage.html", "coverpage", kXhtmlMime);
    // Put in before the chapters, because the order of the spine is the reading order.
    spine.append_child("itemref").append_attribute("idref") = "coverpage";
    AddReference(guide, "cover", "coverpage.html");
  }
  for (const TChapter& chapter : FChapters) {
    const std::string name = ChapterName(chapter.Number);
    AddItem(manifest, name + ".html", name, kXhtmlMime);
    // The idref repeats the manifest id of the same chapter; a spine entry without a matching item
    // would make the package invalid.
    spine.append_child("itemref").append_attribute("idref") = name.c_str();
    AddReference(guide, XmlText(chapter.Label), name + ".html");
  }
  // Pictures get the ids "id2", "id3" and so on, which cannot clash with "cover", "ncx", "css" or
  // the "chapterN" ids.
  int32_t k = 2;
  for (const auto& [file, type] : FImages)
    AddItem(manifest, "images/" + PathOf(file).filename().string(), "id" + Decimal(k++),
            platform::Utf16ToUtf8(ImageTypeToMime(type)));
  AddItem(manifest, "toc.ncx", "ncx", "application/x-dtbncx+xml");
  AddItem(manifest, "css/main.css", "css", "text/css");
  return FBook.Write(Path, XmlDocumentText(doc));
}

bool TEpubMaker::WriteMainCss(const std::string& Path) { return FBook.Write(Path, MainCss()); }

// False means a book without a cover, not a failed one, so no error is recorded. True promises
// that both the picture and its page are in FBook, which is what the two entries in the manifest
// rely on.
bool TEpubMaker::WriteCoverPage(TDocument& Doc) {
  auto* pdf = dynamic_cast<TPDFDocument*>(&Doc);
  if (pdf == nullptr || !pdf->hasCaver()) return false;
  // Only a JPEG may stand where the package promises one.
  if (GetImageTypeOfFile(pdf->CoverFile()) != TImageType::ifJPG) return false;
  if (!FBook.Copy("OPS/images/cover.jpg", pdf->CoverFile())) return false;
  pugi::xml_document doc;
  NewXhtmlPage(doc, "cover", BookLanguage(Doc));
  pugi::xml_node img = doc.document_element().append_child("body").append_child("div").append_child("img");
  img.append_attribute("class") = "cover";
  img.append_attribute("src") = "images/cover.jpg";
  img.append_attribute("alt") = "cover";
  if (FBook.Write("OPS/coverpage.html", XmlDocumentText(doc))) return true;
  // Without its page the picture would be packed but listed nowhere, so it is taken out again.
  FBook.Remove("OPS/images/cover.jpg");
  return false;
}

// Copies the folder's regular files into FBook and packs them from there, so the same ZipBook
// serves both ways in. The rule that "mimetype" goes first therefore holds here too.
bool TEpubMaker::ZipFolder(const std::u16string& WorkFolder, const std::u16string& Target,
                           const TCancelFunc& IsCanceled) {
  std::string error;
  if (!FBook.Open(error)) return Fail(error);
  const fs::path work = PathOf(WorkFolder);
  std::error_code walkError;
  // The walk reports errors through walkError instead of throwing. An error ends the loop, so it
  // has to be looked at afterwards to tell a broken walk from a finished one.
  for (fs::recursive_directory_iterator it(work, walkError), end; !walkError && it != end; it.increment(walkError)) {
    if (!it->is_regular_file()) continue;
    // The path inside the book, with forward slashes as ZIP names need: "work/OPS/toc.ncx" under
    // "work" becomes "OPS/toc.ncx".
    const std::string path = it->path().lexically_relative(work).generic_string();
    if (!FBook.Copy(path, platform::NameOfPath(it->path().string())))
      return Fail("cannot read the book's file " + path);
  }
  if (walkError) return Fail("cannot read the folder " + platform::PrintableName(WorkFolder));
  const platform::TFileHandle target = platform::FileCreate(Target);
  if (target == platform::kInvalidFileHandle) return Fail("cannot make the archive " + platform::PrintableName(Target));
  const bool zipped = ZipBook(target, IsCanceled);
  // The close stands first so that the handle is closed even when packing failed, and a failing
  // close makes the whole result false.
  return platform::FileCloseChecked(target) && zipped;
}

// Packs what FBook holds into the open file Target. The book's files all lie in one holder file,
// and each archive entry is a stretch of it given by start and length. The library reads these
// stretches only at Close, so most read and write errors show up there and not while adding.
bool TEpubMaker::ZipBook(platform::TFileHandle Target, const TCancelFunc& IsCanceled) {
  std::string problem;
  const platform::TZipLibrary* zip = platform::ZipLibrary(problem);
  if (zip == nullptr) return Fail(problem);
  zip_t* archive = platform::OpenArchiveInFile(*zip, Target, problem);
  if (archive == nullptr) return Fail(problem);
  // Asked for each block of data the library packs, as a large book's
  // pictures take seconds to pack.
  if (IsCanceled) zip->RegisterCancelCallback(archive, AskCanceled, nullptr, const_cast<TCancelFunc*>(&IsCanceled));
  // The format wants "mimetype" as the archive's first entry, so that a reader can recognise the
  // book from its opening bytes; the partition keeps the others in their order.
  std::vector<std::string> files = FBook.Paths();
  // "mimetype" goes first whatever the order of the other paths.
  std::stable_partition(files.begin(), files.end(), [](const std::string& F) { return F == "mimetype"; });
  const std::string holder = platform::PathOfName(FBook.HolderName());
  bool added = true;
  for (const std::string& file : files) {
    // The library reads to the end of the file for a length of 0: an empty
    // file starts where the others end.
    const uint64_t length = FBook.Length(file);
    // A file of 500 bytes starting at 20 is given as start 20, length 500. An empty one is given
    // as End() with -1, "up to the end", which yields no bytes.
    zip_source_t* source = zip->SourceFile(archive, holder.c_str(), length == 0 ? FBook.End() : FBook.Start(file),
                                           length == 0 ? -1 : static_cast<zip_int64_t>(length));
    const zip_int64_t index = source != nullptr ? zip->FileAdd(archive, file.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // A source belongs to the archive once FileAdd succeeds; only after a failed add must it be
      // freed here.
      if (source != nullptr) zip->SourceFree(source);
      added = false;
      break;
    }
    // "mimetype" is stored uncompressed, as the format demands, so its text can be read directly
    // in the archive; the rest is deflated.
    zip->SetFileCompression(archive, static_cast<zip_uint64_t>(index),
                            file == "mimetype" ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  if (!added) {
    // Drops the archive without writing the entries added so far.
    zip->Discard(archive);
    return Fail("cannot add the book's files to the archive");
  }
  // Here the packing really happens, and with it the calls of AskCanceled. A failed Close leaves
  // the archive open, so it must still be discarded.
  if (zip->Close(archive) != 0) {
    // Built before Discard, because the error text belongs to the archive. The cancel is asked
    // again, since Close fails in the same way for a cancel and for a write error.
    const std::string reason = Canceled(IsCanceled)
                                   ? "cancelled"
                                   : "cannot write the archive: " + std::string(zip->StrError(archive));
    zip->Discard(archive);
    return Fail(reason);
  }
  return true;
}

}  // namespace app
