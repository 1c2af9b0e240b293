// The common base of the items the document engine records, and the
// alignments and pen styles that items and the engine share.
#pragma once

#include <memory>
#include <vector>

namespace de {

enum class TdeHAlignment { haLeft, haRight, haCenter, haJustify, haGeneral };
enum class TdeVAlignment { vaTop, vaCenter, vaBottom };
enum class TdePenJoinStyle { pjsNone, pjsBevel, pjsMiter, pjsRound };
enum class TdePenCapStyle { pcsNone, pcsRound, pcsSquare, pcsFlat };

// Items are told apart by their class when a page is encoded, hence the
// virtual destructor.
class TdeDocumentItem {
 public:
  TdeDocumentItem() = default;
  virtual ~TdeDocumentItem() = default;
  TdeDocumentItem(const TdeDocumentItem&) = delete;
  TdeDocumentItem& operator=(const TdeDocumentItem&) = delete;
};

// The items of a page or band in drawing order; the list owns them.
using TdeItemList = std::vector<std::unique_ptr<TdeDocumentItem>>;

}  // namespace de
