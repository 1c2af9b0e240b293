/*
 * Opens a PDF held in memory as one string, resolves its objects on demand, and can also start a
 * blank one-page document. Loads from a file or stream pass through LoadFromString, which runs
 * OpenSource: header, cross-reference index, password, catalog, then page tree, each step reading
 * through the ones before it. When the index does not lead to the Encrypt dictionary or the pages,
 * it is rebuilt and the password checked again. A load that fails leaves an empty document, not
 * the one held before. References resolve through hooks set in the constructor, so merely reading
 * a key may load an object.
 */
#include "pdf/document/document.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <set>

#include "pdf/core/byte_string.h"
#include "pdf/core/md5.h"
#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_date.h"
#include "pdf/core/wide_file_stream.h"
#include "platform/runtime/file.h"
#include "platform/runtime/huge_pages.h"

namespace pdf {

namespace {

// The header is looked for in the first bytes only; a later one is found by
// cutting the bytes before it.
constexpr size_t kHeaderWindow = 1024;
// Container levels a walk for decryption from a page follows.
constexpr int kMaxDecryptWalkDepth = 256;

bool IsVersionChar(char C) { return (C >= '0' && C <= '9') || C == '.'; }

// Plain comparisons also hold for bytes above 127, where char may be negative.
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

}  // namespace

// The hooks capture this, so they are bound to this very object. ResetDocument comes last and
// supplies a trailer and an empty page tree, which other methods dereference without a null check.
TPDFDocument::TPDFDocument() {
  FStructure.OnIndObjLookup = [this](void*, int32_t ObjNum, int32_t GenNum, TPDFObject*& Obj) {
    DoIndObjLookup(ObjNum, GenNum, Obj);
  };
  FStructure.OnNewIndObj = [this](void*, int32_t& ObjNum, int32_t& GenNum, TPDFObject* Obj) {
    DoNewIndObj(ObjNum, GenNum, Obj);
  };
  FStructure.Warnings = &FWarnings;
  FWarnings.OnLocateObject = [this](int32_t ObjNum) { return ObjectOffset(ObjNum); };
  ResetDocument();
}

TPDFDocument::~TPDFDocument() {
  // The page tree holds objects of the structure: it goes first.
  FPageTree.reset();
  DropSpool();
}

// Drops everything read from the source but keeps FSource and FVersion, as OpenSource calls this
// just before it parses FSource. FTrailer and FPageTree are null afterwards; the caller has to set
// them again before anything uses them.
void TPDFDocument::ClearObjects() {
  FPageTree.reset();
  // The fonts hold references into the structure.
  FFonts.Clear();
  FIndObjList.clear();
  FReleaseCandidates.clear();
  // The spool's records belong to the objects just forgotten.
  DropSpool();
  FIndObjIndex.clear();
  FIndObjKey.clear();
  FObjectStreams.clear();
  // PageLabelRanges recognises its tree by address. A dictionary created later could get the same
  // address, so the cached pointer must go with the objects.
  FPageLabelTree = nullptr;
  FPageLabelRanges.clear();
  FStructure.Clear();
  FTrailer = nullptr;
  FSecurity.Reset();
  // -1 means not asked yet; UserPasswordBlank then works the answer out again for the next
  // document.
  FUserPasswordBlank = -1;
  FRepaired = false;
  FLinearized = false;
}

void TPDFDocument::ResetDocument() {
  ClearObjects();
  FTrailer = FStructure.NewDictionary();
  FSource.clear();
  FVersion.clear();
  NewPageTree(nullptr);
}

void TPDFDocument::NewPageTree(TPDFDictionary* Pages) {
  FPageTree.reset();
  // The offsets were counted for the previous tree and would give wrong page numbers with the new
  // one.
  FKidOffsets = TPDFKidOffsets();
  FPageTree = std::make_unique<TPDFPageTree>(Pages, &FImages, &FImageLists);
  FPageTree->OnFindPage = [this](TPDFIndRef* PageRef) { return FindPage(PageRef); };
  if (Pages == nullptr) return;
  FPageTree->OnDecrypt = [this](int32_t ObjNum, int32_t GenNum) { DoPageTreeDecrypt(ObjNum, GenNum); };
}

RADOLoadResult TPDFDocument::LoadFromFile(const std::u16string& FileName, const std::u16string& Password) {
  TZadevOREWideFileStream stream(FileName, platform::fmOpenRead | platform::fmShareDenyWrite);
  return LoadFromStream(stream, Password);
}

RADOLoadResult TPDFDocument::LoadFromStream(platform::TStream& InStream, const std::u16string& Password) {
  std::string source;
  try {
    const int64_t size = InStream.GetSize();
    InStream.SetPosition(0);
    // A file of many megabytes is read whole into fresh memory: in huge pages
    // it faults once per two megabytes instead of once per four kilobytes.
    source.reserve(static_cast<size_t>(std::max<int64_t>(size, 0)));
    // The advice has to come between reserve and resize: resize writes zeros over the buffer and
    // so touches its memory, after which the advice would come too late for those pages.
    platform::AdviseHugePages(source.data(), source.capacity());
    source.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    // Cuts the string to the bytes really read: a short read of 900 out of 1000 leaves 900, and a
    // negative result leaves none.
    source.resize(static_cast<size_t>(std::max<int64_t>(InStream.Read(source.data(), size), 0)));
  } catch (const std::exception&) {
    ResetDocument();
    return RADOLoadResult::lrError;
  }
  return LoadFromString(std::move(source), Password);
}

// Tries the source as it stands, then once more with the bytes before the header cut off. With 12
// such bytes, an offset of 500 that counts from the header means byte 512 of the file; after the
// cut it is byte 500. Only lrError leads to the second try, since a wrong password or an unknown
// encryption would not change with the offsets.
RADOLoadResult TPDFDocument::LoadFromString(std::string Source, const std::u16string& Password) {
  try {
    // Taken before any bytes are cut, so it is the size of the source as given, capped at the
    // largest 32-bit value.
    FSourceFileSize = static_cast<uint32_t>(std::min<size_t>(Source.size(), std::numeric_limits<uint32_t>::max()));
    FSource = std::move(Source);
    RADOLoadResult result = OpenSource(Password);
    const size_t header = FSource.find("%PDF-");
    if (result == RADOLoadResult::lrError && header != std::string::npos && header > 0) {
      FSource.erase(0, header);
      result = OpenSource(Password);
      // Added after the second OpenSource, which empties the warning list when it starts.
      FWarnings.Add(TPDFWarningKind::wkRepair, 0, static_cast<int64_t>(header),
                    std::to_string(header) + " bytes before the header dropped; offsets count from the header");
    }
    if (result == RADOLoadResult::lrOkay) return result;
    // The warnings are not cleared here, so they can still tell why the load failed.
    ResetDocument();
    return result;
  } catch (const std::exception&) {
    ResetDocument();
    return RADOLoadResult::lrError;
  }
}

RADOLoadResult TPDFDocument::OpenSource(const std::u16string& Password) {
  ClearObjects();
  FWarnings.Clear();
  FNoPagesDict = true;
  if (!ReadHeader() || !LoadXRef()) return RADOLoadResult::lrError;
  RADOLoadResult result = Authenticate(Password);
  if (result != RADOLoadResult::lrOkay && !FRepaired && !EncryptDictionaryFound()) {
    // The sections read, but they do not lead to the Encrypt dictionary, so
    // no password could be checked: they are not to be trusted.
    FWarnings.Add(TPDFWarningKind::wkXRef, 0, -1, "the cross-reference sections do not lead to the Encrypt dictionary");
    result = RepairAndAuthenticate(Password);
  }
  if (result != RADOLoadResult::lrOkay) return result;
  // Asked only once the password is accepted, as the catalog may lie in an encrypted object
  // stream.
  if (!CatalogUsable() && !FRepaired) {
    // The sections read, but they do not lead to the pages: they are not to be trusted.
    FWarnings.Add(TPDFWarningKind::wkXRef, 0, -1, "the cross-reference sections do not lead to the pages");
    result = RepairAndAuthenticate(Password);
    if (result != RADOLoadResult::lrOkay) return result;
  }
  // The last resort, when even a rebuilt index has no trailer Root with pages; PagesDict below
  // then decides whether the search helped.
  if (!CatalogUsable()) FindCatalog();
  TPDFDictionary* pages = PagesDict();
  if (pages == nullptr) return RADOLoadResult::lrError;
  FNoPagesDict = false;
  NewPageTree(pages);
  FPageTree->OnDeleteObj = [this](int32_t ObjNum, int32_t GenNum) { DoDeleteObj(ObjNum, GenNum); };
  FPageTree->SetPage(1);
  CheckLinearized();
  return RADOLoadResult::lrOkay;
}

RADOLoadResult TPDFDocument::Authenticate(const std::u16string& Password) {
  const TPDFObject* encrypt = FTrailer->FindValueByKeyName("Encrypt", false);
  // The entry is read without following it: a reference whose target cannot be found still counts
  // as encryption, so such a file is not taken for an unencrypted one.
  if (DictionaryOf(encrypt) == nullptr && IndRefOf(encrypt) == nullptr) return RADOLoadResult::lrOkay;
  FSecurity.ReadEncryptDict(FTrailer);
  // Only the given password decides; whether the empty one would also open
  // the document is asked of a copy of the handler when someone wants to know.
  if (!FSecurity.TryPassword(Password)) {
    const TPDFEncryption& encryption = FSecurity.Encryption();
    const std::string fault = EncryptionFault(encryption);
    // No fault in the dictionary means the password itself was wrong; with a fault no password
    // could work, and the caller is told so by another result.
    if (fault.empty()) return RADOLoadResult::lrWrongPassword;
    // An Encrypt dictionary the handler does not understand has been told of already.
    if (encryption.V != 0)
      FWarnings.Add(TPDFWarningKind::wkSecurity, encryption.DictionaryObjNum, -1,
                    "no password can open the file: " + fault);
    return RADOLoadResult::lrUnknownEncryption;
  }
  // The contents of encrypted object streams cannot be read before the key is known, so after a
  // repair their members are indexed only now.
  if (FRepaired) IndexDecryptedObjectStreams();
  return RADOLoadResult::lrOkay;
}

RADOLoadResult TPDFDocument::RepairAndAuthenticate(const std::u16string& Password) {
  // What the handler read through the old index must not mix with what the rebuilt one leads to.
  FSecurity.Reset();
  RepairIndex();
  return Authenticate(Password);
}

bool TPDFDocument::EncryptDictionaryFound() {
  return DictionaryOf(FTrailer->FindValueByKeyName("Encrypt", true)) != nullptr;
}

// The answer is kept as 0 or 1 after the first call. The check runs on a copy, so the state
// FSecurity got from the password that opened the document stays as it is. An unencrypted document
// gives false.
bool TPDFDocument::UserPasswordBlank() const {
  if (FUserPasswordBlank < 0) {
    TPDFSecurityHandler probe = FSecurity;
    FUserPasswordBlank = probe.Encrypted() == TPDFEncrypted::peEncrypted && probe.CheckUserPassword(u"") ? 1 : 0;
  }
  return FUserPasswordBlank == 1;
}

bool TPDFDocument::ReadHeader() {
  const std::string_view head = std::string_view(FSource).substr(0, kHeaderWindow);
  size_t at = head.find("%PDF-");
  if (at != std::string_view::npos) {
    at += 5;
  } else {
    // The older header form, such as "%!PS-Adobe-3.0 PDF-1.4": with ps at 0 the search starts at
    // byte 11 and finds "PDF-" 4 bytes on, so at becomes 11 + 4 + 4 = 19, where "1.4" begins.
    const size_t ps = head.find("%!PS-Adobe-");
    if (ps == std::string_view::npos) return false;
    const size_t pdf = std::string_view(FSource).substr(ps + 11, 20).find("PDF-");
    if (pdf == std::string_view::npos) return false;
    at = ps + 11 + pdf + 4;
  }
  // At most 10 bytes are looked at, so a long run of digits and dots is cut there. FVersion
  // changes only when the text is a number.
  const std::string_view after = std::string_view(FSource).substr(std::min(at, FSource.size()), 10);
  size_t n = 0;
  while (n < after.size() && IsVersionChar(after[n])) ++n;
  const std::string version(after.substr(0, n));
  if (!IsPDFNumber(version)) return false;
  FVersion = version;
  return true;
}

bool TPDFDocument::CatalogUsable() {
  TPDFDictionary* root = DictionaryOf(FTrailer->FindValueByKeyName("Root", true));
  return root != nullptr && DictionaryOf(root->FindValueByKeyName("Pages", true)) != nullptr;
}

void TPDFDocument::FindCatalog() {
  // The newest catalog lies last in the file; members of object streams sort first.
  for (auto it = FIndObjList.rbegin(); it != FIndObjList.rend(); ++it) {
    TPDFIndObj& indObj = **it;
    // Looking for the word in the raw bytes spares parsing objects that cannot match; an FCompact
    // object skips this test and is parsed at once.
    if (!indObj.FCompact && !RawSourceContains(indObj, "Catalog")) continue;
    TPDFDictionary* dict = DictionaryOf(indObj.Obj());
    if (dict == nullptr || dict->DictType() != "Catalog") continue;
    // A catalog without pages is passed over, so an earlier one that has them can still be chosen.
    if (DictionaryOf(dict->FindValueByKeyName("Pages", true)) == nullptr) continue;
    FTrailer->Add("Root", FStructure.NewIndirectRef(indObj.FObjNum, indObj.FGenNum));
    FWarnings.Add(TPDFWarningKind::wkRepair, indObj.FObjNum, -1, "no usable catalog in the trailer; found by search");
    return;
  }
}

void TPDFDocument::CheckLinearized() {
  const std::string_view head = std::string_view(FSource).substr(0, kHeaderWindow);
  if (head.find("/Linearized") == std::string_view::npos) {
    FLinearized = false;
    return;
  }
  // In "%PDF-1.4", a line break and "12 0 obj", the walk back from " obj" takes "0" as the
  // generation, skips the space and takes "12", so object 12 is looked up.
  const size_t obj = head.find(" obj");
  if (obj == std::string_view::npos) return;
  // Back from " obj": the generation number, then the object number.
  size_t p = obj;
  auto skipBackNonDigits = [&] {
    while (p > 0 && !IsDigit(head[p - 1])) --p;
  };
  auto digitsBack = [&] {
    const size_t end = p;
    while (p > 0 && IsDigit(head[p - 1])) --p;
    return std::string(head.substr(p, end - p));
  };
  skipBackNonDigits();
  digitsBack();
  skipBackNonDigits();
  const int32_t objNum = StrToIntDefA(digitsBack(), -1);
  TPDFIndObj* indObj = FindObj(objNum);
  if (indObj == nullptr) return;
  TPDFDictionary* dict = DictionaryOf(indObj->Obj());
  if (dict == nullptr || dict->FindValueByKeyName("Linearized", false) == nullptr) return;
  FLinearized = true;
  // The entries describe the byte layout of the file as read, which no longer holds once the
  // document is written anew.
  dict->Clear();
}

// Never returns null: when the entry is missing or no dictionary, an empty one is added to the
// trailer. A mere query thus changes the document, which is why CatalogUsable and PagesDict read
// the trailer themselves.
TPDFDictionary* TPDFDocument::CatalogEntry(const std::string& Key) {
  if (TPDFDictionary* dict = DictionaryOf(FTrailer->FindValueByKeyName(Key, true))) return dict;
  TPDFDictionary* dict = FStructure.NewDictionary();
  FTrailer->Add(Key, NewObjRef(dict));
  return dict;
}

TPDFDictionary* TPDFDocument::RootDict() { return CatalogEntry("Root"); }

TPDFDictionary* TPDFDocument::InfoDict() { return CatalogEntry("Info"); }

const TPDFNumTreeList& TPDFDocument::PageLabelRanges(TPDFDictionary* Tree) {
  // Only the address is compared, so an edit inside the same tree goes unnoticed here. The
  // returned list is overwritten when another tree is asked for.
  if (Tree != FPageLabelTree) {
    FPageLabelRanges.clear();
    FlattenNumberTree(Tree, FPageLabelRanges);
    FPageLabelTree = Tree;
  }
  return FPageLabelRanges;
}

TPDFDictionary* TPDFDocument::PagesDict() {
  TPDFDictionary* root = DictionaryOf(FTrailer->FindValueByKeyName("Root", true));
  return root != nullptr ? DictionaryOf(root->FindValueByKeyName("Pages", true)) : nullptr;
}

int32_t TPDFDocument::PageCount() { return FPageTree->PageCount(); }

bool TPDFDocument::CreateBlank() {
  ResetDocument();
  FWarnings.Clear();
  FVersion = "1.4";
  TPDFDictionary* pages = FStructure.NewDictionary();
  // The Pages node gets its number while still empty, because the page's Parent needs it and the
  // node's Kids in turn needs the page's number.
  TPDFIndRef* pagesRef = NewObjRef(pages);
  TPDFDictionary* page = FStructure.NewDictionary();
  page->Add("Type", FStructure.NewName("Page"));
  page->Add("Parent", FStructure.NewIndirectRef(pagesRef->ObjNum, pagesRef->GenNum));
  // 612 by 792 units at 72 to the inch is 8.5 by 11 inches.
  page->Add("MediaBox", FStructure.NewIntArray({0, 0, 612, 792}));
  page->Add("CropBox", FStructure.NewIntArray({0, 0, 612, 792}));
  TPDFDictionary* resources = FStructure.NewDictionary();
  resources->Add("ProcSet", FStructure.NewArray({FStructure.NewName("PDF"), FStructure.NewName("Text"),
                                                 FStructure.NewName("ImageB"), FStructure.NewName("ImageC"),
                                                 FStructure.NewName("ImageI")}));
  page->Add("Resources", resources);
  TPDFIndRef* pageRef = NewObjRef(page);
  pages->Add("Type", FStructure.NewName("Pages"));
  pages->Add("Count", FStructure.NewNumeric(1));
  pages->Add("Kids", FStructure.NewArray({pageRef}));
  TPDFDictionary* catalog = FStructure.NewDictionary();
  catalog->Add("Type", FStructure.NewName("Catalog"));
  catalog->Add("Pages", FStructure.NewIndirectRef(pagesRef->ObjNum, pagesRef->GenNum));
  FTrailer->Add("Root", NewObjRef(catalog));
  FTrailer->Add("Info", NewObjRef(FStructure.NewDictionary()));
  GetID();
  // Built only now that Kids and Count are filled in and the catalog is in the trailer.
  NewPageTree(pages);
  FPageTree->SetPage(1);
  FNoPagesDict = false;
  return true;
}

TPDFIndRef* TPDFDocument::NewObjRef(TPDFObject* AObj) {
  const TPDFIndObj* indObj = AddIndObj(AObj);
  return FStructure.NewIndirectRef(indObj->FObjNum, indObj->FGenNum);
}

TPDFArray* TPDFDocument::GetID() {
  if (TPDFArray* id = ArrayOf(FTrailer->FindValueByKeyName("ID", false))) return id;
  FTrailer->PurgeKey("ID");
  // The digest is taken from the current time. A new identifier has two equal halves, so one
  // string serves as both.
  const std::string digest = MD5DigestToStr(MD5OfString(FloatToStrA(NowDateTime())));
  TPDFString* text = FStructure.NewString(digest, TPDFStringMode::smHex);
  TPDFArray* array = FStructure.NewArray({text, text});
  FTrailer->Add("ID", array);
  return array;
}

// Gives the object written out again from its parsed form, not the bytes of the file. Empty when
// the number is unknown, the object is null or its SpyType is '0'.
std::string TPDFDocument::GetObjectSource(int32_t ObjNum) {
  TPDFIndObj* indObj = FindObj(ObjNum);
  const TPDFObject* obj = indObj != nullptr ? indObj->Obj() : nullptr;
  std::string text;
  if (obj != nullptr && obj->SpyType() != '0') obj->Output(text);
  return text;
}

// D is the source text of the dictionary and S the stream's data; when D decodes to anything else,
// the stream is created with a null dictionary. Returns the new object's number.
int32_t TPDFDocument::NewStream(const std::string& D, const std::string& S) {
  TPDFDictionary* dict = DictionaryOf(FStructure.Decode(D));
  TPDFStream* stream = FStructure.NewStreamWithDict({}, dict);
  stream->SetStream(S);
  return AddIndObj(stream)->FObjNum;
}

// Compares object and generation numbers, since two references to one page may be different
// objects. It tries the pages in order, so a page listed twice gives its lower number, and the
// cost grows with the page count.
int32_t TPDFDocument::FindPage(const TPDFIndRef* PageRef) {
  if (PageRef == nullptr) return 0;
  const int32_t count = FPageTree->PageCount();
  for (int32_t page = 1; page <= count; ++page) {
    const TPDFIndRef* ref = FPageTree->GetPageRef(page);
    if (ref != nullptr && ref->ObjNum == PageRef->ObjNum && ref->GenNum == PageRef->GenNum) return page;
  }
  return 0;
}

bool TPDFDocument::IsTaggedPDF() {
  TPDFDictionary* root = DictionaryOf(FTrailer->FindValueByKeyName("Root", true));
  TPDFDictionary* markInfo = root != nullptr ? DictionaryOf(root->FindValueByKeyName("MarkInfo", true)) : nullptr;
  const TPDFBoolean* marked = markInfo != nullptr ? BooleanOf(markInfo->FindValueByKeyName("Marked", true)) : nullptr;
  return marked != nullptr && marked->AsBoolean();
}

void TPDFDocument::DoIndObjLookup(int32_t ObjNum, int32_t GenNum, TPDFObject*& Obj) {
  TPDFIndObj* indObj = FindObj(ObjNum, GenNum);
  Obj = indObj != nullptr ? indObj->Obj() : nullptr;
}

void TPDFDocument::DoNewIndObj(int32_t& ObjNum, int32_t& GenNum, TPDFObject* Obj) {
  const TPDFIndObj* indObj = AddIndObj(Obj);
  ObjNum = indObj->FObjNum;
  GenNum = indObj->FGenNum;
}

void TPDFDocument::DoPageTreeDecrypt(int32_t ObjNum, int32_t GenNum) {
  // Reading an object decrypts it, so the walk reads every object the page
  // reaches; each object once, so that reference cycles end.
  std::set<int32_t> visited;
  std::vector<std::pair<TPDFObject*, int>> pending;
  auto visit = [&](int32_t Num, int32_t Gen) {
    TPDFIndObj* indObj = FindObj(Num, Gen);
    if (indObj == nullptr || !visited.insert(Num).second) return;
    // Depth starts again at 0 for each indirect object, so the limit bounds the nesting inside one
    // object and not the length of a chain of references.
    pending.emplace_back(indObj->Obj(), 0);
  };
  visit(ObjNum, GenNum);
  while (!pending.empty()) {
    // The pair is copied, so it outlives pop_back and the additions below, which may move the
    // vector's storage.
    const auto [obj, depth] = pending.back();
    pending.pop_back();
    if (obj == nullptr || depth > kMaxDecryptWalkDepth) continue;
    if (const TPDFIndRef* ref = IndRefOf(obj)) {
      visit(ref->ObjNum, ref->GenNum);
    } else if (const TPDFDictionary* dict = DictionaryOf(obj)) {
      for (int32_t i = 0; i < dict->Count(); ++i) pending.emplace_back(dict->GetEntry(i).Value, depth + 1);
    } else if (const TPDFArray* array = ArrayOf(obj)) {
      for (int32_t i = 0; i < array->Count(); ++i) pending.emplace_back(array->GetItem(i), depth + 1);
    } else if (TPDFStream* stream = StreamOf(obj)) {
      pending.emplace_back(stream->Dictionary(), depth + 1);
    }
  }
}

}  // namespace pdf
