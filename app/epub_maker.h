// TEpubMaker: one page-object document as an e-book in the ePub 2 layout:
// an XHTML chapter per page of its range with the pages' pictures, the
// navigation file, the package file, a style sheet and an optional cover,
// zipped into one ".epub" file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/book_files.h"
#include "app/image_types.h"
#include "app/pdf_document.h"
#include "platform/runtime/file.h"

namespace app {

class TEpubMaker {
 public:
  // Writes the book of Doc to EpubFilename, or to the first free name of
  // the series EpubFilename, ..._1.epub, ..._2.epub when it is taken; the
  // book appears whole or not at all. True when it was written; Filename
  // then names it, else Error says why not. IsCanceled is asked between the
  // steps and pages: a cancelled book is not written.
  bool CreateIt(TDocument& Doc, const std::u16string& EpubFilename, const TCancelFunc& IsCanceled);
  const std::u16string& Filename() const { return FFilename; }
  const std::string& Error() const { return FError; }
  // Hears of each page of the range once its chapter is done.
  std::function<void(int32_t Page)> OnPageWritten;

  // The parts of the book, each true when written; the paths are those in
  // the book ("OPS/toc.ncx"). The navigation and package files list the
  // chapters and pictures that CreateIt wrote, and the cover when
  // WriteCoverPage wrote it.
  bool WriteTocNcx(TDocument& Doc, const std::string& Path);
  bool WriteContentOpf(TDocument& Doc, const std::string& Path);
  bool WriteMainCss(const std::string& Path);
  bool WriteCoverPage(TDocument& Doc);
  // The book's files as a ZIP archive written into Target, a file open for
  // writing: "mimetype" first and stored, as reading systems look for it at
  // a fixed place, the rest deflated in the order of their paths. IsCanceled
  // is asked as the data is packed: a cancelled archive is not finished.
  bool ZipBook(platform::TFileHandle Target, const TCancelFunc& IsCanceled = {});
  // Every file of WorkFolder and its subfolders, by their paths within it,
  // as the archive Target, laid out as ZipBook lays out a book.
  bool ZipFolder(const std::u16string& WorkFolder, const std::u16string& Target, const TCancelFunc& IsCanceled = {});

 private:
  struct TChapter {
    int32_t Number = 0;
    std::u16string Label;
  };

  bool WriteFrame();
  // Writes chapter N for each page of the range; false when cancelled.
  bool WriteChapters(TPDFDocument& Doc, const TCancelFunc& IsCanceled);
  // Chapter N of page Page; left out when the page gives no XHTML or it
  // cannot be written.
  void WriteChapter(TPDFDocument& Doc, int32_t Page, int32_t N);
  bool WriteBook(TDocument& Doc, const TCancelFunc& IsCanceled);
  bool Fail(const std::string& Error);

  std::u16string FFilename;
  // Not used: a book's files are held without a name (FBook), not in a folder.
  std::u16string FtempFolder;
  // The book's files until they are zipped.
  TBookFiles FBook;
  std::u16string fUUIDCode;
  TEpubImages FImages;
  std::vector<TChapter> FChapters;
  bool FHasCover = false;
  std::string FError;
};

// The book's title: the document's title, else its file's name less ".pdf".
std::u16string BookTitle(const TDocument& Doc);
// The one language of every file of the book: the document's own when it is
// a language tag, else kDefaultBookLanguage.
std::string BookLanguage(const TDocument& Doc);

}  // namespace app
