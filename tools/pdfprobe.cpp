// pdfprobe: what the engine sees in a PDF file.
//   pdfprobe info FILE [--password PW]
// prints the page count, the header version, the encryption, whether the
// cross-reference had to be repaired, and the size of every page in points.
#include <cstdio>
#include <string>

#include "pdf/core/numbers.h"
#include "pdf/core/wide_file_stream.h"
#include "pdf/document/document.h"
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

std::string Number(double Value) { return pdf::PDFFloatToStr(Value, 4); }

int Info(const std::string& FileName, const std::string& Password) {
  pdf::TPDFDocument document;
  pdf::RADOLoadResult result;
  try {
    result = document.LoadFromFile(platform::Utf8ToUtf16(FileName), platform::Utf8ToUtf16(Password));
  } catch (const pdf::EFCreateError&) {
    std::printf("error: cannot open %s\n", FileName.c_str());
    return 1;
  }
  if (result == pdf::RADOLoadResult::lrWrongPassword) {
    std::printf("error: wrong password\n");
    return 1;
  }
  if (result != pdf::RADOLoadResult::lrOkay) {
    std::printf("error: not a readable PDF file\n");
    return 1;
  }
  const int32_t pages = document.PageCount();
  std::printf("pages: %d\n", pages);
  std::printf("version: %s\n", document.Version().c_str());
  std::printf("encrypted: %s\n", EncryptionText(document).c_str());
  if (document.Encrypted() != pdf::TPDFEncrypted::peDecrypted)
    std::printf("revision: %d\n", document.Security().Encryption().R);
  std::printf("repaired: %s\n", document.Repaired() ? "yes" : "no");
  pdf::TPDFPageTree& tree = *document.PageTree();
  for (int32_t page = 1; page <= pages; ++page) {
    tree.SetPage(page);
    if (tree.Page() != page || tree.ThisPage() == nullptr) {
      std::printf("page %d: not found\n", page);
      continue;
    }
    std::printf("page %d: %s x %s\n", page, Number(tree.PageWidth()).c_str(), Number(tree.PageHeight()).c_str());
  }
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
