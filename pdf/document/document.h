// TPDFDocument: one PDF file in memory. It checks the header, reads the
// cross-reference sections (falling back to the repair scan), indexes the
// indirect objects, decides the password, and owns the page tree. Indirect
// objects are parsed only when first read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/integer_lists.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/core/pdf_warnings.h"
#include "pdf/core/structure.h"
#include "pdf/document/document_fonts.h"
#include "pdf/document/extraction_options.h"
#include "pdf/document/ind_obj.h"
#include "pdf/document/kid_offsets.h"
#include "pdf/document/number_tree.h"
#include "pdf/document/object_list.h"
#include "pdf/document/page_tree.h"
#include "pdf/document/security_handler.h"
#include "platform/runtime/anonymous_file.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/stream.h"

namespace pdf {

// lrUnknownEncryption: the file is encrypted in a way no password can open
// (see EncryptionFault), so asking for one again cannot help.
enum class RADOLoadResult { lrOkay, lrWrongPassword, lrUnknownEncryption, lrError };

// One cross-reference entry kept for the index (free entries are not kept).
struct TPDFXRefEntry {
  int32_t ObjNum = 0;
  int32_t GenNum = 0;
  // Position of the object's header in the source; 0 inside an object stream.
  int64_t ObjPos = 0;
  bool InUse = false;
  int32_t ObjStrNum = 0;
  int32_t ObjStrIndex = 0;
  bool Compact = false;
};

// An object stream decoded once for all of its members.
struct TPDFObjectStream {
  std::string DecodedStream;
  // The object-number/offset pairs; null when they do not parse as an array.
  TPDFArray* IndexArray = nullptr;
  int32_t First = 0;
  int32_t N = 0;
};

class TPDFDocument {
 public:
  TPDFDocument();
  ~TPDFDocument();
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;

  // A file that cannot be opened raises EFCreateError and leaves the document unchanged.
  RADOLoadResult LoadFromFile(const std::u16string& FileName, const std::u16string& Password);
  RADOLoadResult LoadFromStream(platform::TStream& InStream, const std::u16string& Password);
  RADOLoadResult LoadFromString(std::string Source, const std::u16string& Password);
  // Replaces the content by a one-page blank document.
  bool CreateBlank();

  // The indirect object of that number, null when none; GenNum is not compared.
  TPDFIndObj* FindObj(int32_t ObjNum, int32_t GenNum = 0);
  // Registers AObj as a new indirect object and returns a reference to it.
  TPDFIndRef* NewObjRef(TPDFObject* AObj);
  // The trailer's ID array, made when missing.
  TPDFArray* GetID();
  // The object of that number as PDF syntax; empty when there is none or it is null.
  std::string GetObjectSource(int32_t ObjNum);
  // A new uncompressed indirect stream of S with the dictionary D parses to; its object number.
  int32_t NewStream(const std::string& D, const std::string& S);
  // 1-based page number of a page reference, 0 when none.
  int32_t FindPage(const TPDFIndRef* PageRef);
  bool IsTaggedPDF();
  // The font at 0-based Index of the document's fonts, null outside the list.
  TPDFFont* FontByIndex(int32_t Index) const { return FFonts.Font(Index); }

  // Replaces the text of object ObjNum (the "n g obj" text of the editing
  // side) by Source: kept in memory, or with Spool in the document's spool
  // file, made on first need. The object is parsed again from that text at
  // its next read; the text is the editing side's own, so it is never
  // decrypted. False when there is no such object or the spool cannot be
  // written.
  bool Recode(int32_t ObjNum, const std::string& Source, bool Spool);
  // The bytes spooled for object ObjNum, empty when the spool holds none.
  std::string GetData(int32_t ObjNum);
  // The spool file, empty while there is none. It has no name in the
  // temporary folder (this process alone opens it by this one), so that it
  // goes with the objects and with the process, however that ends.
  const std::u16string& TempFileName() const { return FTempFileName; }

  // The encrypting side: a new AES-256 file key (revision 5) wrapped for the
  // two passwords (SASLprep, UTF-8, as they are read back), kept as the
  // cached encryption with permissions P. An empty owner password takes the
  // user password, so that no file opens with owner rights without one.
  void MakeAES256Keys(const std::u16string& UserPassword, const std::u16string& OwnerPassword, uint32_t P);
  // The Encrypt dictionary's entries made by MakeAES256Keys (V 0 before).
  const TPDFEncryption& CachedEncryption() const { return FCachedEncryption; }
  // The file key that encrypts strings and streams under CachedEncryption.
  const std::string& CachedEncryptionKey() const { return FCachedEncryptionKey; }

  // Handlers for the cross-reference reader.
  void XRefItem(int32_t O, int64_t N, int32_t G, char T);
  void XRefTrailer(const std::string& Trailer);
  void XRefRead(int64_t Pos);

  const std::string& Version() const { return FVersion; }
  bool Linearized() const { return FLinearized; }
  // The root's /Count as the page tree reads it.
  int32_t PageCount();
  TPDFPageTree* PageTree() { return FPageTree.get(); }
  // The pages before the kids of the page tree's Kids arrays, read as the
  // look-ups of destinations need them; a new page tree starts anew.
  TPDFKidOffsets& KidOffsets() { return FKidOffsets; }
  int32_t ObjCount() const { return static_cast<int32_t>(FIndObjList.size()); }
  // The indirect object at 0-based Index of the object list (the order they
  // were indexed or made in), null outside 0..ObjCount-1.
  TPDFIndObj* IndObjAt(int32_t Index) const;
  int32_t MaxObjNum() const { return FMaxObjNum; }
  TPDFDictionary* Trailer() const { return FTrailer; }
  // The catalog; a missing one is made and registered.
  TPDFDictionary* RootDict();
  // The ranges of page-label tree Tree in tree order, read once: labels are
  // asked page by page, and a tree may hold a range per page of a long file.
  const TPDFNumTreeList& PageLabelRanges(TPDFDictionary* Tree);
  // The document information dictionary; a missing one is made and registered.
  TPDFDictionary* InfoDict();
  // The root Pages dictionary, null when there is none.
  TPDFDictionary* PagesDict();
  TPDFStructure* Structure() { return &FStructure; }
  // The document's font resources; emptied whenever the document's objects are.
  TPDFFontList& Fonts() { return FFonts; }
  // The image lists made by the page operations; they live as long as the document.
  TObjectList& ImageLists() { return FImageLists; }
  // The images the document image search found; they live as long as the document.
  TObjectList& Images() { return FImages; }
  // Image names the image search has made.
  int32_t IndexCount = 0;
  bool NoPagesDict() const { return FNoPagesDict; }
  // The object index came from the repair scan.
  bool Repaired() const { return FRepaired; }
  // What was recovered from while the file was read, and since then while its
  // pages were: emptied when a file is opened.
  const TPDFWarningList& Warnings() const { return FWarnings; }
  TPDFEncrypted Encrypted() const { return FSecurity.Encrypted(); }
  const TPDFSecurityHandler& Security() const { return FSecurity; }
  bool IsUserPassword() const { return FSecurity.IsUserPassword(); }
  bool IsOwnerPassword() const { return FSecurity.IsOwnerPassword(); }
  // The empty password opens the document as user password.
  bool UserPasswordBlank() const;
  // Indirect objects parsed from the source so far.
  int64_t ParsedObjCount() const { return FParsedObjCount; }
  // Indirect objects parsed from the source and held now.
  int32_t HeldParsedObjCount() const;
  // Frees the image streams parsed from the source so far and the content
  // streams of the pages selected before the selected one, so that a reader
  // that goes through a long document page by page holds no page's content
  // and images past its page: each is parsed again when it is next asked
  // for. For a reader between page operations that has changed none of them
  // (no object pointer into them may be kept); streams replaced by the
  // editing side and objects made in memory stay. Nothing while the image
  // search holds images. The number of streams freed.
  int32_t ReleaseDonePages();
  // Objects parsed since the last ReleaseDonePages that it will look at.
  int32_t ReleaseCandidateCount() const { return static_cast<int32_t>(FReleaseCandidates.size()); }
  uint32_t SourceFileSize() const { return FSourceFileSize; }
  const std::string& Source() const { return FSource; }
  // The file the document was opened from; empty unless the API object set it.
  const std::u16string& SourceFileName() const { return FSourceFileName; }
  void SetSourceFileName(const std::u16string& Value) { FSourceFileName = Value; }

  // The API object's settings for this document: the factor from points to
  // the caller's unit, and the corner of the caller's origin (0 to 3).
  double Scale() const { return FScale; }
  void SetScale(double Value) { FScale = Value; }
  int32_t Origin() const { return FOrigin; }
  void SetOrigin(int32_t Value) { FOrigin = Value; }
  // The settings the page-text service copies into its text funnel.
  RADOExtractionOptions TextExtractOptions;

 private:
  friend class TPDFIndObj;

  // Whether ReleaseDonePages may give IndObj's parsed stream back.
  static bool ReleasableParsed(const TPDFIndObj* IndObj);
  // Forgets every object, the trailer, the page tree and the password state.
  void ClearObjects();
  void ResetDocument();
  void NewPageTree(TPDFDictionary* Pages);
  RADOLoadResult OpenSource(const std::u16string& Password);
  RADOLoadResult Authenticate(const std::u16string& Password);
  // Rebuilds the index with the repair scan and tries Password again.
  RADOLoadResult RepairAndAuthenticate(const std::u16string& Password);
  // Whether the trailer's Encrypt entry leads to a dictionary.
  bool EncryptDictionaryFound();
  bool ReadHeader();
  bool LoadXRef();
  bool ReadXRefSections();
  // Moves each entry whose offset does not hold its object's header to the
  // copy of that header nearest to it.
  void CorrectXRefOffsets();
  void RepairIndex();
  // After a repair scan of an encrypted file, once it is open: the members
  // of its object streams, which the scan could not read.
  void IndexDecryptedObjectStreams();
  // Where object ObjNum starts in the source, -1 when unknown (inside an object stream).
  int64_t ObjectOffset(int32_t ObjNum);
  // Whether IndObj's bytes in the file hold Text (never for object-stream members).
  bool RawSourceContains(const TPDFIndObj& IndObj, std::string_view Text) const;
  bool CatalogUsable();
  void FindCatalog();
  void CheckLinearized();
  void BuildObjectIndex();
  void SortIndObjIndex();
  std::string ReadObjectSource(const TPDFIndObj& IndObj);
  std::string ObjectStreamMember(const TPDFIndObj& IndObj);
  TPDFObjectStream* ObjectStreamOf(TPDFStream* Stream, int32_t ObjStrNum);
  TPDFIndObj* AddIndObj(TPDFObject* AObj);
  int32_t NewObjNum() const;
  TPDFDictionary* CatalogEntry(const std::string& Key);
  void DoIndObjLookup(int32_t ObjNum, int32_t GenNum, TPDFObject*& Obj);
  void DoNewIndObj(int32_t& ObjNum, int32_t& GenNum, TPDFObject* Obj);
  void DoDeleteObj(int32_t ObjNum, int32_t GenNum);
  void DoPageTreeDecrypt(int32_t ObjNum, int32_t GenNum);
  // Appends a record of Data for ObjNum to the spool, made when missing;
  // its position, -1 when it cannot be written.
  int64_t AppendSpoolRecord(int32_t ObjNum, const std::string& Data);
  // Marks the record at Pos as no one's, so that a later one of the same
  // number is the only one found.
  void RetireSpoolRecord(int64_t Pos);
  // The data of the first record of ObjNum from From on, up to To.
  bool FindSpoolRecord(int32_t ObjNum, int64_t From, int64_t To, std::string& Data);
  // Closes and deletes the spool file.
  void DropSpool();

  std::string FVersion;
  std::string FSource;
  uint32_t FSourceFileSize = 0;
  std::u16string FSourceFileName;
  double FScale = 1.0;
  int32_t FOrigin = 0;
  // Before the structure, which points at it.
  TPDFWarningList FWarnings;
  TPDFStructure FStructure;
  TPDFDictionary* FTrailer = nullptr;

  // Cross-reference reading.
  RADOSortedUniqueIntegerList XRefObjLoaded;
  std::vector<TPDFXRefEntry> XRefTable;
  std::vector<int64_t> XRefPosList;
  int32_t FMaxObjNum = 0;

  // Indirect objects and their index sorted by number.
  std::vector<std::unique_ptr<TPDFIndObj>> FIndObjList;
  std::vector<int32_t> FIndObjIndex;
  std::vector<int32_t> FIndObjKey;
  // Decoded object streams by object number.
  std::map<int32_t, std::unique_ptr<TPDFObjectStream>> FObjectStreams;
  // Nesting of object parses in progress (a stream's Length, an object stream).
  int32_t FDecodeDepth = 0;
  int64_t FParsedObjCount = 0;
  // Numbers of the objects parsed from the file since the last
  // ReleaseDonePages: looking at these alone keeps a page's release from
  // walking every object of a long document.
  std::vector<int32_t> FReleaseCandidates;

  TPDFSecurityHandler FSecurity;
  TPDFEncryption FCachedEncryption;
  std::string FCachedEncryptionKey;
  // The spool file of recoded objects: records of object number, data
  // length (4 bytes each, low byte first) and data.
  platform::TAnonymousFile FSpoolFile;
  std::u16string FTempFileName;
  std::unique_ptr<platform::TFileStream> FMainFS;
  int64_t FLastDataPos = 0;
  // UserPasswordBlank, tested on first use: an attempt costs a key
  // derivation (dozens of hashing rounds for AES-256).
  mutable int8_t FUserPasswordBlank = -1;
  std::unique_ptr<TPDFPageTree> FPageTree;
  TPDFKidOffsets FKidOffsets;
  TPDFFontList FFonts;
  TObjectList FImages;
  TObjectList FImageLists;

  const TPDFDictionary* FPageLabelTree = nullptr;
  TPDFNumTreeList FPageLabelRanges;

  bool FLinearized = false;
  bool FNoPagesDict = false;
  bool FRepaired = false;
};

}  // namespace pdf
