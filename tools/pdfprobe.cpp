// pdfprobe: what the engine's API object sees in a PDF file.
//   pdfprobe info FILE [--password PW]
// prints the page count, the header version, the encryption, whether the
// cross-reference had to be repaired, the document information entries, the
// number of outline items, and the size of every page in points.
#include <cstdio>
#include <string>

#include "pdf/api/engine_api.h"
#include "pdf/core/numbers.h"
#include "pdf/core/wide_file_stream.h"
#include "platform/file.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: pdfprobe info FILE [--password PW]\n");
  return 2;
}

std::string EncryptionText(const pdf::TPDFDocument& Document) {
  if (Document.Encrypted() == pdf::TPDFEncrypted::peDecrypted) return "no";
  const pdf::TPDFEncryption& e = Document.Security().Encryption();
  switch (e.Algorithm) {
    case pdf::TPDFEncryptionAlgorithm::eaAES128:
      return "aes-128";
    case pdf::TPDFEncryptionAlgorithm::eaAES256:
      return "aes-256";
    case pdf::TPDFEncryptionAlgorithm::eaRC4:
      break;
  }
  return "rc4-" + std::to_string(e.Length);
}

std::string ErrorText(int32_t Code) {
  switch (Code) {
    case pdf::ErrCannotOpen:
      return "401 cannot open or parse";
    case pdf::ErrPassword:
      return "404 password refused";
    default:
      return "cannot open";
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

int Info(const std::string& FileName, const std::string& Password) {
  const std::u16string file = platform::Utf8ToUtf16(FileName);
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
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) != "info") return Usage();
  std::string file;
  std::string password;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--password" && i + 1 < argc) {
      password = argv[++i];
    } else if (file.empty() && arg.rfind("--", 0) != 0) {
      file = arg;
    } else {
      return Usage();
    }
  }
  if (file.empty()) return Usage();
  return Info(file, password);
}
