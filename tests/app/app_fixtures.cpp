/*
 * Makes the inputs and surroundings that the application tests need. Small PDF files are put
 * together in memory from numbered objects and returned as bytes, which a ScratchFolder can store
 * on disk and delete again. ImmutableFolder makes a folder refuse changes for as long as the
 * object lives. The last functions deal with an office program run as a separate process: a shell
 * script that stands in for a slow one, and checks through /proc and the temporary folder for
 * whether it has started or ended.
 */
#include "app_fixtures.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/runtime/file.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/pdf_encryptor.h"

namespace apptest {

// Objects 1 to 5 are shared by the pages: catalog, page tree, two fonts and the picture. From 6 on
// each page takes two numbers, itself and its content, so the second page is object 8 with content
// 9. The page tree, object 2, is set after the loop because only then are its kids known.
std::string BuildPdf(const std::vector<TestPage>& Pages) {
  testsupport::PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.SetObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  b.SetObject(4, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial,BoldItalic /Encoding /WinAnsiEncoding >>");
  // 2 x 2 pixels: red, green, blue, white.
  b.SetStream(5, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
              std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12));
  std::string kids;
  int next = 6;
  for (const TestPage& p : Pages) {
    const int page = next++;
    const int content = next++;
    std::ostringstream dict;
    dict << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << p.Width << " " << p.Height
         << "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> /XObject << /Im1 5 0 R >> >> /Contents " << content
         << " 0 R /Rotate " << p.Rotate << " >>";
    b.SetObject(page, dict.str());
    b.SetStream(content, "", p.Content);
    kids += std::to_string(page) + " 0 R ";
  }
  b.SetObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages.size()) + " >>");
  b.SetTrailer("/Root 1 0 R");
  return b.Build();
}

// Text goes into a PDF literal string as it is, so a backslash or an unpaired parenthesis in it
// has to arrive already escaped.
std::string OneLinePdf(const std::string& Text) {
  return BuildPdf({{612, 792, "BT /F1 12 Tf 72 700 Td (" + Text + ") Tj ET"}});
}

// Entries completes the image dictionary and must describe Data. Placement is the six operands of
// cm: "100 0 0 60 72 400" draws the picture 100 wide and 60 high with its lower left corner at 72,
// 400, between the two text lines at 700 and 60.
std::string PicturePdf(const std::string& Entries, const std::string& Data, const std::string& Placement) {
  testsupport::PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.SetObject(3,
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> "
              "/XObject << /Im1 6 0 R >> >> /Contents 4 0 R >>");
  b.SetStream(4, "",
              "BT /F1 12 Tf 72 700 Td (Above) Tj ET q " + Placement +
                  " cm /Im1 Do Q "
                  "BT /F1 12 Tf 72 60 Td (Below) Tj ET");
  b.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.SetStream(6, "/Type /XObject /Subtype /Image " + Entries, Data);
  b.SetTrailer("/Root 1 0 R");
  return b.Build();
}

namespace {

struct Shown {
  std::string Text;  // empty for the picture
  int X = 0;
  int Y = 0;
};

// The items of a page stand in reading order, and their indexes are what kTwoColumnsArrival refers
// to. On the first page 0 is the heading, 1 to 8 the left column and 9 to 13 the right one, with
// the picture at 11. An item added or removed here needs the same change there.
const std::vector<std::vector<Shown>>& TwoColumnsPages() {
  static const std::vector<std::vector<Shown>> pages = [] {
    const char* numbers[] = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
    std::vector<Shown> columns = {{"Field notes in two columns", 72, 740}};
    for (int i = 0; i < 8; ++i) columns.push_back({std::string("Left column line ") + numbers[i], 72, 700 - 12 * i});
    columns.push_back({"Right column line one", 320, 700});
    columns.push_back({"Right column line two", 320, 688});
    columns.push_back({"", 320, 610});
    columns.push_back({"Right column line three", 320, 596});
    columns.push_back({"Right column line four", 320, 584});
    std::vector<Shown> column;
    for (int i = 0; i < 4; ++i)
      column.push_back({std::string("Line ") + numbers[i] + " of the page", 72, 700 - 12 * i});
    return std::vector<std::vector<Shown>>{columns, column};
  }();
  return pages;
}

// The order the runs of each page come in: the columns' lines by turns,
// the single column's third, first, fourth and second line.
const std::vector<std::vector<size_t>> kTwoColumnsArrival = {{0, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 7, 8},
                                                             {2, 0, 3, 1}};

}  // namespace

std::string TwoColumnsPdf(bool InReadingOrder) {
  std::vector<TestPage> pages;
  for (size_t p = 0; p < TwoColumnsPages().size(); ++p) {
    const std::vector<Shown>& shown = TwoColumnsPages()[p];
    std::string content;
    for (size_t i = 0; i < shown.size(); ++i) {
      // Each item carries its own absolute position, so both orders put the same things in the
      // same places. With i = 2 on the first page, arrival order takes item 9, the first line of
      // the right column, where reading order takes item 2.
      const Shown& s = shown[InReadingOrder ? i : kTwoColumnsArrival[p][i]];
      const std::string at = std::to_string(s.X) + " " + std::to_string(s.Y);
      content += s.Text.empty() ? "q 100 0 0 60 " + at + " cm /Im1 Do Q "
                                : "BT /F1 10 Tf " + at + " Td (" + s.Text + ") Tj ET ";
    }
    pages.push_back({612, 792, content});
  }
  return BuildPdf(pages);
}

std::vector<std::string> TwoColumnsReadingOrder() {
  std::vector<std::string> order;
  for (const std::vector<Shown>& page : TwoColumnsPages())
    for (const Shown& s : page) order.push_back(s.Text.empty() ? "[picture]" : s.Text);
  return order;
}

std::string EncryptedOnePagePdf(const std::string& Password) {
  testsupport::EncryptionSetup setup;
  setup.UserPassword = Password;
  testsupport::PdfEncryptor encryptor(setup);
  testsupport::PdfBuilder b;
  b.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>");
  // The dictionary and the ID in the trailer must come from the same encryptor, since the standard
  // PDF key derivation also uses the ID.
  b.SetObject(4, encryptor.EncryptDictionary());
  b.SetTrailer("/Root 1 0 R /Encrypt 4 0 R /ID " + encryptor.IdArray());
  return b.Build();
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "docovia-app-XXXXXX").string();
  // mkdtemp replaces the X characters in place, hence the writable string, and creates the folder
  // under that name.
  FPath = mkdtemp(pattern.data());
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(FPath, ec);
}

std::filesystem::path ScratchFolder::Write(const std::string& Name, const std::string& Bytes) const {
  const std::filesystem::path path = FPath / Name;
  // The temporary stream closes at the end of this statement, so the bytes are handed to the
  // system before the path is returned.
  std::ofstream(path, std::ios::binary) << Bytes;
  return path;
}

// A folder that cannot be opened gives an empty list. The names are sorted because directory
// iteration has no fixed order.
std::vector<std::string> ScratchFolder::Files(const std::string& Sub) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Sub.empty() ? FPath : FPath / Sub, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Setting the flag takes a file system that supports it and the needed privilege, so it may fail;
// FHolds tells whether it worked. The present flags are read first so that the others are kept.
ImmutableFolder::ImmutableFolder(const std::filesystem::path& Folder) {
  if (Folder.empty()) return;
  FFolder = open(Folder.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  if (FFolder < 0 || ioctl(FFolder, FS_IOC_GETFLAGS, &flags) != 0) return;
  flags |= FS_IMMUTABLE_FL;
  FHolds = ioctl(FFolder, FS_IOC_SETFLAGS, &flags) == 0;
}

// While the flag is set, entries of the folder cannot be removed, so this object must be destroyed
// before a ScratchFolder that contains it.
ImmutableFolder::~ImmutableFolder() {
  int flags = 0;
  if (FHolds && ioctl(FFolder, FS_IOC_GETFLAGS, &flags) == 0) {
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(FFolder, FS_IOC_SETFLAGS, &flags);
  }
  if (FFolder >= 0) close(FFolder);
}

std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::u16string U16(const std::filesystem::path& Path) { return platform::Utf8ToUtf16(Path.string()); }

std::vector<std::string> ProcessesMentioning(const std::string& Text) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    // The kernel separates the arguments with zero bytes, not spaces, so a Text with a space
    // matches only inside a single argument.
    std::ifstream file(entry.path() / "cmdline", std::ios::binary);
    std::stringstream line;
    line << file.rdbuf();
    if (line.str().find(Text) != std::string::npos) found.push_back(entry.path().filename().string());
  }
  return found;
}

bool ProcessGone(int Pid) {
  std::ifstream stat("/proc/" + std::to_string(Pid) + "/stat");
  std::string fields;
  if (!std::getline(stat, fields)) return true;
  // The state letter follows the program name in parentheses. The name may itself contain a
  // parenthesis, so the last one counts: in "42 (a) b) Z 1" the state is Z. A zombie has ended and
  // merely waits for its parent, so it counts as gone.
  const size_t close = fields.rfind(')');
  return close != std::string::npos && close + 2 < fields.size() && fields[close + 2] == 'Z';
}

bool OfficeStarted(const std::filesystem::path& Tmp) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Tmp, ec))
    if (std::filesystem::exists(entry.path() / "user", ec)) return true;
  return false;
}

// The script writes its own pid and that of its sleeping child to Pids, then a partial output
// file, and creates the profile's user folder last. Once OfficeStarted sees that folder, the
// earlier steps have been run. The final wait keeps the shell alive as long as the child, up to 60
// seconds. Pids stands in single quotes and so must not contain one.
std::string SlowOffice(const std::filesystem::path& Pids) {
  // clang-format off
  return "#!/bin/sh\n"
         "for a; do case \"$a\" in -env:UserInstallation=file://*) profile=${a#-env:UserInstallation=file://};; esac; done\n"
         "out=''; prev=''; for a; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
         "sleep 60 &\n"
         "echo $$ $! > '" + Pids.string() + "'\n"
         "for a; do case \"$a\" in *.rtf) echo partial > \"$out/$(basename \"$a\" .rtf).docx\";;\n"
         "  *.docx) echo partial > \"$out/$(basename \"$a\" .docx).doc\";; esac; done\n"
         "mkdir -p \"$profile/user\"\n"
         "wait\n";
  // clang-format on
}

}  // namespace apptest
