// pdfprobe: what the engine's API object sees in a PDF file.
//   pdfprobe info FILE [--password PW] [--warnings]
// prints the page count, the header version, the encryption, whether the
// cross-reference had to be repaired, the document information entries, the
// number of outline items, and the size of every page in points. With
// --warnings it then reads every page as a conversion does (text, image
// list, a 72-dpi rendering) and prints the engine's warnings: a line
// "warnings: N", one line per warning with its kind, object number and byte
// offset when known, and "warnings dropped: N" when the list was full.
//   pdfprobe fonts FILE PAGE [--password PW]
// lists the fonts of the page's resources and of its form XObjects: one line
// per font with the name the engine reports, its kind, whether its program
// is embedded or an installed font stands in (and which file), its encoding
// and whether it has a ToUnicode map. PAGE may be a range or "all" as for
// text; each page's list then follows a line "page N:".
//   pdfprobe text FILE PAGE [--password PW] [--raw] [--option N]
// prints the page's text-run lines (points, origin at the bottom left), or
// with --raw the raw text of its blocks, in UTF-8; --option N asks for the
// page text of extraction option N (0 to 8) instead (0 to 2: plain text in
// reading order; 3 is the default, --raw stands for 8). PAGE may also be a range
// FIRST-LAST or "all"; one process then reads every page of it (for speed
// measurements) and a form feed line ends each page's text.
//   pdfprobe render FILE PAGE [--password PW] --dpi N --out FILE.EXT [--g4]
// renders the page at N dots per inch into FILE.EXT, the format chosen by the
// extension: bmp, jpg, png, gif, tif (--g4: Group 4 TIFF), html (HTML5
// canvas), eps, wmf, emf, or emfplus.emf (EMF+).
// PAGE may be a range or "all" as for text; each page then goes to FILE-N.EXT.
//   pdfprobe images FILE PAGE [--password PW] [--save DIR]
// lists the images of the page's image list: a line "page N: C images", then
// one line per image with its index, type, size in pixels, bits per pixel,
// colour-space type and corners (points, origin at the bottom left: top-left,
// top-right, bottom-right, bottom-left). With --save each image's data is
// written to DIR/pN-I.jpg (.bmp, .tif). PAGE may be a range or "all" as for text.
//   pdfprobe find-images FILE [--mode 1|2|3|4] [--password PW]
// runs the document image search (1 the pages' resources, forms, patterns and
// annotation appearances, 2 every image object; 3 and 4 the same with every
// image decoded to pixels) and prints "images: N", then per image its index, object
// number, type, size in pixels and resolution in dots per inch.
//   pdfprobe direct-text FILE PAGE [--password PW]
// prints the page's text-run lines as text does, read in place by the
// direct-access reader without loading the document.
// Every option's value may also follow it after "=" (--password=PW), and
// "all" may be written in any letter case. -h or --help prints the usage (a
// command's, after its name) and exits 0; an unknown option or command, or
// arguments a command cannot run with, print it on standard error and exit 2.
#include <cctype>
#include <cstdio>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/api/engine_api.h"
#include "pdf/api/pdf_image.h"
#include "pdf/core/byte_string.h"
#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/wide_file_stream.h"
#include "pdf/document/document.h"
#include "pdf/fonts/font_collection.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/file.h"
#include "platform/runtime/font_data.h"
#include "platform/runtime/free_memory.h"
#include "platform/runtime/stream.h"

namespace {

// Names from a PDF are bytes in any encoding; bytes outside printable ASCII
// are written as #XX, as PDF names write them, so each line stays readable.
std::string PrintableName(const std::string& Bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const unsigned char c : Bytes) {
    if (c > 32 && c < 127 && c != '#') {
      text += static_cast<char>(c);
    } else {
      text += '#';
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
  return text;
}

// Each command's usage, after "usage: ".
constexpr const char* kInfoUsage = "pdfprobe info FILE [--password PW] [--warnings]";
constexpr const char* kFontsUsage = "pdfprobe fonts FILE PAGE|FIRST-LAST|all [--password PW]";
constexpr const char* kTextUsage = "pdfprobe text FILE PAGE|FIRST-LAST|all [--password PW] [--raw] [--option 0-8]";
constexpr const char* kRenderUsage =
    "pdfprobe render FILE PAGE|FIRST-LAST|all [--password PW] --dpi N "
    "--out FILE.(bmp|jpg|png|gif|tif|html|eps|wmf|emf|emfplus.emf) [--g4]";
constexpr const char* kImagesUsage = "pdfprobe images FILE PAGE|FIRST-LAST|all [--password PW] [--save DIR]";
constexpr const char* kFindImagesUsage = "pdfprobe find-images FILE [--mode 1|2|3|4] [--password PW]";
constexpr const char* kDirectTextUsage = "pdfprobe direct-text FILE PAGE [--password PW]";

// The answer to arguments a command cannot run with: its usage on standard
// error, and the exit status of a usage error.
int Usage(const char* Line) {
  std::fprintf(stderr, "usage: %s\n", Line);
  return 2;
}

std::string EncryptionText(const pdf::TPDFDocument& Document) {
  if (Document.Encrypted() == pdf::TPDFEncrypted::peDecrypted) return "no";
  const pdf::TPDFEncryption& e = Document.Security().Encryption();
  switch (e.Algorithm) {
    case pdf::TPDFEncryptionAlgorithm::eaAES128: return "aes-128";
    case pdf::TPDFEncryptionAlgorithm::eaAES256: return "aes-256";
    case pdf::TPDFEncryptionAlgorithm::eaRC4: break;
  }
  return "rc4-" + std::to_string(e.Length);
}

std::string ErrorText(int32_t Code) {
  switch (Code) {
    case pdf::ErrCannotOpen: return "401 cannot open or parse";
    case pdf::ErrPassword: return "404 password refused";
    case pdf::ErrEncryption: return "403 encryption unknown or damaged";
    case pdf::ErrNoPDF: return "409 no PDF header or cross-reference";
    default: return "cannot open";
  }
}

std::string Number(double Value) { return pdf::PDFFloatToStr(Value, 4); }

// UTF-8 on one line: control characters would break the report's lines.
std::string LineText(const std::u16string& Text) {
  std::u16string line = Text;
  for (char16_t& c : line)
    if (c < 0x20 || c == 0x7F) c = u' ';
  return platform::Utf16ToUtf8(line);
}

// "Key: value", without the blank when there is no value.
void PrintEntry(const char* Key, const std::u16string& Value) {
  const std::string text = LineText(Value);
  std::printf("%s:%s%s\n", Key, text.empty() ? "" : " ", text.c_str());
}

// The information entries of GetInformation keys 1 to 8 (key 0, the
// version, heads the report).
void PrintInformation(pdf::TZadevORE& Api) {
  static const char* const kKeys[] = {"Author",  "Title",    "Subject",      "Keywords",
                                      "Creator", "Producer", "CreationDate", "ModDate"};
  for (int32_t key = 1; key <= 8; ++key) PrintEntry(kKeys[key - 1], Api.GetInformation(key));
}

void PrintPages(pdf::TZadevORE& Api) {
  const int32_t pages = Api.PageCount();
  for (int32_t page = 1; page <= pages; ++page) {
    if (Api.SelectPage(page) != 1) {
      std::printf("page %d: not found\n", page);
      continue;
    }
    std::printf("page %d: %s x %s\n", page, Number(Api.PageWidth()).c_str(), Number(Api.PageHeight()).c_str());
  }
}

// A warning's message on one line: control characters become spaces, a line
// break one space.
std::string OneLine(const std::string& Message) {
  std::string line;
  for (size_t i = 0; i < Message.size(); ++i) {
    const char c = Message[i];
    if (c == '\r' && i + 1 < Message.size() && Message[i + 1] == '\n') continue;
    line += static_cast<unsigned char>(c) < 32 ? ' ' : c;
  }
  return line;
}

// Every page through the operations of a conversion, so that their
// recoveries join the document's warnings.
void ReadEveryPage(pdf::TZadevORE& Api) {
  for (int32_t page = 1; page <= Api.PageCount(); ++page) {
    if (Api.SelectPage(page) != 1) continue;
    Api.GetPageText(3);
    Api.ReleaseImageList(Api.GetPageImageList(0));
    platform::TMemoryStream bitmap;
    Api.RenderPageToStream(72, page, 0, bitmap);
  }
}

void PrintWarnings(const pdf::TPDFWarningList& Warnings) {
  std::printf("warnings: %zu\n", Warnings.Items().size());
  for (const pdf::TPDFWarning& w : Warnings.Items()) {
    std::string where;
    if (w.ObjNum > 0) where += ", object " + std::to_string(w.ObjNum);
    if (w.Offset >= 0) where += ", offset " + std::to_string(w.Offset);
    std::printf("warning: %s%s: %s\n", pdf::WarningKindName(w.Kind), where.c_str(), OneLine(w.Message).c_str());
  }
  if (Warnings.Dropped() > 0) std::printf("warnings dropped: %lld\n", static_cast<long long>(Warnings.Dropped()));
}

// Pages whose content the engine cut short, and pictures it left out, are
// told on standard error: what the command printed or wrote for them is
// incomplete.
void PrintContentCuts(pdf::TZadevORE& Api) {
  const pdf::TPDFDocument* document = Api.DocumentFromID(Api.SelectedDocument());
  if (document == nullptr) return;
  for (const pdf::TPDFWarning& w : document->Warnings().Items()) {
    if (!pdf::TellsOfMissingContent(w.Kind)) continue;
    std::fprintf(stderr, "warning: object %d: %s\n", w.ObjNum, OneLine(w.Message).c_str());
  }
}

int Info(const std::string& FileName, const std::string& Password, bool Warnings) {
  const std::u16string file = platform::NameOfPath(FileName);
  if (!pdf::WideFileExists(file)) {
    std::printf("error: file not found\n");
    return 1;
  }
  pdf::TRaderiPDFLibrary0912 api;
  if (api.LoadFromFile(file, platform::Utf8ToUtf16(Password)) != 1) {
    std::printf("error: %s\n", ErrorText(api.LastErrorCode()).c_str());
    return 1;
  }
  const pdf::TPDFDocument& document = *api.DocumentFromID(api.SelectedDocument());
  std::printf("pages: %d\n", api.PageCount());
  PrintEntry("version", api.GetInformation(0));
  std::printf("encrypted: %s\n", EncryptionText(document).c_str());
  if (document.Encrypted() != pdf::TPDFEncrypted::peDecrypted)
    std::printf("revision: %d\n", document.Security().Encryption().R);
  std::printf("repaired: %s\n", api.GetDocumentRepaired() == 1 ? "yes" : "no");
  PrintInformation(api);
  std::printf("outlines: %d\n", api.OutlineCount());
  PrintPages(api);
  if (Warnings) {
    ReadEveryPage(api);
    PrintWarnings(document.Warnings());
  }
  return 0;
}

// A command's arguments: up to two words (the file and the page) and its
// options.
struct CommandArgs {
  std::string File;
  std::string Page;
  platform::TCommandLine Line;
  std::string Value(const std::string& Option) const { return Line.Value(Option); }
};

// Reads the arguments after a command's name. An exit status when the
// command is not to run: 0 after its usage on standard output for -h or
// --help, 2 after what is wrong and its usage on standard error for an
// unknown option, an option without its value or a word too many.
std::optional<int> ReadCommandArgs(int argc, char** argv, const char* UsageLine,
                                   const platform::TCommandOptions& Options, size_t Words, CommandArgs& Args) {
  Args.Line = platform::ReadCommandLine({argv + 2, argv + argc}, Options);
  if (Args.Line.Help) {
    std::printf("usage: %s\n", UsageLine);
    return 0;
  }
  if (!Args.Line.Error.empty()) std::fprintf(stderr, "pdfprobe: %s\n", Args.Line.Error.c_str());
  const std::vector<std::string>& words = Args.Line.Words;
  if (!Args.Line.Error.empty() || words.size() > Words) return Usage(UsageLine);
  if (!words.empty()) Args.File = words[0];
  if (words.size() > 1) Args.Page = words[1];
  return std::nullopt;
}

// The pages a command asks for; First is 0 on a malformed argument and
// Last is 0 for "up to the last page".
struct PageSpan {
  int32_t First = 0;
  int32_t Last = 0;
  bool Single = false;
};

PageSpan ParsePageSpan(const std::string& Text) {
  if (platform::AsciiLowerCase(Text) == "all") return {1, 0, false};
  PageSpan span;
  if (!platform::ReadPageRange(Text, span.First, span.Last)) return {};
  span.Single = Text.find('-') == std::string::npos;
  return span;
}

// The fonts command.

// Forms inside forms are followed this deep.
constexpr int kMaxFormDepth = 8;

pdf::TPDFDictionary* DictEntry(const pdf::TPDFDictionary* Dict, const std::string& Key) {
  return Dict == nullptr ? nullptr : pdf::DictionaryOf(pdf::Resolved(Dict->FindValueByKeyName(Key, false)));
}

std::string NameEntry(const pdf::TPDFDictionary* Dict, const std::string& Key) {
  const pdf::TPDFName* value = Dict == nullptr ? nullptr
                                               : pdf::NameOf(pdf::Resolved(Dict->FindValueByKeyName(Key, false)));
  return value != nullptr ? value->Name() : std::string();
}

bool HasEntry(const pdf::TPDFDictionary* Dict, const std::string& Key) {
  return Dict != nullptr && pdf::Resolved(Dict->FindValueByKeyName(Key, false)) != nullptr;
}

// The font dictionary whose program decides: a Type 0 font's descendant.
pdf::TPDFDictionary* ProgramFont(pdf::TPDFDictionary* Font) {
  pdf::TPDFArray* kids = pdf::ArrayOf(pdf::Resolved(Font->FindValueByKeyName("DescendantFonts", false)));
  if (NameEntry(Font, "Subtype") != "Type0" || kids == nullptr) return Font;
  return pdf::DictionaryOf(pdf::Resolved(kids->GetItem(0)));
}

std::string KindText(pdf::TPDFDictionary* Font) {
  std::string kind = NameEntry(Font, "Subtype");
  if (kind.empty()) kind = "unknown";
  if (kind != "Type0") return kind;
  const pdf::TPDFDictionary* descendant = ProgramFont(Font);
  const std::string sub = NameEntry(descendant, "Subtype");
  return kind + "/" + (sub.empty() ? "none" : sub);
}

std::string EncodingText(pdf::TPDFDictionary* Font) {
  pdf::TPDFObject* encoding = pdf::Resolved(Font->FindValueByKeyName("Encoding", false));
  if (encoding == nullptr) return "built-in";
  if (const pdf::TPDFName* name = pdf::NameOf(encoding)) return name->Name();
  if (pdf::StreamOf(encoding) != nullptr) return "embedded CMap";
  const pdf::TPDFDictionary* dict = pdf::DictionaryOf(encoding);
  if (dict == nullptr) return "invalid";
  std::string base = NameEntry(dict, "BaseEncoding");
  if (base.empty()) base = "built-in";
  return HasEntry(dict, "Differences") ? base + " with Differences" : base;
}

std::string ProgramText(pdf::TPDFDictionary* Font, const pdf::TPDFFontCollectionData& Data) {
  if (const std::optional<platform::Font> system = Data.DrawingFont()) {
    const std::optional<platform::FontFile> file = platform::MatchFont(*system);
    std::string text = "substituted by " + system->Name;
    if (system->Bold) text += " bold";
    if (system->Italic) text += " italic";
    return text + ", file " + (file ? file->Path : std::string("none"));
  }
  if (Data.Rasterizer == nullptr) return "not drawn";
  const pdf::TPDFDictionary* descriptor = DictEntry(ProgramFont(Font), "FontDescriptor");
  for (const char* key : {"FontFile", "FontFile2", "FontFile3"})
    if (HasEntry(descriptor, key)) return std::string("embedded ") + key;
  return "embedded glyph procedures";
}

class TFontLister {
 public:
  explicit TFontLister(pdf::TPDFFontCollection& Collection) : FCollection(Collection) {}

  // Lists the fonts of Resources and of the forms it holds, each font and
  // each form once.
  void List(pdf::TPDFDictionary* Resources, const std::string& Where, int Depth) {
    if (Resources == nullptr || Depth > kMaxFormDepth) return;
    if (const pdf::TPDFDictionary* fonts = DictEntry(Resources, "Font")) {
      for (int32_t i = 0; i < fonts->Count(); ++i) {
        const pdf::TPDFEntry entry = fonts->GetEntry(i);
        ListFont(Where + "/" + entry.Key->Name(), entry.Value);
      }
    }
    const pdf::TPDFDictionary* xobjects = DictEntry(Resources, "XObject");
    for (int32_t i = 0; xobjects != nullptr && i < xobjects->Count(); ++i) {
      const pdf::TPDFEntry entry = xobjects->GetEntry(i);
      pdf::TPDFStream* form = pdf::StreamOf(pdf::Resolved(entry.Value));
      if (form == nullptr || !FVisitedForms.insert(form).second) continue;
      pdf::TPDFDictionary* dict = form->Dictionary();
      if (NameEntry(dict, "Subtype") == "Form")
        List(DictEntry(dict, "Resources"), Where + "/" + entry.Key->Name(), Depth + 1);
    }
  }

  int32_t Failures() const { return FFailures; }

 private:
  void ListFont(const std::string& Name, pdf::TPDFObject* Value) {
    pdf::TPDFObject* font = pdf::Resolved(Value);
    if (!FVisitedFonts.insert(font).second) return;
    const int32_t before = FCollection.Count();
    try {
      if (pdf::TPDFIndRef* ref = pdf::IndRefOf(Value)) {
        FCollection.GetFontData(ref);
      } else if (pdf::TPDFDictionary* dict = pdf::DictionaryOf(font)) {
        FCollection.GetFontDataFromDict(dict);
      }
    } catch (const std::exception& e) {
      std::printf("%s: no record (%s)\n", Name.c_str(), e.what());
      ++FFailures;
      return;
    }
    const pdf::TPDFFontCollectionData* data = FCollection.FoundFontData();
    pdf::TPDFDictionary* dict = pdf::DictionaryOf(font);
    if (dict == nullptr || data == nullptr || FCollection.Count() == before) {
      std::printf("%s: no font dictionary\n", Name.c_str());
      return;
    }
    std::printf("%s: \"%s\" %s, %s, encoding %s, tounicode %s\n", PrintableName(Name).c_str(),
                PrintableName(data->FontName).c_str(), KindText(dict).c_str(), ProgramText(dict, *data).c_str(),
                EncodingText(dict).c_str(), HasEntry(dict, "ToUnicode") ? "yes" : "no");
  }

  pdf::TPDFFontCollection& FCollection;
  std::set<const pdf::TPDFObject*> FVisitedFonts;
  std::set<const pdf::TPDFObject*> FVisitedForms;
  int32_t FFailures = 0;
};

// Lists the fonts of each page of Span, each page with a collection of its
// own, as a conversion meets them; a page range names each page first.
int Fonts(const std::string& FileName, PageSpan Span, const std::string& Password) {
  pdf::TPDFDocument document;
  pdf::RADOLoadResult result;
  try {
    result = document.LoadFromFile(platform::NameOfPath(FileName), platform::Utf8ToUtf16(Password));
  } catch (const pdf::EFCreateError&) {
    std::printf("error: cannot open %s\n", platform::PrintableName(platform::NameOfPath(FileName)).c_str());
    return 1;
  }
  if (result != pdf::RADOLoadResult::lrOkay) {
    std::printf("error: %s\n", result == pdf::RADOLoadResult::lrWrongPassword       ? "wrong password"
                               : result == pdf::RADOLoadResult::lrUnknownEncryption ? "encryption unknown or damaged"
                                                                                    : "not a readable PDF file");
    return 1;
  }
  pdf::TPDFPageTree& tree = *document.PageTree();
  const int32_t last = Span.Last == 0 ? tree.PageCount() : Span.Last;
  int32_t failures = 0;
  for (int32_t page = Span.First; page <= last; ++page) {
    tree.SetPage(page);
    if (tree.Page() != page || tree.ThisPage() == nullptr) {
      std::printf("error: no page %d\n", page);
      return 1;
    }
    if (!Span.Single) std::printf("page %d:\n", page);
    pdf::TPDFFontCollection collection;
    collection.InstallFonts = true;
    TFontLister lister(collection);
    lister.List(tree.Resources(), "", 0);
    failures += lister.Failures();
  }
  return failures == 0 ? 0 : 1;
}

int FontsCommand(int argc, char** argv) {
  CommandArgs args;
  if (const std::optional<int> status = ReadCommandArgs(argc, argv, kFontsUsage, {{"--password"}, {}}, 2, args))
    return *status;
  const PageSpan span = ParsePageSpan(args.Page);
  if (args.File.empty() || span.First < 1) return Usage(kFontsUsage);
  return Fonts(args.File, span, args.Value("--password"));
}

// The text command.

int Text(const std::string& FileName, PageSpan Span, const std::string& Password, int32_t Option) {
  pdf::TZadevORE api;
  if (api.LoadFromFile(platform::NameOfPath(FileName), platform::Utf8ToUtf16(Password)) != 1) {
    std::printf("error: %s\n", ErrorText(api.LastErrorCode()).c_str());
    return 1;
  }
  const int32_t last = Span.Last == 0 ? api.PageCount() : Span.Last;
  for (int32_t page = Span.First; page <= last; ++page) {
    if (api.SelectPage(page) != 1 || api.SelectedPage() != page) {
      std::printf("error: no page %d\n", page);
      return 1;
    }
    const std::string text = platform::Utf16ToUtf8(api.GetPageText(Option));
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!Span.Single) std::fputs("\f\n", stdout);
  }
  PrintContentCuts(api);
  return 0;
}

int TextCommand(int argc, char** argv) {
  CommandArgs args;
  if (const std::optional<int> status = ReadCommandArgs(argc, argv, kTextUsage, {{"--password", "--option"}, {"--raw"}},
                                                        2, args))
    return *status;
  const PageSpan span = ParsePageSpan(args.Page);
  const bool raw = args.Line.Flag("--raw");
  const std::string option = args.Value("--option");
  // One digit from 0 to 8, and not together with --raw, which names an option too.
  const bool optionValid = option.empty() || (option.size() == 1 && option[0] >= '0' && option[0] <= '8' && !raw);
  if (args.File.empty() || span.First < 1 || !optionValid) return Usage(kTextUsage);
  return Text(args.File, span, args.Value("--password"), !option.empty() ? option[0] - '0' : raw ? 8 : 3);
}

// The render command.

// The output format of a file name's extension; -1 when none fits.
int32_t OutputFormat(const std::string& FileName, bool G4) {
  const size_t dot = FileName.rfind('.');
  if (dot == std::string::npos) return -1;
  std::string name = FileName;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string ext = name.substr(dot + 1);
  if (ext == "tif" || ext == "tiff") return G4 ? 10 : 7;
  if (G4) return -1;
  // EMF+ is an enhanced metafile too: only the name before the extension tells it.
  const std::string_view plus = ".emfplus.emf";
  if (name.size() >= plus.size() && name.compare(name.size() - plus.size(), plus.size(), plus) == 0) return 8;
  if (ext == "bmp") return 0;
  if (ext == "jpg" || ext == "jpeg") return 1;
  if (ext == "wmf") return 2;
  if (ext == "emf") return 3;
  if (ext == "eps") return 4;
  if (ext == "png") return 5;
  if (ext == "gif") return 6;
  if (ext == "html" || ext == "htm") return 9;
  if (ext == "wmf") return 2;
  if (ext == "emf") {
    const size_t plus = FileName.size() >= 12 ? FileName.size() - 12 : std::string::npos;
    std::string tail = plus == std::string::npos ? "" : FileName.substr(plus);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".emfplus.emf" ? 8 : 3;
  }
  return -1;
}

std::string PageFileName(const std::string& Pattern, int32_t Page) {
  const size_t dot = Pattern.rfind('.');
  return Pattern.substr(0, dot) + "-" + std::to_string(Page) + Pattern.substr(dot);
}

struct RenderRequest {
  std::string File, Password, Out;
  PageSpan Span;
  double DPI = 0;
  int32_t Format = -1;
};

int Render(const RenderRequest& Request) {
  pdf::TZadevORE api;
  if (api.LoadFromFile(platform::NameOfPath(Request.File), platform::Utf8ToUtf16(Request.Password)) != 1) {
    std::printf("error: %s\n", ErrorText(api.LastErrorCode()).c_str());
    return 1;
  }
  const int32_t last = Request.Span.Last == 0 ? api.PageCount() : Request.Span.Last;
  int status = 0;
  for (int32_t page = Request.Span.First; page <= last; ++page) {
    if (page > api.PageCount()) {
      std::printf("error: no page %d\n", page);
      return 1;
    }
    platform::TMemoryStream stream;
    api.RenderPageToStream(Request.DPI, page, Request.Format, stream);
    const std::string error = platform::Utf16ToUtf8(api.LastRenderError());
    if (!error.empty()) {
      std::printf("page %d: %s\n", page, error.c_str());
      status = 1;
    }
    const std::string name = Request.Span.Single ? Request.Out : PageFileName(Request.Out, page);
    const platform::TFileHandle f = platform::FileCreate(platform::NameOfPath(name));
    const auto size = static_cast<int64_t>(stream.Data().size());
    const bool written = f != platform::kInvalidFileHandle &&
                         platform::FileWrite(f, stream.Data().data(), size) == size;
    platform::FileClose(f);
    if (!written) {
      std::printf("error: cannot write %s\n", platform::PrintableName(platform::NameOfPath(name)).c_str());
      return 1;
    }
  }
  PrintContentCuts(api);
  return status;
}

int RenderCommand(int argc, char** argv) {
  CommandArgs args;
  if (const std::optional<int> status = ReadCommandArgs(argc, argv, kRenderUsage,
                                                        {{"--password", "--dpi", "--out"}, {"--g4"}}, 2, args))
    return *status;
  RenderRequest request;
  request.File = args.File;
  request.Password = args.Value("--password");
  if (args.Line.Has("--dpi")) request.DPI = pdf::PDFStrToFloat(args.Value("--dpi"));
  request.Out = args.Value("--out");
  request.Span = ParsePageSpan(args.Page);
  request.Format = OutputFormat(request.Out, args.Line.Flag("--g4"));
  if (request.File.empty() || request.Span.First < 1 || !(request.DPI > 0) || request.Format < 0)
    return Usage(kRenderUsage);
  return Render(request);
}

// The images command.

const char* ImageTypeName(int32_t Type) {
  switch (Type) {
    case 1: return "JPEG";
    case 2: return "BMP";
    case 3: return "TIFF";
    case 4: return "PNG";
    default: return "unknown";
  }
}

const char* ImageExtension(int32_t Type) {
  switch (Type) {
    case 1: return ".jpg";
    case 3: return ".tif";
    case 4: return ".png";
    default: return ".bmp";
  }
}

// Lists (and saves) the images of the selected page; false when saving failed.
bool ListPageImages(pdf::TZadevORE& Api, int32_t Page, const std::string& SaveDir) {
  const int32_t list = Api.GetPageImageList(0);
  const int32_t count = Api.GetImageListCount(list);
  std::printf("page %d: %d images\n", Page, count);
  bool ok = true;
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t type = Api.GetImageListItemIntProperty(list, i, 400);
    std::printf("%d %s %dx%d bpp %d cs %d corners", i, ImageTypeName(type),
                Api.GetImageListItemIntProperty(list, i, 401), Api.GetImageListItemIntProperty(list, i, 402),
                Api.GetImageListItemIntProperty(list, i, 403), Api.GetImageListItemIntProperty(list, i, 404));
    for (int32_t id = 501; id <= 508; id += 2) {
      std::printf(" %s,%s", pdf::PDFFloatToStr(Api.GetImageListItemDblProperty(list, i, id), 4).c_str(),
                  pdf::PDFFloatToStr(Api.GetImageListItemDblProperty(list, i, id + 1), 4).c_str());
    }
    if (!SaveDir.empty()) {
      const std::string name = SaveDir + "/p" + std::to_string(Page) + "-" + std::to_string(i) + ImageExtension(type);
      const bool saved = Api.SaveImageListItemDataToFile(list, i, 0, platform::NameOfPath(name)) == 1;
      std::printf(saved ? " saved %s" : " not saved %s", platform::PrintableName(platform::NameOfPath(name)).c_str());
      ok = ok && saved;
    }
    std::printf("\n");
  }
  Api.ReleaseImageList(list);
  return ok;
}

int Images(const std::string& FileName, PageSpan Span, const std::string& Password, const std::string& SaveDir) {
  pdf::TZadevORE api;
  if (api.LoadFromFile(platform::NameOfPath(FileName), platform::Utf8ToUtf16(Password)) != 1) {
    std::printf("error: %s\n", ErrorText(api.LastErrorCode()).c_str());
    return 1;
  }
  api.SetMeasurementUnits(0);
  api.SetOrigin(0);
  const int32_t last = Span.Last == 0 ? api.PageCount() : Span.Last;
  bool ok = true;
  for (int32_t page = Span.First; page <= last; ++page) {
    if (api.SelectPage(page) != 1 || api.SelectedPage() != page) {
      std::printf("error: no page %d\n", page);
      return 1;
    }
    ok = ListPageImages(api, page, SaveDir) && ok;
  }
  PrintContentCuts(api);
  return ok ? 0 : 1;
}

int ImagesCommand(int argc, char** argv) {
  CommandArgs args;
  if (const std::optional<int> status = ReadCommandArgs(argc, argv, kImagesUsage, {{"--password", "--save"}, {}}, 2,
                                                        args))
    return *status;
  const PageSpan span = ParsePageSpan(args.Page);
  if (args.File.empty() || span.First < 1) return Usage(kImagesUsage);
  return Images(args.File, span, args.Value("--password"), args.Value("--save"));
}

// The find-images command.

int FindImagesCommand(int argc, char** argv) {
  CommandArgs args;
  if (const std::optional<int> status = ReadCommandArgs(argc, argv, kFindImagesUsage, {{"--password", "--mode"}, {}}, 1,
                                                        args))
    return *status;
  const std::string& file = args.File;
  const std::string password = args.Value("--password");
  const int32_t mode = args.Line.Has("--mode") ? pdf::StrToIntDefA(args.Value("--mode"), 0) : 1;
  pdf::TZadevORE api;
  if (file.empty() || api.SetFindImagesMode(mode) != 1) return Usage(kFindImagesUsage);
  if (api.LoadFromFile(platform::NameOfPath(file), platform::Utf8ToUtf16(password)) != 1) {
    std::printf("error: %s\n", ErrorText(api.LastErrorCode()).c_str());
    return 1;
  }
  api.FindImages();
  const int32_t count = api.ImageCount();
  std::printf("images: %d\n", count);
  for (int32_t i = 1; i <= count; ++i) {
    const pdf::TPDFImage* image = api.ImageFromID(api.GetImageID(i));
    api.SelectImage(api.GetImageID(i));
    std::printf("%d: object %d %d, %s, %dx%d, %dx%d dpi\n", i, image->ObjNum(), image->GenNum(),
                ImageTypeName(api.ImageType()), api.ImageWidth(), api.ImageHeight(), api.ImageHorizontalResolution(),
                api.ImageVerticalResolution());
  }
  return 0;
}

// The direct-text command.

int DirectTextCommand(int argc, char** argv) {
  CommandArgs args;
  if (const std::optional<int> status = ReadCommandArgs(argc, argv, kDirectTextUsage, {{"--password"}, {}}, 2, args))
    return *status;
  const std::string& file = args.File;
  const std::string password = args.Value("--password");
  const int32_t number = pdf::StrToIntDefA(args.Page, 0);
  if (file.empty() || number < 1) return Usage(kDirectTextUsage);
  pdf::TZadevORE api;
  const std::u16string text = api.ExtractFilePageText(platform::NameOfPath(file), platform::Utf8ToUtf16(password),
                                                      number, 3);
  if (api.LastErrorCode() != 0) {
    std::printf("error: %s\n", ErrorText(api.LastErrorCode()).c_str());
    return 1;
  }
  const std::string bytes = platform::Utf16ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return 0;
}

// The info command.

int InfoCommand(int argc, char** argv) {
  CommandArgs args;
  if (const std::optional<int> status = ReadCommandArgs(argc, argv, kInfoUsage, {{"--password"}, {"--warnings"}}, 1,
                                                        args))
    return *status;
  if (args.File.empty()) return Usage(kInfoUsage);
  return Info(args.File, args.Value("--password"), args.Line.Flag("--warnings"));
}

struct TCommand {
  const char* Name;
  const char* Usage;
  int (*Run)(int argc, char** argv);
};

constexpr TCommand kCommands[] = {
    {"info", kInfoUsage, InfoCommand},
    {"fonts", kFontsUsage, FontsCommand},
    {"text", kTextUsage, TextCommand},
    {"images", kImagesUsage, ImagesCommand},
    {"find-images", kFindImagesUsage, FindImagesCommand},
    {"direct-text", kDirectTextUsage, DirectTextCommand},
    {"render", kRenderUsage, RenderCommand},
};

// Every command's usage.
void PrintUsage(std::FILE* Stream) {
  const char* lead = "usage:";
  for (const TCommand& command : kCommands) {
    std::fprintf(Stream, "%s %s\n", lead, command.Usage);
    lead = "      ";
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::KeepFreedBlocksForReuse();
  const std::string name = argc >= 2 ? argv[1] : "";
  for (const TCommand& command : kCommands)
    if (name == command.Name) return command.Run(argc, argv);
  if (name == "-h" || name == "--help") {
    PrintUsage(stdout);
    return 0;
  }
  if (!name.empty())
    std::fprintf(stderr, "pdfprobe: unknown %s \"%s\"\n", name.starts_with('-') ? "option" : "command", name.c_str());
  PrintUsage(stderr);
  return 2;
}
