// TPDFWarningList: what the engine met in a damaged file and how it went on.
// The readers are liberal: they recover from damage instead of failing, and
// each recovery leaves one entry here, so that a caller can tell a clean file
// from a mended one and see which mend ran.
//
// The engine document owns the list; its structure carries a non-owning
// pointer to it, so that every reader that holds an object of the document
// (filters, fonts, images, the interpreter) reaches it without new plumbing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pdf {

class TPDFObject;

// Which reader recovered. wkContentCut marks a page whose content was cut
// short by its work budget, wkPictureLeftOut an image that no output shows
// (undecodable, or too large for the memory at hand): what the page shows is
// then incomplete, which the programs tell their users.
enum class TPDFWarningKind {
  wkXRef,
  wkRepair,
  wkSecurity,
  wkFilter,
  wkFont,
  wkImage,
  wkContent,
  wkContentCut,
  wkPictureLeftOut,
  // A page's picture came out at a lower resolution than asked.
  wkResolutionLowered
};

// Whether a warning of this kind says the output lacks something of the page,
// which the programs print for their users.
inline bool TellsOfMissingContent(TPDFWarningKind Kind) {
  return Kind == TPDFWarningKind::wkContentCut || Kind == TPDFWarningKind::wkPictureLeftOut ||
         Kind == TPDFWarningKind::wkResolutionLowered;
}

struct TPDFWarning {
  TPDFWarningKind Kind = TPDFWarningKind::wkXRef;
  // The indirect object concerned, 0 when none.
  int32_t ObjNum = 0;
  // Byte offset in the file, -1 when unknown.
  int64_t Offset = -1;
  std::string Message;
};

class TPDFWarningList {
 public:
  // A hostile file can fail in the same way on every object: the list stops
  // growing here and only counts what it leaves out.
  static constexpr size_t kMaxWarnings = 1000;

  // Adds the entry unless the same one is listed already (a font or an image
  // is met again on every page that uses it) or the list is full, which
  // counts it as dropped. An entry with an object but no offset takes the
  // object's offset from OnLocateObject.
  void Add(TPDFWarningKind Kind, int32_t ObjNum, int64_t Offset, std::string Message);
  void Clear();
  const std::vector<TPDFWarning>& Items() const { return FItems; }
  // Entries left out because the list was full.
  int64_t Dropped() const { return FDropped; }

  // The byte offset of an indirect object in the file, -1 when unknown.
  std::function<int64_t(int32_t ObjNum)> OnLocateObject;

 private:
  std::vector<TPDFWarning> FItems;
  int64_t FDropped = 0;
};

// The kind as a short lower-case word ("xref", "repair", "security",
// "filter", "font", "image", "content", "content cut", "picture left out").
const char* WarningKindName(TPDFWarningKind Kind);

// Adds an entry about Obj (its object number when it is an indirect object)
// to the list of Obj's structure; nothing when Obj is null or its structure
// has no list (a scratch parse).
void AddWarning(const TPDFObject* Obj, TPDFWarningKind Kind, std::string Message);

}  // namespace pdf
