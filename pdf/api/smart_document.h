// TSmartPDFDocument: page access on a file read in place. It finds pages by
// number in the page tree, reads a page's decoded content, takes a page's
// size and inherited entries, and extracts a page's text through the
// interpreter and the text funnel. Reading pages in order walks the kids of
// one Pages node instead of descending from the root each time.
//
// Objects added or replaced in memory take precedence over the file's: every
// object the document fetches goes through GetObject. The file and the
// reader's own objects are never changed.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "pdf/api/smart_info.h"
#include "pdf/api/smart_reader.h"
#include "pdf/core/integer_lists.h"
#include "pdf/document/extraction_options.h"
#include "pdf/fonts/installed_font_cache.h"

namespace pdf {

class TSmartPDFDocument {
 public:
  explicit TSmartPDFDocument(TSmartPDFReader& Reader);
  TSmartPDFDocument(const TSmartPDFDocument&) = delete;
  TSmartPDFDocument& operator=(const TSmartPDFDocument&) = delete;
  ~TSmartPDFDocument();

  // The information object of the same reader, not owned; set after construction.
  void SetSmartInfo(TSmartPDFInfo* Value) { FSmartInfo = Value; }
  TSmartPDFInfo* SmartInfo() const { return FSmartInfo; }
  // Where installed fonts are read once for many extractions; may be null.
  void SetInstalledFonts(TPDFInstalledFontCache* Value) { FInstalledFonts = Value; }

  // The in-memory object of that number when there is one, else the
  // reader's: parsed afresh into Structure, or through its cache when
  // Structure is null.
  TPDFObject* GetObject(int32_t ObjectNumber, TPDFStructure* Structure);
  // Replaces the in-memory object of that number or adds one. Obj must live
  // as long as the document (an object of ReaderStructure or of the
  // reader's); null or a number below 1 is ignored.
  void SetNewObject(int32_t ObjNum, TPDFObject* Obj);
  // Adds Obj under number ObjectCount() + 1 and returns a new reference to
  // it (generation 0) in ReaderStructure; null for a null Obj.
  TPDFIndRef* AddNewObject(TPDFObject* Obj);
  // The larger of the reader's count and the highest in-memory number.
  int32_t ObjectCount() const;

  TPDFDictionary* RefToDict(TPDFIndRef* Ref);
  bool IsPage(TPDFIndRef* Ref);
  // A reference to page Page (from 1) in ReaderStructure; null when there is none.
  TPDFIndRef* FindPage(int32_t Page);
  TPDFIndRef* GetNextPageRef(int32_t Page, TPDFIndRef* PrevRef);
  TPDFIndRef* FindPageRef(int32_t Page);

  // The page's content streams decoded and joined without separator;
  // streams are parsed into Structure (ReaderStructure when null).
  std::string GetPageContents(TPDFIndRef* PageRef, TPDFStructure* Structure);
  // The page's text as the page-text service gives it: options 3 to 8 from
  // the text funnel, any other as plain text. A page without content has
  // none.
  std::u16string ExtractPageText(TPDFIndRef* PageRef, int32_t Options, const RADOExtractionOptions& ExtractOptions);
  // The MediaBox's size, 0 without a valid one.
  double GetPageWidth(TPDFIndRef* PageRef);
  double GetPageHeight(TPDFIndRef* PageRef);
  // Name of the page or of its nearest ancestor, references fetched.
  TPDFObject* GetPageInheritedValue(TPDFIndRef* PageRef, const std::string& Name);
  // Key of Dict or of its nearest ancestor, as it stands.
  TPDFObject* ReadInheritedValue(TPDFDictionary* Dict, const std::string& Key);

  // The document information, null when the trailer has none.
  TPDFDictionary* InfoDict() const { return FInfoDict; }
  TPDFIndRef* InfoRef() const { return FInfoRef; }
  TPDFDictionary* PagesDict() const { return FPagesDict; }
  TPDFIndRef* PagesRef() const { return FPagesRef; }
  // The interactive form; a form written into the catalog itself is moved
  // into memory under a number of its own.
  TPDFDictionary* AcroFormDict() const { return FAcroFormDict; }
  TPDFIndRef* AcroFormRef() const { return FAcroFormRef; }
  TPDFStructure& ReaderStructure() { return FLocalStructure; }
  bool UserModDate() const { return FUserModDate; }
  void SetUserModDate(bool Value) { FUserModDate = Value; }

 private:
  void LoadCatalog();
  void LoadAcroForm();
  TPDFObject* FindObject(TPDFIndRef* Ref);
  // The object of Ref parsed once per extraction into FTempStruct.
  TPDFObject* FindTempObject(TPDFIndRef* Ref);
  TPDFObject* Fetch(TPDFObject* Value, TPDFStructure& Into);
  TPDFIndRef* CopyRef(const TPDFIndRef* Ref);

  TPDFStructure FLocalStructure;
  TPDFDictionary* FRootDict = nullptr;
  TPDFIndRef* FRootRef = nullptr;
  TPDFDictionary* FInfoDict = nullptr;
  TPDFIndRef* FInfoRef = nullptr;
  TPDFIndRef* FPagesRef = nullptr;
  TPDFDictionary* FPagesDict = nullptr;
  TPDFIndRef* FAcroFormRef = nullptr;
  TPDFDictionary* FAcroFormDict = nullptr;
  TSmartPDFReader& FReader;
  // Objects added or replaced in memory, index by index with FNewObjNums.
  std::vector<TPDFObject*> FNewObjects;
  TZadevOREIntegerList FNewObjNums;
  TSmartPDFInfo* FSmartInfo = nullptr;
  TPDFDictionary* FLastPageNode = nullptr;
  TPDFIndRef* FLastPageNodeRef = nullptr;
  TPDFStructure* FTempStruct = nullptr;
  std::map<int32_t, TPDFObject*> FTempObjects;
  TPDFInstalledFontCache* FInstalledFonts = nullptr;
  bool FUserModDate = false;
  int32_t LastPage = 0;
  TPDFIndRef* LastPageRef = nullptr;
};

}  // namespace pdf
