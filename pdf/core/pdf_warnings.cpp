/*
 * Keeps a bounded list of distinct warnings, and passes a warning about an object to the list of
 * the structure that owns it. AddWarning leaves the offset unknown, so that the list can look it
 * up from the object number.
 */
#include "pdf/core/pdf_warnings.h"

#include <algorithm>
#include <utility>

#include "pdf/core/structure.h"

namespace pdf {

void TPDFWarningList::Add(TPDFWarningKind Kind, int32_t ObjNum, int64_t Offset, std::string Message) {
  // The lookup must come before the comparison: listed entries hold the located offset, and
  // comparing them with -1 would miss the duplicate.
  if (Offset < 0 && ObjNum > 0 && OnLocateObject) Offset = OnLocateObject(ObjNum);
  // Warnings are rare and the list is short: a scan costs less than an index.
  const bool listed = std::any_of(FItems.begin(), FItems.end(), [&](const TPDFWarning& W) {
    return W.Kind == Kind && W.ObjNum == ObjNum && W.Offset == Offset && W.Message == Message;
  });
  if (listed) return;
  // Repeats of listed entries have returned above and are not counted. A dropped entry is not
  // remembered, so it counts again each time it comes.
  if (FItems.size() >= kMaxWarnings) {
    ++FDropped;
    return;
  }
  FItems.push_back({Kind, ObjNum, Offset, std::move(Message)});
}

void TPDFWarningList::Clear() {
  FItems.clear();
  FDropped = 0;
}

const char* WarningKindName(TPDFWarningKind Kind) {
  switch (Kind) {
    case TPDFWarningKind::wkXRef: return "xref";
    case TPDFWarningKind::wkRepair: return "repair";
    case TPDFWarningKind::wkSecurity: return "security";
    case TPDFWarningKind::wkFilter: return "filter";
    case TPDFWarningKind::wkFont: return "font";
    case TPDFWarningKind::wkImage: return "image";
    case TPDFWarningKind::wkContent: return "content";
    case TPDFWarningKind::wkContentCut: return "content cut";
    case TPDFWarningKind::wkPictureLeftOut: return "picture left out";
    case TPDFWarningKind::wkResolutionLowered: return "resolution lowered";
  }
  return "";
}

void AddWarning(const TPDFObject* Obj, TPDFWarningKind Kind, std::string Message) {
  if (Obj == nullptr || Obj->Owner() == nullptr || Obj->Owner()->Warnings == nullptr) return;
  // A direct object gives number 0, for which Add does no lookup, so its offset stays -1.
  Obj->Owner()->Warnings->Add(Kind, Obj->IsIndirect() ? Obj->IndObjNum() : 0, -1, std::move(Message));
}

}  // namespace pdf
