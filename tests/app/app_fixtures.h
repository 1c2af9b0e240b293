// PDF files and folders for the application tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace apptest {

struct TestPage {
  double Width = 612;
  double Height = 792;
  // Content stream; font /F1 is Helvetica, /F2 Arial,BoldItalic, image /Im1
  // 2 x 2 pixels of four colours.
  std::string Content;
  int Rotate = 0;
};

// A PDF of the given pages.
std::string BuildPdf(const std::vector<TestPage>& Pages);
// One page with one line of text at (72, 700).
std::string OneLinePdf(const std::string& Text);
// One page whose text "Above" and "Below" surrounds the image XObject /Im1
// of dictionary Entries (after /Type /XObject /Subtype /Image) and Data,
// placed by the matrix Placement (200 points square by default).
std::string PicturePdf(const std::string& Entries, const std::string& Data,
                       const std::string& Placement = "200 0 0 200 100 300");
// Two pages whose runs come in another order than the one they are read in
// (with InReadingOrder, in that order): a title over two columns, the left
// one of eight lines, the right one of two paragraphs with the picture /Im1
// between them; and one column of four lines.
std::string TwoColumnsPdf(bool InReadingOrder);
// What those pages show in reading order: the texts of their runs, and
// "[picture]" where the picture stands.
std::vector<std::string> TwoColumnsReadingOrder();
// One empty 200 x 100 page, encrypted with the user password Password.
std::string EncryptedOnePagePdf(const std::string& Password);

// A fresh folder removed with its contents at the end of the scope.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }
  // Writes Bytes to the file Name in the folder; its full path.
  std::filesystem::path Write(const std::string& Name, const std::string& Bytes) const;
  // The names of the files in Sub (the folder itself when empty), sorted.
  std::vector<std::string> Files(const std::string& Sub = {}) const;

 private:
  std::filesystem::path FPath;
};

std::string ReadFile(const std::filesystem::path& Path);

// Folder made immutable for the scope, where its file system allows: then
// no one, the superuser included, makes a file in it. Nothing for an empty
// path.
class ImmutableFolder {
 public:
  explicit ImmutableFolder(const std::filesystem::path& Folder);
  ~ImmutableFolder();
  ImmutableFolder(const ImmutableFolder&) = delete;
  ImmutableFolder& operator=(const ImmutableFolder&) = delete;
  bool Holds() const { return FHolds; }

 private:
  int FFolder = -1;
  bool FHolds = false;
};

// An office program for the converter (DOCOVIA_SOFFICE) that starts, writes
// half a document for each RTF file and then takes its time, with a child
// of its own; it notes both process numbers in Pids.
std::string SlowOffice(const std::filesystem::path& Pids);
// The office program's private profile has been made in Tmp: it is running.
bool OfficeStarted(const std::filesystem::path& Tmp);
// Processes whose command line mentions Text.
std::vector<std::string> ProcessesMentioning(const std::string& Text);
// Gone, or only a zombie waiting for a parent that does not reap it.
bool ProcessGone(int Pid);
std::u16string U16(const std::filesystem::path& Path);

}  // namespace apptest
