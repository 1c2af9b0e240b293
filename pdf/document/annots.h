// TPDFAnnots: the annotations of the page the page tree has selected, held
// for the page-editing side. The page tree hands it the page's /Annots array
// at each selection (or clears it); it lists the annotation dictionaries and
// tells which page a link leads to, through the page tree's page numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pdf/core/pdf_objects.h"

namespace pdf {

// The 1-based number of the page PageRef stands for, 0 when none.
using TFindPageEvent = std::function<int32_t(TPDFIndRef* PageRef)>;

class TPDFAnnots {
 public:
  explicit TPDFAnnots(TFindPageEvent OnFindPage) : FOnFindPage(std::move(OnFindPage)) {}

  // Takes the annotations of Annots: every item that is (or refers to) a
  // dictionary, in order; anything else is passed over.
  void Attach(TPDFArray* Annots);
  void Clear() { FItems.clear(); }

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // The annotation at 0-based Index, null outside the list.
  TPDFDictionary* Annot(int32_t Index) const;
  // Its /Subtype name ("Link", "Text", ...), empty when none.
  std::string Subtype(int32_t Index) const;
  // The page a link leads to when its /Dest, or the /D of its GoTo action,
  // is an array that starts with a page reference; 0 otherwise.
  int32_t LinkPage(int32_t Index) const;

 private:
  TFindPageEvent FOnFindPage;
  std::vector<TPDFDictionary*> FItems;
};

}  // namespace pdf
